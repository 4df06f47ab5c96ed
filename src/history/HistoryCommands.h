#pragma once

#include <QObject>

class QAction;
class QWidget;

namespace tarvela {

class CatalogueEditing;
class ChangeUndo;
class MechanismList;
class StructureTable;
class StructureTreePage;
class THistoryForm;
class TMainDM;

// The change history's commands in the browser's windows: "История
// изменений" (Ctrl+H) at the end of the mechanism grid's menu, which opens
// the history window for the current mechanism; "Отменить"
// (Ctrl+Z) and "Повторить" (Ctrl+Shift+Z, Ctrl+Y) in the popup menus of the
// mechanism grid, the structure table and the tree, after their own items,
// with keys that work anywhere in the main window; the administrator's only,
// hidden for any other account. The items name what they would take back.
class HistoryCommands : public QObject
{
    Q_OBJECT

public:
    HistoryCommands(QWidget* mainWindow, TMainDM& dm, MechanismList& list, StructureTable& table,
                    StructureTreePage& tree, CatalogueEditing& editing);

    ChangeUndo* undo;
    THistoryForm* HistoryForm;
    QAction* HistoryMI;
    QAction* UndoMI;
    QAction* RedoMI;

    void HistoryMIClick();
    void UndoMIClick();
    void RedoMIClick();

private:
    void updateCommands();
    // Names what the items would take back (reads the journal: only as a menu opens).
    void updateCaptions();
    void showReverted();

    TMainDM& m_dm;
    MechanismList& m_list;
    CatalogueEditing& m_editing;
};

HistoryCommands* installHistoryCommands(QWidget* mainWindow, TMainDM& dm, MechanismList& list,
                                        StructureTable& table, StructureTreePage& tree,
                                        CatalogueEditing& editing);

} // namespace tarvela
