#pragma once

class QWidget;

namespace tarvela {

class CatalogueEditing;
class EngineeringCommands;
class HistoryCommands;
class ImportCommands;
class MechanismList;
class PastStateCommands;
class RequirementCommands;
class StructureTable;
class StructureTreePage;
class TMainDM;
class UsageCommands;

// The commands of the libraries above the browser, put on the browser's
// windows: at the end of the mechanism grid's popup menu, each after a
// separator, and the undo items in the structure table's and the tree's menus
// too. Their keys work anywhere in the main window. The application calls
// them in the order of the grid's menu.
EngineeringCommands* installEngineeringCommands(QWidget* mainWindow, MechanismList& list,
                                                UsageCommands& usage, CatalogueEditing& editing, TMainDM& dm);
HistoryCommands* installHistoryCommands(QWidget* mainWindow, TMainDM& dm, MechanismList& list,
                                        StructureTable& table, StructureTreePage& tree,
                                        CatalogueEditing& editing);
RequirementCommands* installRequirementCommands(QWidget* mainWindow, MechanismList& list, TMainDM& dm);
ImportCommands* installImportCommands(QWidget* mainWindow, MechanismList& list, TMainDM& dm);
// "На дату...", "Текущий состав" and "Сравнить с текущим составом" at the end
// of the structure table's and the tree's menus.
PastStateCommands* installPastStateCommands(QWidget* mainWindow, TMainDM& dm, MechanismList& list,
                                            StructureTable& table, StructureTreePage& tree,
                                            CatalogueEditing& editing, UsageCommands& usage);

} // namespace tarvela
