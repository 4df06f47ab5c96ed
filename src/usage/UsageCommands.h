#pragma once

#include "browser/StructureRows.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace tarvela {

class TCompareForm;
class TMainDM;
class TUsageForm;

// The where-used and compare commands of the mechanism grid: two items at the
// end of its popup menu, with shortcuts that work anywhere in the main
// window, enabled while the list has a current mechanism.
class UsageCommands : public QObject
{
    Q_OBJECT

public:
    UsageCommands(QWidget* mainWindow, QMenu* listMenu, StructureTreeOptions treeOptions, TMainDM& dm);

    QAction* N_UsageMI;
    QAction* UsageMI;   // "Применяемость", Ctrl+U
    QAction* CompareMI; // "Сравнить с...", Ctrl+K
    TUsageForm* UsageForm;
    TCompareForm* CompareForm;

    // Shows the where-used window for the current mechanism.
    void UsageMIClick();
    // Asks for the second mechanism, then compares the current one with it.
    void CompareMIClick();
    // Shows the compare window for two mechanisms.
    void compare(const TData& first, const TData& second);

private:
    // The mechanism chosen in the picker over the window that asked, if any.
    std::optional<TData> chooseSecond(QWidget* over);
    void updateCommands();

    QPointer<TMainDM> m_dm;
};

// Adds the commands to the main window and the mechanism grid's popup menu;
// the windows they open belong to the main window.
UsageCommands* installUsageCommands(QWidget* mainWindow, QMenu* listMenu, StructureTreeOptions treeOptions,
                                    TMainDM& dm);

} // namespace tarvela
