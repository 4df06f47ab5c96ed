/*
 * Puts the mechanism grid, the class check list and their two popup menus into a group box, and
 * turns clicks on them into a filter or a command on the data unit. The state of a class is held
 * three times: as a bool flag, as the mark of a menu item and as a tick in the check list. A
 * changed tick, or a command for several classes, invokes the menu items of the classes that
 * differ. The item's handler then posts the row being edited, flips the flag, brings the tick
 * along and sets the new filter, in that order.
 */
#include "browser/MechanismList.h"

#include "browser/ClassCheckList.h"
#include "browser/DBGrid.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvela {

MechanismList::MechanismList(QGroupBox* MechanismGB, TMainDM& dm, QObject* parent) : QObject(parent), m_dm(dm)
{
    // The order matters: the grid is the parent of the menu made in buildGridMenu(), and the check
    // list is the parent of the one made in buildClassPanelMenu().
    buildGrid(MechanismGB);
    buildClassPanel(MechanismGB);
    buildGridMenu(MechanismGB);
    buildClassPanelMenu();

    MechanismDBG->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, as for any Qt scroll area, so it is the viewport
    // that maps it to the screen.
    connect(MechanismDBG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { MechPM->popup(MechanismDBG->viewport()->mapToGlobal(at)); });
    Mech_ShowCLB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Mech_ShowCLB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Mech_ShowPanelPM->popup(Mech_ShowCLB->viewport()->mapToGlobal(at)); });
    // Connected last: filling the check list changes its items too, and the handler would then
    // look for items not added yet and for menu actions not made yet.
    connect(Mech_ShowCLB, &QListWidget::itemChanged, this,
            guard(this, &MechanismList::Mech_ShowCLBClickCheck));
}

void MechanismList::buildGrid(QGroupBox* MechanismGB)
{
    QList<GridColumn> columns(3);
    columns[0] = {QStringLiteral("ID"), QStringLiteral("ID"), 32, true, QColor(255, 255, 204)};
    columns[1] = {QStringLiteral("Class"), QStringLiteral("Класс"), 58, true, {}};
    columns[2] = {QStringLiteral("Name"), m_dm.MechanismTName->displayLabel(), 160, false, {}};
    MechanismDBG = new DBGrid(m_dm.MechanismDSrc.get(), columns, MechanismGB);
    MechanismDBG->setObjectName(QStringLiteral("MechanismDBG"));
    MechanismDBG->setAccessibleName(QStringLiteral("Механизмы"));
    MechanismDBG->setDeleteQuestion(QStringLiteral("Удалить выбранный механизм из каталога?"));
    // The context menu opens over the current mechanism: a right click that
    // moved it would re-run the structure views first.
    MechanismDBG->setLeftClickOnlyMoves(true);
    // The grid ends at 18 + 226 = 244, two pixels above the class panel, which starts at 246 with
    // the same left edge and width; a change of one geometry needs the other changed too.
    MechanismDBG->setGeometry(6, 18, 285, 226);
}

