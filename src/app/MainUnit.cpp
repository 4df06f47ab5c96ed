#include "app/MainUnit.h"

#include "about/AboutUnit.h"
#include "app/CommandInstall.h"
#include "app/ExportInstall.h"
#include "browser/DBGrid.h"
#include "browser/MechanismFind.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreePage.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/Messages.h"
#include "core/Pictures.h"
#include "core/WaitCursor.h"
#include "core/Windows.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditing.h"
#include "login/LoginUnit.h"
#include "settings/SettingsFile.h"
#include "stats/StatUnit.h"
#include "tips/TipUnit.h"
#include "usage/UsageCommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTreeView>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// The window has a fixed size and its children fixed pixel places, which must agree with these
// numbers: the pages end at 36 + 328 = 364, just above the status bar at 386 - 20 = 366.
constexpr int clientWidth = 648;
constexpr int clientHeight = 386;
constexpr int buttonHeight = 38;
constexpr int statusHeight = 20;
constexpr int gridRowHeight = 16;

// A display-only grid must stay legible: its disabled look is its normal look.
void keepNormalLook(QWidget* widget)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::Base, QPalette::Window,
                                     QPalette::Button, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    widget->setPalette(palette);
}

} // namespace

// FormShow reads this list and structureGridWidths by the same column index, so both need four
// entries in the same order.
QStringList structureGridHeaders()
{
    return {u"ID"_s, u"Класс"_s, u"Название"_s, u"Кол-во"_s};
}

QList<int> structureGridWidths()
{
    return {32, 58, 189, 46};
}

TMainForm::TMainForm(QWidget* parent, Controls parts)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"MainForm"_s);
    setWindowTitle(u"Zorv - \"Tarvela-C\""_s);
    setFixedSize(clientWidth, clientHeight);

    if (parts == Controls::Now)
        buildParts();

    // Key preview: the application passes every key press through this window first.
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm() = default;

void TMainForm::buildParts()
{
    if (m_partsBuilt)
        return;
    m_partsBuilt = true;
    ToolbarOnIL = pictures::toolbarOn();
    ToolbarOffIL = pictures::disabledLooks(ToolbarOnIL);
    InfoIL = pictures::infoMenu();
    // In the order of the window's parts, which is the order of Tab and of a screen reader.
    buildToolBar();
    buildInfoMenu();
    buildMechanismGroup();
    buildStructurePages();
    buildStatusBar();
    connectCommands();
    addCommandKeys();
    buildViews();
}

void TMainForm::buildToolBar()
{
    MainTB = new QToolBar(this);
    MainTB->setObjectName(u"MainTB"_s);
    MainTB->setMovable(false);
    MainTB->setFloatable(false);
    MainTB->setIconSize(QSize(32, 32));
    MainTB->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    MainTB->setContentsMargins(0, 0, 0, 0);
    MainTB->setGeometry(0, 0, clientWidth, buttonHeight);
    MainTB->setAccessibleName(u"Панель инструментов"_s);

    LoginB = addToolButton(u"Вход"_s, 0);
    LoginB->setObjectName(u"LoginB"_s);
    LoginB->setToolTip(u"Вход в систему"_s);
    LoginB->setAccessibleDescription(u"Вход в систему (F3)"_s);
    StatB = addToolButton(u"Статистика"_s, 1);
    StatB->setObjectName(u"StatB"_s);
    StatB->setAccessibleDescription(u"Количество механизмов каталога по классам (F9)"_s);
    // Usable only after login; also when the first show fails before it gets to disable it.
    StatB->setEnabled(false);
    InfoB = addToolButton(u" Инфо"_s, 2);
    InfoB->setObjectName(u"InfoB"_s);
    InfoB->setToolTip(u"О Zorv - \"Tarvela\""_s);
    InfoB->setAccessibleDescription(u"Совет дня и сведения о программе (F10)"_s);
}

