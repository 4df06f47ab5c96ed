/*
 * Puts the structure tree on a window of its own over a live database connection, for benchmarks
 * that rebuild the tree. The constructor connects first, because the page reads through the data
 * module. Callers then pick a procedure and a root and call rebuild.
 */
#include "TreeSetup.h"

#include "BenchSupport.h"

#include "browser/StructureTreePage.h"
#include "data/DataUnit.h"
#include "data/Query.h"

#include <QAction>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

namespace tarvela::bench {

void setDefaultTreeOptions(StructureTreePage& page)
{
    page.Tree_ShowNameMI->setChecked(true);
    page.Tree_ShowQuantityMI->setChecked(true);
    page.Tree_ModeMaterialsMI->setChecked(true);
    page.Tree_QuantityAbsoluteMI->setChecked(true);
}

TreeSetup::TreeSetup(const QString& folder)
{
    dm = std::make_unique<TMainDM>();
    connectIn(*dm, folder);
    dm->MechanismT->open();
    window = std::make_unique<QWidget>();
    window->resize(336, 300);
    auto* layout = new QVBoxLayout(window.get());
    auto* detail = new QTableWidget(2, 4);
    page = std::make_unique<StructureTreePage>(detail, *dm);
    layout->addWidget(page->StructureTV, 1);
    layout->addWidget(detail);
    setDefaultTreeOptions(*page);
    window->show();
    settle(page->StructureTV);
}

TreeSetup::~TreeSetup()
{
    // The layout made the tree view and the detail table children of the window, so they go with
    // it while page and dm still exist. The page refers to dm, so dm goes last.
    window.reset();
    page.reset();
    dm.reset();
}

void TreeSetup::useProcedure(const QString& name)
{
    dm->StructureTreeQ->setSql(QStringLiteral("select * from %1(:Mechanism_ID, :Multiply, :IsFollowMultiply, "
                                              ":IsTillMaterials)")
                                   .arg(name));
}

void TreeSetup::select(qint32 id)
{
    // For id 12 the filter reads "(ID = 12)".
    dm->MechanismT->setFilter(QStringLiteral("(ID = %1)").arg(id));
}

void TreeSetup::rebuild()
{
    page->RebuildStructureTree();
    settle(page->StructureTV);
}

} // namespace tarvela::bench
