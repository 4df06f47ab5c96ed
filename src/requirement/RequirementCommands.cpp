/*
 * Connects the requirement command and its shortcut to a window that is made at the first use and
 * reused afterwards. The click handler asks requirementForm for it and brings it to the front.
 */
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

RequirementCommands::RequirementCommands(QWidget* mainWindow, TMainDM& dm)
    : QObject(mainWindow), m_dm(&dm), m_mainWindow(mainWindow)
{
    setObjectName(u"RequirementCommands"_s);
    RequirementMI = new QAction(u"Потребность..."_s, this);
    RequirementMI->setObjectName(u"RequirementMI"_s);
    RequirementMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    RequirementMI->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action that belongs to a widget, so the main window gets it
    // directly, whatever menus hold it.
    mainWindow->addAction(RequirementMI);
    connect(RequirementMI, &QAction::triggered, this, guard(this, &RequirementCommands::RequirementMIClick));
}

TRequirementForm* RequirementCommands::requirementForm()
{
    // Not at start-up: a window that is not open costs the start its making.
    if (!m_requirementForm && m_dm)
        m_requirementForm = new TRequirementForm(
            *m_dm->TarvelaDB, [this] { return m_dm ? selectedMechanism(*m_dm) : std::nullopt; },
            m_mainWindow);
    // Null when the data module was gone before the window was ever made.
    return m_requirementForm;
}

void RequirementCommands::RequirementMIClick()
{
    TRequirementForm* form = requirementForm();
    if (!form)
        return;
    // Showing alone would not bring forward a window that is already open behind others.
    form->show();
    form->raise();
    form->activateWindow();
    form->PlanSG->setFocus();
}

} // namespace tarvela