void TMainForm::buildInfoMenu()
{
    InfoPM = new QMenu(this);
    InfoPM->setObjectName(u"InfoPM"_s);
    InfoPM->setAccessibleName(u"Инфо"_s);
    TipMI = InfoPM->addAction(
        pictures::sharpIcon([](qreal ratio) { return pictures::infoMenuPicture(0, ratio); }),
        u"Совет дня..."_s);
    TipMI->setObjectName(u"TipMI"_s);
    // The key works in the whole window; the menu shows it.
    TipMI->setShortcut(QKeySequence(Qt::Key_F11));
    TipMI->setShortcutContext(Qt::WindowShortcut);
    addAction(TipMI);
    N1 = InfoPM->addSeparator();
    N1->setObjectName(u"N1"_s);
    AboutMI = InfoPM->addAction(
        pictures::sharpIcon([](qreal ratio) { return pictures::infoMenuPicture(1, ratio); }),
        u"О программе..."_s);
    AboutMI->setObjectName(u"AboutMI"_s);
    // Shown in the menu; in the window F1 is the key preview's, whatever the shift state.
    AboutMI->setShortcut(QKeySequence(Qt::Key_F1));
    AboutMI->setShortcutContext(Qt::WidgetShortcut);
    InfoB->setMenu(InfoPM);
    InfoB->setPopupMode(QToolButton::InstantPopup);
}

void TMainForm::buildMechanismGroup()
{
    MechanismGB = new QGroupBox(u"Механизмы"_s, this);
    MechanismGB->setObjectName(u"MechanismGB"_s);
    MechanismGB->setGeometry(4, 42, 297, 321);
    MechanismGB->hide();
}

void TMainForm::buildStructurePages()
{
    StructurePC = new QTabWidget(this);
    StructurePC->setObjectName(u"StructurePC"_s);
    StructurePC->setGeometry(306, 36, 340, 328);
    TableTS = new QWidget;
    TableTS->setObjectName(u"TableTS"_s);
    TreeTS = new QWidget;
    TreeTS->setObjectName(u"TreeTS"_s);
    StructurePC->addTab(TableTS, u"Состав в виде таблицы"_s);
    StructurePC->addTab(TreeTS, u"Состав в виде дерева"_s);
    StructurePC->setCurrentWidget(TableTS);
    StructurePC->setAccessibleName(u"Состав механизма"_s);
    StructurePC->hide();

    // The tree page: the tree on top (placed by the browser), the detail panel below.
    m_treePageLayout = new QVBoxLayout(TreeTS);
    m_treePageLayout->setContentsMargins(2, 2, 2, 2);
    m_treePageLayout->setSpacing(2);
    m_treePageLayout->addStretch(1);
    buildTreeDetailPanel();
}

void TMainForm::buildTreeDetailPanel()
{
    Str_TreeP = new QFrame(TreeTS);
    Str_TreeP->setObjectName(u"Str_TreeP"_s);
    static_cast<QFrame*>(Str_TreeP)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* panelLayout = new QVBoxLayout(Str_TreeP);
    panelLayout->setContentsMargins(2, 2, 2, 3);
    panelLayout->setSpacing(2);
    Str_TreeLabel = new QLabel(u"Выделенный механизм"_s, Str_TreeP);
    Str_TreeLabel->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(Str_TreeLabel);
    buildStructureGrid();
    panelLayout->addWidget(StructureSG, 0, Qt::AlignHCenter);
    m_treePageLayout->addWidget(Str_TreeP);
}