void MechanismList::buildClassPanel(QGroupBox* MechanismGB)
{
    Mech_ShowP = new QWidget(MechanismGB);
    Mech_ShowP->setObjectName(QStringLiteral("Mech_ShowP"));
    Mech_ShowP->setGeometry(6, 246, 285, 69);
    auto* layout = new QVBoxLayout(Mech_ShowP);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    Mech_ShowL = new QLabel(QStringLiteral("&Отображать"), Mech_ShowP);
    Mech_ShowL->setAlignment(Qt::AlignCenter);
    layout->addWidget(Mech_ShowL);
    Mech_ShowCLB = new ClassCheckList(Mech_ShowP);
    Mech_ShowCLB->setObjectName(QStringLiteral("Mech_ShowCLB"));
    Mech_ShowCLB->setAccessibleName(QStringLiteral("Отображать"));
    Mech_ShowCLB->setAccessibleDescription(QStringLiteral("Классы механизмов, которые показывает список"));
    // The buddy makes the label's mnemonic work: Alt with the letter after the ampersand moves the
    // focus to the check list.
    Mech_ShowL->setBuddy(Mech_ShowCLB);
    // Three columns: items flow left to right and wrap.
    Mech_ShowCLB->setFlow(QListView::LeftToRight);
    Mech_ShowCLB->setWrapping(true);
    Mech_ShowCLB->setResizeMode(QListView::Adjust);
    // With 285 pixels of width, three cells take 276 and a fourth would need 368, so the five
    // classes wrap into two rows, 34 pixels high. The scroll bars are off, so further rows must
    // fit the panel's height.
    Mech_ShowCLB->setGridSize(QSize(92, 17));
    Mech_ShowCLB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Mech_ShowCLB->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < ClassCount; ++i) {
        auto* item = new QListWidgetItem(QString::fromUtf16(mechanismClass(i).caption), Mech_ShowCLB);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Qt draws a check box only for an item that has a check state; unchecked also agrees with
        // the flags, which start as false.
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(Mech_ShowCLB);
}

void MechanismList::buildGridMenu(QGroupBox* MechanismGB)
{
    MechPM = new QMenu(MechanismDBG);
    MechPM->setObjectName(QStringLiteral("MechPM"));
    Mech_ShowMenu = MechPM->addMenu(QStringLiteral("Отображать"));
    Mech_ShowMI = Mech_ShowMenu->menuAction();
    Mech_ShowMI->setObjectName(QStringLiteral("Mech_ShowMI"));
    // Both tables follow the class index, as do flag(), flags(), classItem() and the numbers the
    // click handlers pass. A class moved in one of them must move in the others, or a menu item
    // would switch another class.
    QAction** items[ClassCount] = {&Mech_ShowDevicesMI, &Mech_ShowUnitsMI, &Mech_ShowGroupsMI,
                                   &Mech_ShowComponentsMI, &Mech_ShowMaterialsMI};
    void (MechanismList::*handlers[ClassCount])() = {
        &MechanismList::Mech_ShowDevicesMIClick, &MechanismList::Mech_ShowUnitsMIClick,
        &MechanismList::Mech_ShowGroupsMIClick, &MechanismList::Mech_ShowComponentsMIClick,
        &MechanismList::Mech_ShowMaterialsMIClick};
    for (int i = 0; i < ClassCount; ++i) {
        QAction* a = Mech_ShowMenu->addAction(QString::fromUtf16(mechanismClass(i).caption));
        // Qt flips the mark of a checkable action before it emits triggered, so the handlers find
        // the mark already changed.
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, guard(this, handlers[i]));
        *items[i] = a;
    }
    Mech_ShowDevicesMI->setObjectName(QStringLiteral("Mech_ShowDevicesMI"));
    Mech_ShowUnitsMI->setObjectName(QStringLiteral("Mech_ShowUnitsMI"));
    Mech_ShowGroupsMI->setObjectName(QStringLiteral("Mech_ShowGroupsMI"));
    Mech_ShowComponentsMI->setObjectName(QStringLiteral("Mech_ShowComponentsMI"));
    Mech_ShowMaterialsMI->setObjectName(QStringLiteral("Mech_ShowMaterialsMI"));
    MechPM->addSeparator();
    Mech_ShowAllMI = MechPM->addAction(QStringLiteral("Всё"));
    Mech_ShowAllMI->setObjectName(QStringLiteral("Mech_ShowAllMI"));
    Mech_ShowNothingMI = MechPM->addAction(QStringLiteral("Ничего"));
    Mech_ShowNothingMI->setObjectName(QStringLiteral("Mech_ShowNothingMI"));
    connect(Mech_ShowAllMI, &QAction::triggered, this, guard(this, &MechanismList::Mech_ShowAllMIClick));
    connect(Mech_ShowNothingMI, &QAction::triggered, this,
            guard(this, &MechanismList::Mech_ShowNothingMIClick));
    MechPM->addSeparator();
    Mech_RefreshMI = MechPM->addAction(QStringLiteral("Обновить"));
    Mech_RefreshMI->setObjectName(QStringLiteral("Mech_RefreshMI"));
    Mech_RefreshMI->setShortcut(QKeySequence(Qt::Key_F5));
    // Active in the whole main window, once the list is on screen after login.
    Mech_RefreshMI->setShortcutContext(Qt::WindowShortcut);
    // A popup menu that belongs to no menu bar does not bring its shortcuts to the window; the
    // action has to sit on a widget of the window as well.
    MechanismGB->addAction(Mech_RefreshMI);
    connect(Mech_RefreshMI, &QAction::triggered, this, guard(this, &MechanismList::Mech_RefreshMIClick));
    Mech_ReconnectMI = MechPM->addAction(QStringLiteral("Переподключиться"));
    Mech_ReconnectMI->setObjectName(QStringLiteral("Mech_ReconnectMI"));
    Mech_ReconnectMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    Mech_ReconnectMI->setShortcutContext(Qt::WindowShortcut);
    MechanismGB->addAction(Mech_ReconnectMI);
    connect(Mech_ReconnectMI, &QAction::triggered, this, guard(this, &MechanismList::Mech_ReconnectMIClick));
}

