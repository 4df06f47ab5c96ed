/*
 * Builds the command objects for engineering, history, requirements, import and past states, and
 * puts their actions on the popup menus of the browser's views. Each function makes one object,
 * adds its actions to the menus it concerns and returns the object to the caller. The actions
 * added directly here go to the end of a menu, so the order of the calls decides the order of the
 * items.
 */
#include "app/CommandInstall.h"

#include "browser/DBGrid.h"
#include "browser/MechanismFind.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreePage.h"
#include "engineering/EngineeringCommands.h"
#include "history/HistoryCommands.h"
#include "history/PastStateCommands.h"
#include "import/ImportCommands.h"
#include "requirement/RequirementCommands.h"

#include <QAction>
#include <QMenu>

namespace tarvela {

EngineeringCommands* installEngineeringCommands(QWidget* mainWindow, MechanismList& list,
                                                UsageCommands& usage, CatalogueEditing& editing, TMainDM& dm)
{
    // The callback keeps references to list and dm, so both must outlive any use of it.
    auto* commands = new EngineeringCommands(
        mainWindow, usage, editing, dm,
        [&list, &dm](qint32 id, const QString& classWord) { goToMechanism(list, dm, id, classWord); });
    list.MechPM->addActions({commands->N_EngineeringMI, commands->ReplaceMI, commands->CopyMI});
    return commands;
}

HistoryCommands* installHistoryCommands(QWidget* mainWindow, TMainDM& dm, MechanismList& list,
                                        StructureTable& table, StructureTreePage& tree,
                                        CatalogueEditing& editing)
{
    auto* commands = new HistoryCommands(mainWindow, dm, editing);
    list.MechPM->addSeparator();
    list.MechPM->addAction(commands->HistoryMI);
    // The grid's menu already holds HistoryMI at this point; the other two menus get only what
    // addUndoItems() gives them.
    for (QMenu* menu : {list.MechPM, table.StrPM, tree.TreePM})
        commands->addUndoItems(menu);
    return commands;
}

RequirementCommands* installRequirementCommands(QWidget* mainWindow, MechanismList& list, TMainDM& dm)
{
    auto* commands = new RequirementCommands(mainWindow, dm);
    list.MechPM->addSeparator();
    list.MechPM->addAction(commands->RequirementMI);
    return commands;
}

ImportCommands* installImportCommands(QWidget* mainWindow, MechanismList& list, TMainDM& dm)
{
    auto* commands = new ImportCommands(mainWindow, dm);
    list.MechPM->addSeparator();
    list.MechPM->addAction(commands->ImportMI);
    return commands;
}

PastStateCommands* installPastStateCommands(QWidget* mainWindow, TMainDM& dm, MechanismList& list,
                                            StructureTable& table, StructureTreePage& tree,
                                            CatalogueEditing& editing, UsageCommands& usage)
{
    // The callback is the only use of list here: the grid's menu gets none of these commands.
    auto* commands =
        new PastStateCommands(mainWindow, dm, editing, usage, [&list] { list.MechanismDBG->submitEdit(); });
    // Both menus share the same three QAction objects, so a changed text, check mark or enabled
    // state shows in both.
    for (QMenu* menu : {table.StrPM, tree.TreePM}) {
        menu->addSeparator();
        menu->addActions({commands->MomentMI, commands->PresentMI, commands->CompareNowMI});
    }
    return commands;
}

} // namespace tarvela