void TMainForm::buildStructureGrid()
{
    StructureSG = new QTableWidget(2, 4, Str_TreeP);
    StructureSG->setObjectName(u"StructureSG"_s);
    StructureSG->setAccessibleName(u"Выделенный механизм"_s);
    // The header row is drawn as row 0; the titles of the hidden header are
    // what a screen reader gives as the columns' headers.
    StructureSG->setHorizontalHeaderLabels(structureGridHeaders());
    StructureSG->horizontalHeader()->hide();
    StructureSG->verticalHeader()->hide();
    StructureSG->horizontalHeader()->setMinimumSectionSize(1);
    StructureSG->verticalHeader()->setMinimumSectionSize(1);
    StructureSG->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StructureSG->verticalHeader()->setDefaultSectionSize(gridRowHeight);
    StructureSG->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StructureSG->setFrameShape(QFrame::NoFrame);
    StructureSG->setShowGrid(true);
    StructureSG->setWordWrap(false);
    StructureSG->setTextElideMode(Qt::ElideNone);
    StructureSG->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StructureSG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StructureSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StructureSG->setSelectionMode(QAbstractItemView::NoSelection);
    StructureSG->setFocusPolicy(Qt::NoFocus);
    int gridWidth = 0;
    for (int width : structureGridWidths())
        gridWidth += width;
    StructureSG->setFixedSize(gridWidth, 2 * gridRowHeight);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            // Row 0 is the header row and looks like one.
            if (row == 0)
                item->setBackground(StructureSG->palette().brush(QPalette::Button));
            StructureSG->setItem(row, column, item);
        }
    }
    keepNormalLook(StructureSG);
    StructureSG->setEnabled(false);
}

void TMainForm::buildStatusBar()
{
    MainSB = new QStatusBar(this);
    MainSB->setObjectName(u"MainSB"_s);
    MainSB->setSizeGripEnabled(false);
    MainSB->setGeometry(0, clientHeight - statusHeight, clientWidth, statusHeight);
    MainSB->setAccessibleName(u"Строка состояния"_s);
    m_statusPanel = new QLabel(MainSB);
    MainSB->addPermanentWidget(m_statusPanel, 1);
}

void TMainForm::connectCommands()
{
    connect(LoginB, &QToolButton::clicked, this, guard(this, &TMainForm::LoginBClick));
    connect(StatB, &QToolButton::clicked, this, guard(this, &TMainForm::StatBClick));
    connect(TipMI, &QAction::triggered, this, guard(this, &TMainForm::TipMIClick));
    connect(AboutMI, &QAction::triggered, this, guard(this, &TMainForm::AboutMIClick));
}

