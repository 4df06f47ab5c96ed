#pragma once

#include "editing/CatalogueEditor.h"
#include "engineering/EngineeringChange.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QWidget;

namespace tarvela {

class CatalogueEditing;
class TMainDM;
class UsageCommands;

// The administrator's engineering changes of the current mechanism:
// "Заменить в составах..." (Ctrl+Shift+U; in the mechanism grid's menu and in
// the where-used window) and "Создать копию..." (Ctrl+Shift+N; in the
// mechanism grid's menu). The application puts N_EngineeringMI, ReplaceMI and
// CopyMI into the grid's menu. For any other account they are hidden and disabled,
// and the editor refuses them as well. After a change the list, the table,
// the tree and the where-used window show it at once.
class EngineeringCommands : public QObject
{
    Q_OBJECT

public:
    // goTo makes a mechanism the list's current one (the copy, once made).
    using GoTo = std::function<void(qint32 id, const QString& classWord)>;
    EngineeringCommands(QWidget* mainWindow, UsageCommands& usage, CatalogueEditing& editing, TMainDM& dm,
                        GoTo goTo);

    QAction* N_EngineeringMI; // the separator before them
    QAction* ReplaceMI;       // the mechanism grid's, and the main window's key
    QAction* CopyMI;          // the mechanism grid's, and the main window's key
    QAction* UsageReplaceMI;  // the where-used window's

    void ReplaceMIClick();
    void CopyMIClick();

    // Opens the preview for a plan and carries it out once confirmed; returns
    // whether it changed something.
    bool replace(ReplacementPlan plan, QWidget* over);

private:
    std::optional<MechanismMatch> current() const;
    void showChange();
    void updateCommands();

    QWidget* m_mainWindow;
    GoTo m_goTo;
    UsageCommands& m_usage;
    CatalogueEditing& m_editing;
    TMainDM& m_dm;
    CatalogueEditor m_editor;
};

} // namespace tarvela