void MechanismList::buildClassPanelMenu()
{
    Mech_ShowPanelPM = new QMenu(Mech_ShowCLB);
    Mech_ShowPanelPM->setObjectName(QStringLiteral("Mech_ShowPanelPM"));
    Mech_CheckAllMI = Mech_ShowPanelPM->addAction(QStringLiteral("Показать всё"));
    Mech_CheckAllMI->setObjectName(QStringLiteral("Mech_CheckAllMI"));
    Mech_UncheckAllMI = Mech_ShowPanelPM->addAction(QStringLiteral("Скрыть всё"));
    Mech_UncheckAllMI->setObjectName(QStringLiteral("Mech_UncheckAllMI"));
    connect(Mech_CheckAllMI, &QAction::triggered, this, guard(this, &MechanismList::Mech_CheckAllMIClick));
    connect(Mech_UncheckAllMI, &QAction::triggered, this,
            guard(this, &MechanismList::Mech_UncheckAllMIClick));
}

// Gives the flag itself, to be read or written by class index: flag(2) is ShowGroups. The index is
// not checked and must lie from 0 to ClassCount - 1.
bool& MechanismList::flag(int index)
{
    bool* flags[ClassCount] = {&ShowDevices, &ShowUnits, &ShowGroups, &ShowComponents, &ShowMaterials};
    return *flags[index];
}

// A copy of the flags in the same order as flag(); changing it does not change the list.
ClassFlags MechanismList::flags() const
{
    return {ShowDevices, ShowUnits, ShowGroups, ShowComponents, ShowMaterials};
}

QAction* MechanismList::classItem(int index) const
{
    QAction* items[ClassCount] = {Mech_ShowDevicesMI, Mech_ShowUnitsMI, Mech_ShowGroupsMI,
                                  Mech_ShowComponentsMI, Mech_ShowMaterialsMI};
    return items[index];
}

QString MechanismList::BuildClassFilter() const
{
    // The namespace is needed: inside the class the plain name finds this method, which takes no
    // arguments, and hides the free function.
    return tarvela::BuildClassFilter(flags());
}

// Builds the filter from the flags as they are at the call, so a flag must be changed before this,
// not after.
void MechanismList::ApplyClassFilter()
{
    WaitCursor wait;
    m_dm.MechanismT->setFilter(BuildClassFilter());
}