void TMainForm::addCommandKeys()
{
    // Keys of the commands that the toolbar offers, for whom the mouse is no way.
    auto* statKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(statKey, &QShortcut::activated, this, [this] {
        if (StatB->isEnabled())
            StatB->click();
    });
    auto* infoKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(infoKey, &QShortcut::activated, InfoB, &QToolButton::showMenu);
    auto* nextPage = new QShortcut(this);
    nextPage->setKey(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    connect(nextPage, &QShortcut::activated, this, [this] { switchStructurePage(1); });
    auto* previousPage = new QShortcut(this);
    previousPage->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
    connect(previousPage, &QShortcut::activated, this, [this] { switchStructurePage(-1); });
}

QToolButton* TMainForm::addToolButton(const QString& caption, int picture)
{
    auto* button = new QToolButton(MainTB);
    button->setText(caption);
    // ToolbarOnIL and ToolbarOffIL, drawn again for screens of double density.
    button->setIcon(
        pictures::twoLookIcon([picture](qreal ratio) { return pictures::toolbarPicture(picture, ratio); }));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // Tab reaches the toolbar; a click leaves the focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAccessibleName(caption.trimmed());
    button->setFixedHeight(buttonHeight);
    MainTB->addWidget(button);
    return button;
}

void TMainForm::setUnits(const Units& units)
{
    m_units = units;
    buildViews();
}

void TMainForm::buildViews()
{
    if (m_units.mainDM && m_partsBuilt && !mechanismList) {
        // The grids are bound to the data module's sources; they show nothing until login.
        mechanismList = new MechanismList(MechanismGB, *m_units.mainDM, this);
        structureTable = new StructureTable(TableTS, *m_units.mainDM, this);
        structureTree = new StructureTreePage(StructureSG, *m_units.mainDM, this);
        placeStructureTree(structureTree->StructureTV);
        mechanismFind = new MechanismFind(*mechanismList, *m_units.mainDM, this);
        UsageCommands* usage =
            installUsageCommands(this, mechanismList->MechPM, structureTree->options(), *m_units.mainDM);
        CatalogueEditing* editing =
            installCatalogueEditing(*m_units.mainDM, *mechanismList, *structureTable, *structureTree);
        installEngineeringCommands(this, *mechanismList, *usage, *editing, *m_units.mainDM);
        installExportCommands(*mechanismList, *structureTable, *structureTree, m_units.statForm, usage,
                              *m_units.mainDM, this);
        installHistoryCommands(this, *m_units.mainDM, *mechanismList, *structureTable, *structureTree,
                               *editing);
        installPastStateCommands(this, *m_units.mainDM, *mechanismList, *structureTable, *structureTree,
                                 *editing, *usage);
        connect(m_units.mainDM, &TMainDM::structureMomentChanged, this, &TMainForm::showStructureMoment);
        installRequirementCommands(this, *mechanismList, *m_units.mainDM);
        installImportCommands(this, *mechanismList, *m_units.mainDM);
        // Tab goes as the eye reads: the toolbar, the list with its classes, then the composition.
        const QList<QWidget*> order = {LoginB,
                                       StatB,
                                       InfoB,
                                       mechanismList->MechanismDBG,
                                       mechanismList->Mech_ShowCLB,
                                       StructurePC,
                                       structureTable->StructureDBG,
                                       structureTable->Str_ShowTypeCB,
                                       structureTable->Str_ShowModeCB,
                                       structureTable->Str_ShowOrderCB,
                                       structureTree->StructureTV};
        for (qsizetype i = 1; i < order.size(); ++i)
            setTabOrder(order[i - 1], order[i]);
    }
}

void TMainForm::showStructureMoment()
{
    const std::optional<QDateTime>& moment = m_units.mainDM->structureMoment();
    const QString pages[] = {u"Состав в виде таблицы"_s, u"Состав в виде дерева"_s};
    if (!moment) {
        if (!m_presentTitle.isEmpty())
            setWindowTitle(m_presentTitle);
        setStatusText(m_presentStatus);
        m_presentTitle.clear();
        for (int i = 0; i < 2; ++i) {
            StructurePC->setTabText(i, pages[i]);
            StructurePC->setTabToolTip(i, QString());
        }
        return;
    }
    if (m_presentTitle.isEmpty()) {
        m_presentTitle = windowTitle();
        m_presentStatus = statusText();
    }
    // Every view of the composition says that it is not today's.
    const QString at = u" на "_s + momentText(*moment);
    setWindowTitle(m_presentTitle + u" - состав"_s + at);
    setStatusText(u"Показан состав"_s + at + u": только просмотр (Ctrl+Shift+D - текущий состав)"_s);
    // The tabs have room for the day; the moment itself is in their tips.
    const QString shortPages[] = {u"Таблица"_s, u"Дерево"_s};
    for (int i = 0; i < 2; ++i) {
        StructurePC->setTabText(i, shortPages[i] + u" на "_s + moment->toString(u"dd.MM.yyyy"_s));
        StructurePC->setTabToolTip(i, pages[i] + at);
    }
}

// Moves step pages on and wraps round at both ends. The keyboard focus is carried to the new page
// only if it was inside the old one.
void TMainForm::switchStructurePage(int step)
{
    const int count = StructurePC->count();
    if (!StructurePC->isVisible() || count < 2)
        return;
    // Looked up before the page changes, because hiding the old page makes Qt move the focus away
    // from it.
    QWidget* focus = QApplication::focusWidget();
    const bool onPage = focus && StructurePC->currentWidget()->isAncestorOf(focus);
    // Adding count keeps the sum from going negative: from page 0 of 2 with step -1 it is (0 - 1 +
    // 2) % 2 = 1.
    StructurePC->setCurrentIndex((StructurePC->currentIndex() + step + count) % count);
    if (!onPage)
        return;
    // From a view of one page to the first control of the other, in Tab order after the page tabs.
    QWidget* page = StructurePC->currentWidget();
    QWidget* tabs = StructurePC->focusProxy() ? StructurePC->focusProxy() : StructurePC;
    // The focus chain is a ring, so the walk ends when it is back at the tabs. If no control of
    // the page qualifies, the focus is left alone.
    for (QWidget* w = tabs->nextInFocusChain(); w && w != tabs; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QString TMainForm::statusText() const
{
    return m_statusPanel->text();
}

void TMainForm::setStatusText(const QString& text)
{
    m_statusPanel->setText(text);
}

void TMainForm::placeStructureTree(QWidget* tree)
{
    // The stretch that held the place goes; the tree takes the room.
    if (QLayoutItem* item = m_treePageLayout->itemAt(0); item && item->spacerItem()) {
        // removeItem only takes the spacer out of the layout and does not free it, hence the
        // delete.
        m_treePageLayout->removeItem(item);
        delete item;
    }
    // Str_TreeP has stretch 0, so the spare height goes to the tree. A second call would find no
    // spacer at index 0 and put its tree above the first.
    m_treePageLayout->insertWidget(0, tree, 1);
}

void TMainForm::setVisible(bool visible)
{
    if (visible && !m_firstShowDone) {
        m_firstShowDone = true;
        centreOnDesktop(this);
        // A failing step stops the first show; the window is shown all the same,
        // with its parts.
        runGuarded([this] { FormShow(); });
        if (!ending())
            runGuarded([this] { buildParts(); });
    }
    QWidget::setVisible(visible);
}

void TMainForm::FormShow()
{
    bool autoShow = false;
    {
        const SettingsFile settings = SettingsFile::open(configFileName());
        autoShow = settings.ReadFlag(u"Tips"_s, u"IsAutoShow"_s, false);
    }
    if (autoShow && m_units.tipForm)
        m_units.tipForm->exec();
    // A program that ends from the tip needs no more of its main window.
    if (ending())
        return;
    buildParts();
    StatB->setEnabled(false);
    setStatusText(u"Ожидание входа в систему..."_s);
    const QStringList headers = structureGridHeaders();
    const QList<int> widths = structureGridWidths();
    for (int column = 0; column < 4; ++column) {
        StructureSG->item(0, column)->setText(headers.at(column));
        StructureSG->setColumnWidth(column, widths.at(column));
    }
}

bool TMainForm::ending() const
{
    return m_ending && m_ending();
}

void TMainForm::LoginBClick()
{
    Q_EMIT loginInvoked();
    TLoginForm& login = *m_units.loginForm;
    const int result = login.exec();
    if (result != mrAdminLogin && result != mrUserLogin)
        return;
    TMainDM& dm = *m_units.mainDM;
    const QString accountText = login.AccountCB->currentText();
    {
        WaitCursor wait;
        dm.TarvelaDB->connect();
        dm.AccountQ->close();
        dm.AccountQ->param(0).setAsString(accountText);
        dm.AccountQ->param(1).setAsString(login.PasswordE->text());
        // The typed password is kept no longer than the query needs it.
        login.PasswordE->clear();
        const auto forget = qScopeGuard([&dm] { dm.AccountQ->param(1).clear(); });
        dm.AccountQ->open();
    }
    std::exception_ptr startFailure;
    if (dm.AccountQ->isEmpty()) {
        dm.TarvelaDB->disconnect();
        showErrorMessage(this, u"Введён неверный пароль! Вход в Tarvela запрещён!"_s);
        return;
    }
    // The journal records the account with every change this session makes.
    dm.TarvelaDB->setSessionContext("TARVELA_ACCOUNT", accountText);
    {
        WaitCursor wait;
        dm.MechanismT->open();
        LoginB->setEnabled(false);
        StatB->setEnabled(true);
        setWindowTitle(u"Zorv - \"Tarvela-C\" - ["_s + accountText + u']');
        setStatusText(u"Работа в режиме чтения..."_s);
        MechanismGB->show();
        StructurePC->show();
        // A view that cannot be computed (a composition with a cycle, made
        // past the catalogue's guard) does not stop the login: the others
        // start, and its error is told once.
        FirstFailure failure;
        failure.run([this] { mechanismList->Start(); });
        failure.run([this] { structureTable->Start(); });
        failure.run([this] { structureTree->Start(); });
        if (result == mrUserLogin)
            mechanismList->setReadOnly();
        dm.setCatalogueEditable(result == mrAdminLogin);
        startFailure = failure.take();
    }
    if (startFailure)
        reportError(startFailure);
    showInformation(this, u"Добро пожаловать в Tarvela, "_s + accountText + u'!');
}

// Closing and opening the query runs it again, so the dialog shows the counts as of this click.
// The wait cursor covers the query, not the dialog.
void TMainForm::StatBClick()
{
    Q_EMIT statisticsInvoked();
    TMainDM& dm = *m_units.mainDM;
    {
        WaitCursor wait;
        dm.StatRegisteredQ->close();
        dm.StatRegisteredQ->open();
    }
    m_units.statForm->exec();
}

void TMainForm::TipMIClick()
{
    if (m_units.tipForm)
        m_units.tipForm->exec();
}

void TMainForm::AboutMIClick()
{
    if (m_units.aboutForm)
        m_units.aboutForm->exec();
}

// Acts on the key without taking it: eventFilter passes F1 and F3 on to the focused widget
// afterwards.
void TMainForm::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_F1:
        if (InfoB->isEnabled())
            invoke(AboutMI);
        break;
    case Qt::Key_F3:
        if (LoginB->isEnabled())
            LoginB->click();
        break;
    default:
        break;
    }
}

// A filter on the application sees the events of other objects too. Qt delivers a key press to a
// QWindow before the widget, and the widget test keeps that from counting twice. Dialogs have a
// window() of their own, so their keys are left alone.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == this) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // A key that the focused widget does not take is offered to its parents
            // as the same event; act on its first delivery only.
            const bool travelling = key == m_previewedKey && key->timestamp() == m_previewedTime &&
                                    m_previewedAt && widget != m_previewedAt &&
                                    widget->isAncestorOf(m_previewedAt);
            // Example: F3 in a grid is delivered there first and acted on. If the grid ignores it,
            // the same event comes to its parent, an ancestor of the widget noted here, and is
            // only noted again. The time tells apart a later press that reuses the address. All is
            // noted before FormKeyDown, which may run a whole dialog.
            m_previewedKey = key;
            m_previewedTime = key->timestamp();
            m_previewedAt = widget;
            if (!travelling)
                runGuarded([&] { FormKeyDown(key->key()); });
            // Enter and the down arrow open the menu of "Инфо" as the space bar does.
            const int k = key->key();
            // The keypad flag is masked out so that Enter on the number pad counts as well.
            if (watched == InfoB && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
                (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Down)) {
                InfoB->showMenu();
                return true;
            }
        }
    }
    // The key goes on to the widget it was meant for.
    return QWidget::eventFilter(watched, event);
}

// submitEdit throws when the value is refused, and then the question is not asked. An end
// requested through CleanEnd leaves the event loops directly and does not pass here.
bool TMainForm::FormCloseQuery()
{
    // What is being edited is stored before the question; a refusal keeps the window open.
    if (mechanismList)
        mechanismList->MechanismDBG->submitEdit();
    return confirmYesNo(this, u"Вы действительно хотите завершить работу?"_s);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Stays false when FormCloseQuery throws, which is how a refused edit keeps the window open.
    bool canClose = false;
    runGuarded([&] { canClose = FormCloseQuery(); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

} // namespace tarvela
