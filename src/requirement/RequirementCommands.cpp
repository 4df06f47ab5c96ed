#include "requirement/RequirementCommands.h"

#include "browser/StructureRows.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "requirement/RequirementUnit.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvela {

RequirementCommands::RequirementCommands(QWidget* mainWindow, TMainDM& dm) : QObject(mainWindow), m_dm(&dm)
{
    setObjectName(u"RequirementCommands"_s);
    RequirementForm = new TRequirementForm(
        *dm.TarvelaDB, [this] { return m_dm ? selectedMechanism(*m_dm) : std::nullopt; }, mainWindow);

    RequirementMI = new QAction(u"Потребность..."_s, this);
    RequirementMI->setObjectName(u"RequirementMI"_s);
    RequirementMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    RequirementMI->setShortcutContext(Qt::WindowShortcut);
    mainWindow->addAction(RequirementMI);
    connect(RequirementMI, &QAction::triggered, this, guard(this, &RequirementCommands::RequirementMIClick));
}

void RequirementCommands::RequirementMIClick()
{
    RequirementForm->show();
    RequirementForm->raise();
    RequirementForm->activateWindow();
    RequirementForm->PlanSG->setFocus();
}

} // namespace tarvela
