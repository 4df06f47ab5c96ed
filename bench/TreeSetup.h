#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace tarvela {
class StructureTreePage;
class TMainDM;
} // namespace tarvela

namespace tarvela::bench {

// Marks the tree page's default options without running their commands:
// name and quantity, down to materials, absolute quantities.
void setDefaultTreeOptions(StructureTreePage& page);

// The structure tree page as the main window has it, shown with the default
// options, over a data module connected with the database.ini of folder whose
// mechanism table is open.
struct TreeSetup
{
    std::unique_ptr<TMainDM> dm;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<StructureTreePage> page;

    explicit TreeSetup(const QString& folder);
    ~TreeSetup();
    // Has the tree query read its rows from another procedure of the same inputs and columns.
    void useProcedure(const QString& name);
    // Limits the mechanism table to one mechanism, the tree's root.
    void select(qint32 id);
    // One RebuildStructureTree, until the view has painted.
    void rebuild();
};

} // namespace tarvela::bench
