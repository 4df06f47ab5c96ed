#pragma once

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QWidget;

namespace tarvela {

class CatalogueEditing;
class TMainDM;
class UsageCommands;

// The catalogue as it stood at a moment in the browser's windows. In the
// popup menus of the structure table and the tree: "На дату..." (Ctrl+D
// anywhere in the main window) shows the current mechanism's composition,
// every type and mode and the tree, as it stood at the moment chosen;
// "Текущий состав" (Ctrl+Shift+D) goes back to now, and "Сравнить с текущим
// составом" (Ctrl+Shift+K) opens the compare window with the composition
// shown beside today's. While a moment is shown nothing of the catalogue is
// changed (see TMainDM::structureMoment). In the compare window, "На дату..."
// (Ctrl+D there, and its button) compares each of its two compositions at a
// moment of its own. The application puts the three items into the table's
// and the tree's menus.
class PastStateCommands : public QObject
{
    Q_OBJECT

public:
    // finishEditing stores (or refuses) what is being typed in the views
    // before the catalogue at another moment is shown.
    PastStateCommands(QWidget* mainWindow, TMainDM& dm, CatalogueEditing& editing, UsageCommands& usage,
                      std::function<void()> finishEditing);

    QAction* MomentMI;
    QAction* PresentMI;
    QAction* CompareNowMI;
    QAction* CompareMomentMI;

    void MomentMIClick();
    void PresentMIClick();
    void CompareNowMIClick();
    void CompareMomentMIClick();

    // Shows the catalogue at the moment (none: now) in the structure table and
    // the tree; a moment before the journal began is refused, and nothing changes.
    void showAt(const std::optional<QDateTime>& moment);

private:
    void updateCommands();

    QWidget* m_window;
    TMainDM& m_dm;
    CatalogueEditing& m_editing;
    UsageCommands& m_usage;
    std::function<void()> m_finishEditing;
};

} // namespace tarvela