// Switches one class over. It relies on being run by the menu item's triggered signal, since it
// does not set the item's mark when it succeeds; called directly, it would leave the mark behind
// the flag.
void MechanismList::classItemClick(int index)
{
    bool& f = flag(index);
    try {
        // A row being edited is stored before the list changes. When the
        // server refuses it, the class stays as it was: the menu item's mark,
        // flipped before this handler, and the check list go back to the flag.
        MechanismDBG->submitEdit();
    } catch (...) {
        const QSignalBlocker quietMenu(classItem(index));
        // Without this, putting the tick back would run Mech_ShowCLBClickCheck() in the middle of
        // the failure.
        const QSignalBlocker quietList(Mech_ShowCLB);
        classItem(index)->setChecked(f);
        Mech_ShowCLB->item(index)->setCheckState(f ? Qt::Checked : Qt::Unchecked);
        throw;
    }
    // Reached only when the edit was posted or there was none. The reference writes straight into
    // the flag of this class.
    f = !f;
    {
        const QSignalBlocker quiet(Mech_ShowCLB);
        Mech_ShowCLB->item(index)->setCheckState(f ? Qt::Checked : Qt::Unchecked);
    }
    ApplyClassFilter();
}

void MechanismList::Mech_ShowDevicesMIClick()
{
    classItemClick(0);
}

void MechanismList::Mech_ShowUnitsMIClick()
{
    classItemClick(1);
}

void MechanismList::Mech_ShowGroupsMIClick()
{
    classItemClick(2);
}

void MechanismList::Mech_ShowComponentsMIClick()
{
    classItemClick(3);
}

void MechanismList::Mech_ShowMaterialsMIClick()
{
    classItemClick(4);
}

// The signal is used without its item, so every tick is compared with its flag. With only
// ShowDevices on and item 2 newly ticked, item 2 alone differs and its menu item is invoked. A
// change that leaves ticks and flags equal does nothing.
void MechanismList::Mech_ShowCLBClickCheck()
{
    for (int i = 0; i < ClassCount; ++i) {
        const bool checked = Mech_ShowCLB->item(i)->checkState() == Qt::Checked;
        if (checked != flag(i))
            invoke(classItem(i));
    }
}

// Goes by the marks and invokes just the unmarked items, since invoking a marked one would switch
// it off. Each invoked item sets the filter anew: with two of five classes shown, that happens
// three times.
void MechanismList::Mech_ShowAllMIClick()
{
    for (int i = 0; i < ClassCount; ++i)
        if (!classItem(i)->isChecked())
            invoke(classItem(i));
}

// The reverse of Mech_ShowAllMIClick(): only marked items are invoked, one after another.
void MechanismList::Mech_ShowNothingMIClick()
{
    for (int i = 0; i < ClassCount; ++i)
        if (classItem(i)->isChecked())
            invoke(classItem(i));
}

void MechanismList::Mech_CheckAllMIClick()
{
    invoke(Mech_ShowAllMI);
}

void MechanismList::Mech_UncheckAllMIClick()
{
    invoke(Mech_ShowNothingMI);
}

void MechanismList::Mech_RefreshMIClick()
{
    // A refusal leaves by exception here, so the rows are not read anew over what the user typed.
    MechanismDBG->submitEdit();
    WaitCursor wait;
    m_dm.Refresh();
}

void MechanismList::Mech_ReconnectMIClick()
{
    const DBGrid::Typed typed = MechanismDBG->setTypedAside();
    try {
        // The wait cursor lives only inside this block, so it is gone before restoreTyped(), which
        // may show a box and wait for an answer.
        WaitCursor wait;
        m_dm.Reconnect();
    } catch (...) {
        // Back in its editor all the same: the server may still be away.
        MechanismDBG->restoreTyped(typed);
        throw;
    }
    MechanismDBG->restoreTyped(typed);
}

// Clears the flags directly and touches neither marks nor ticks. It therefore expects the list as
// the constructor leaves it, with no item marked, so that "Всё" invokes each of them and brings
// the three into step.
void MechanismList::Start()
{
    for (int i = 0; i < ClassCount; ++i)
        flag(i) = false;
    invoke(Mech_ShowAllMI);
}

// Only the grid's editing is switched off; the class, refresh and reconnect commands stay as they
// are.
void MechanismList::setReadOnly()
{
    MechanismDBG->setEditingAllowed(false);
}

} // namespace tarvela
