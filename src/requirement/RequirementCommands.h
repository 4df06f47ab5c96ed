#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace tarvela {

class TMainDM;
class TRequirementForm;

// The requirement command of the mechanism grid: "Потребность..." (put at the
// end of its popup menu by the application), with a shortcut (Ctrl+R) that
// works anywhere in the main window, for every account, since it only reads.
// It opens the requirement window.
class RequirementCommands : public QObject
{
    Q_OBJECT

public:
    RequirementCommands(QWidget* mainWindow, TMainDM& dm);

    QAction* RequirementMI; // "Потребность...", Ctrl+R
    // The requirement window, made when it is first asked for (it belongs to the main window).
    TRequirementForm* requirementForm();

    void RequirementMIClick();

private:
    QPointer<TMainDM> m_dm;
    QWidget* m_mainWindow;
    TRequirementForm* m_requirementForm = nullptr;
};

} // namespace tarvela
