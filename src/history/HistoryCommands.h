#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace tarvela {

class CatalogueEditing;
class ChangeUndo;
class THistoryForm;
class TMainDM;

// The change history's commands in the browser's windows: "История
// изменений" (Ctrl+H) at the end of the mechanism grid's menu, which opens
// the history window for the current mechanism; "Отменить"
// (Ctrl+Z) and "Повторить" (Ctrl+Shift+Z, Ctrl+Y) in the popup menus of the
// mechanism grid, the structure table and the tree, after their own items,
// with keys that work anywhere in the main window; the administrator's only,
// hidden for any other account. The items name what they would take back.
// The application puts HistoryMI into the grid's menu and the undo items
// into the three menus (addUndoItems).
class HistoryCommands : public QObject
{
    Q_OBJECT

public:
    HistoryCommands(QWidget* mainWindow, TMainDM& dm, CatalogueEditing& editing);

    ChangeUndo* undo;
    // The history window, made when it is first asked for (it belongs to the main window).
    THistoryForm* historyForm();
    QAction* HistoryMI;
    QAction* UndoMI;
    QAction* RedoMI;

    void HistoryMIClick();
    void UndoMIClick();
    void RedoMIClick();

    // A separator, UndoMI and RedoMI at the end of a popup menu, named afresh as it opens.
    void addUndoItems(QMenu* menu);

private:
    void updateCommands();
    // Names what the items would take back (reads the journal: only as a menu opens).
    void updateCaptions();
    void showReverted();

    TMainDM& m_dm;
    CatalogueEditing& m_editing;
    QWidget* m_mainWindow;
    THistoryForm* m_historyForm = nullptr;
};

} // namespace tarvela
