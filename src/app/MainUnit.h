#pragma once

#include "core/Windows.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QCloseEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace tarvela {

class TTipForm;
class TAboutForm;
class TLoginForm;
class TMainDM;
class TStatForm;
class MechanismList;
class MechanismFind;
class StructureTable;
class StructureTreePage;

// The main window: toolbar, the two browser areas (hidden until login), status bar.
// It sees key presses meant for any of its widgets before they do (F1, F3), and
// asks before it closes.
//
// The window's parts (the image lists, the toolbar and its menu, the browser
// areas with their views and commands, the status bar) are made at once, or at
// the first show: after the tip of the day of the first show, so that the tip,
// the first window, is on the screen sooner; the main window shows only once
// they are there. Until then the lists are empty and the parts null.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    // The other single instances the window works with; created after it at start-up.
    struct Units
    {
        TTipForm* tipForm = nullptr;
        TLoginForm* loginForm = nullptr;
        TAboutForm* aboutForm = nullptr;
        TMainDM* mainDM = nullptr;
        TStatForm* statForm = nullptr;
    };

    explicit TMainForm(QWidget* parent = nullptr, Controls parts = Controls::Now);
    ~TMainForm() override;

    // With the data module there, the browser views are made now, or with the window's parts.
    void setUnits(const Units& units);
    const Units& units() const { return m_units; }
    // Whether the program is ending (its end asked for from outside): a first
    // show then makes no parts, and the window is not used any more.
    void setEnding(std::function<bool()> ending) { m_ending = std::move(ending); }
    bool ending() const;

    // The browser views, made when the data module and the window's parts are there.
    MechanismList* mechanismList = nullptr;
    StructureTable* structureTable = nullptr;
    StructureTreePage* structureTree = nullptr;
    MechanismFind* mechanismFind = nullptr;

    // The one panel of MainSB.
    QString statusText() const;
    void setStatusText(const QString& text);

    // Puts the structure tree into the upper part of TreeTS, above Str_TreeP.
    void placeStructureTree(QWidget* tree);

    // The first show runs once, before the window becomes visible.
    void setVisible(bool visible) override;

    // Commands and event handlers.
    void LoginBClick();
    void StatBClick();
    void TipMIClick();
    void AboutMIClick();
    void FormShow();
    bool FormCloseQuery();
    void FormKeyDown(int key);

    QToolBar* MainTB = nullptr;
    QToolButton* LoginB = nullptr;
    QToolButton* StatB = nullptr;
    QToolButton* InfoB = nullptr;
    QMenu* InfoPM = nullptr;
    QAction* TipMI = nullptr;
    QAction* N1 = nullptr;
    QAction* AboutMI = nullptr;
    QList<QPixmap> ToolbarOnIL;
    QList<QPixmap> ToolbarOffIL;
    QList<QPixmap> InfoIL;

    QGroupBox* MechanismGB = nullptr;
    QTabWidget* StructurePC = nullptr;
    QWidget* TableTS = nullptr;
    QWidget* TreeTS = nullptr;
    QWidget* Str_TreeP = nullptr;
    QLabel* Str_TreeLabel = nullptr;
    QTableWidget* StructureSG = nullptr;

    QStatusBar* MainSB = nullptr;

Q_SIGNALS:
    // Emitted as the login and statistics commands start.
    void loginInvoked();
    void statisticsInvoked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The parts of the window, made in this order, once; the views with the data module there.
    void buildParts();
    void buildViews();
    void buildToolBar();
    void buildInfoMenu();
    void buildMechanismGroup();
    // StructurePC with its table and tree pages; the tree page's detail panel below the tree.
    void buildStructurePages();
    void buildTreeDetailPanel();
    void buildStructureGrid();
    void buildStatusBar();
    void connectCommands();
    // F9, F10, Ctrl+Tab and Ctrl+Shift+Tab.
    void addCommandKeys();

    QToolButton* addToolButton(const QString& caption, int picture);
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or the previous page of StructurePC.
    void switchStructurePage(int step);
    // The title, the status line and the page tabs name the moment whose composition is shown.
    void showStructureMoment();

    Units m_units;
    bool m_firstShowDone = false;
    bool m_partsBuilt = false;
    std::function<bool()> m_ending;
    QLabel* m_statusPanel = nullptr;
    QVBoxLayout* m_treePageLayout = nullptr;
    // The key press last seen, and where: an unwanted key travels up the parents.
    const QKeyEvent* m_previewedKey = nullptr;
    quint64 m_previewedTime = 0;
    QPointer<QWidget> m_previewedAt;
    // The title and status line of now, while a composition at a moment is shown.
    QString m_presentTitle;
    QString m_presentStatus;
};

// The texts and widths of the header row of StructureSG.
QStringList structureGridHeaders();
QList<int> structureGridWidths();

} // namespace tarvela
