/*
 * Builds the structure table's page and re-reads the table whenever its type, mode or order
 * changes. A choice in a drop-down list or a click on a column title is turned into the popup menu
 * item at the same position. That item's handler calls choose(), which stores the value in State,
 * shows it in the list and refreshes the grid's query from State. The constructor only makes and
 * connects the widgets; the lists stay blank until Start() sets the first values and invokes their
 * items.
 */
#include "browser/StructureTable.h"

#include "browser/DBGrid.h"
#include "browser/Menus.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "data/DataUnit.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace tarvela {

namespace {

QFrame* verticalLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The items of the drop-down lists and of the popup menu's radio groups, in the order of their values.
QStringList typeCaptions()
{
    return {QStringLiteral("Прямой"), QStringLiteral("Конечный"), QStringLiteral("Полный")};
}

QStringList modeCaptions()
{
    return {QStringLiteral("До материалов"), QStringLiteral("До деталей")};
}

QStringList orderCaptions()
{
    // The same order as the grid's columns, because a click on a title uses the column's number as
    // an index into these items.
    return {QStringLiteral("По ID"), QStringLiteral("По классу"), QStringLiteral("По названию"),
            QStringLiteral("По количеству")};
}

} // namespace

StructureTable::StructureTable(QWidget* TableTS, TMainDM& dm, QObject* parent) : QObject(parent), m_dm(dm)
{
    // The grid comes first because the popup menu is its child, and the commands come last because
    // they connect widgets and actions that the earlier steps create.
    auto* page = new QVBoxLayout(TableTS);
    page->setContentsMargins(2, 2, 2, 2);
    page->setSpacing(2);
    buildGrid(TableTS);
    page->addWidget(StructureDBG, 1);
    buildShowPanel(TableTS);
    page->addWidget(Str_ShowP);
    buildPopupMenu();
    connectCommands();
}

void StructureTable::buildGrid(QWidget* TableTS)
{
    // Column n must show the field that order item n sorts by: StructureDBGTitleClick passes the
    // column's number on unchanged. A column moved or inserted here needs the same change in
    // orderCaptions() and StructureSort.
    QList<GridColumn> columns(4);
    columns[0] = {QStringLiteral("ID"), QStringLiteral("ID"), 32, true, QColor(255, 255, 204)};
    columns[1] = {QStringLiteral("Class"), QStringLiteral("Класс"), 58, true, {}};
    columns[2] = {QStringLiteral("Name"), QStringLiteral("Название"), 160, true, {}};
    columns[3] = {QStringLiteral("Quantity"), QStringLiteral("Кол-во"), 46, true, {}};
    StructureDBG = new DBGrid(m_dm.StructureDSrc.get(), columns, TableTS);
    StructureDBG->setObjectName(QStringLiteral("StructureDBG"));
    StructureDBG->setAccessibleName(QStringLiteral("Состав механизма"));
    StructureDBG->setEditingAllowed(false);
}

void StructureTable::buildShowPanel(QWidget* TableTS)
{
    Str_ShowP = new QFrame(TableTS);
    Str_ShowP->setObjectName(QStringLiteral("Str_ShowP"));
    // The member is declared as a plain QWidget, so the frame style needs the cast; the object
    // made above is a QFrame.
    static_cast<QFrame*>(Str_ShowP)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* grid = new QGridLayout(Str_ShowP);
    grid->setContentsMargins(3, 2, 3, 3);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    auto makeList = [&](const QStringList& items, const char* name, const QString& caption) {
        auto* list = new QComboBox(Str_ShowP);
        list->setObjectName(QString::fromLatin1(name));
        list->setAccessibleName(caption);
        list->setEditable(false);
        list->addItems(items);
        // QComboBox selects its first item when items are added to an empty list; -1 clears that,
        // so the list shows nothing while State still holds no choice.
        list->setCurrentIndex(-1);
        return list;
    };
    auto makeLabel = [&](const QString& text) {
        auto* label = new QLabel(text, Str_ShowP);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    Str_TypeL = makeLabel(QStringLiteral("&Тип"));
    Str_ModeL = makeLabel(QStringLiteral("&Режим"));
    Str_OrderL = makeLabel(QStringLiteral("&Упорядочить"));
    Str_ShowTypeCB = makeList(typeCaptions(), "Str_ShowTypeCB", QStringLiteral("Тип"));
    Str_ShowModeCB = makeList(modeCaptions(), "Str_ShowModeCB", QStringLiteral("Режим"));
    Str_ShowOrderCB = makeList(orderCaptions(), "Str_ShowOrderCB", QStringLiteral("Упорядочить"));
    // The buddy makes the label's & letter work: Alt with that letter moves the focus to the list.
    Str_TypeL->setBuddy(Str_ShowTypeCB);
    Str_ModeL->setBuddy(Str_ShowModeCB);
    Str_OrderL->setBuddy(Str_ShowOrderCB);
    grid->addWidget(Str_TypeL, 0, 0);
    grid->addWidget(Str_ShowTypeCB, 1, 0);
    // Each line spans both rows, label and list, and has a column of its own, so the three lists
    // stand in columns 0, 2 and 4.
    grid->addWidget(verticalLine(Str_ShowP), 0, 1, 2, 1);
    grid->addWidget(Str_ModeL, 0, 2);
    grid->addWidget(Str_ShowModeCB, 1, 2);
    grid->addWidget(verticalLine(Str_ShowP), 0, 3, 2, 1);
    grid->addWidget(Str_OrderL, 0, 4);
    grid->addWidget(Str_ShowOrderCB, 1, 4);
    // The lists share the width 9 : 11 : 12; the columns of the lines have no stretch and stay
    // narrow.
    grid->setColumnStretch(0, 9);
    grid->setColumnStretch(2, 11);
    grid->setColumnStretch(4, 12);
}

void StructureTable::buildPopupMenu()
{
    StrPM = new QMenu(StructureDBG);
    StrPM->setObjectName(QStringLiteral("StrPM"));
    Str_TypeMenu = StrPM->addMenu(QStringLiteral("Тип"));
    Str_ModeMenu = StrPM->addMenu(QStringLiteral("Режим"));
    Str_OrderMenu = StrPM->addMenu(QStringLiteral("Упорядочить"));
    Str_TypeMI = Str_TypeMenu->menuAction();
    Str_ModeMI = Str_ModeMenu->menuAction();
    Str_OrderMI = Str_OrderMenu->menuAction();
    m_typeItems = addRadioGroup(Str_TypeMenu, typeCaptions());
    m_modeItems = addRadioGroup(Str_ModeMenu, modeCaptions());
    m_orderItems = addRadioGroup(Str_OrderMenu, orderCaptions());
    // An item's position is its value less one: position 1 of the type items is
    // StructureKind::End, which is 2. The named members are the same actions as those in the
    // lists, so both ways lead to one handler.
    Str_TypeDirectMI = m_typeItems[0];
    Str_TypeInDirectMI = m_typeItems[1];
    Str_TypeFullMI = m_typeItems[2];
    Str_ModeMaterialsMI = m_modeItems[0];
    Str_ModeComponentsMI = m_modeItems[1];
    Str_OrderIDMI = m_orderItems[0];
    Str_OrderClassMI = m_orderItems[1];
    Str_OrderNameMI = m_orderItems[2];
    Str_OrderQuantityMI = m_orderItems[3];
}

void StructureTable::connectCommands()
{
    const std::pair<QAction*, void (StructureTable::*)()> handlers[] = {
        {Str_TypeDirectMI, &StructureTable::Str_TypeDirectMIClick},
        {Str_TypeInDirectMI, &StructureTable::Str_TypeInDirectMIClick},
        {Str_TypeFullMI, &StructureTable::Str_TypeFullMIClick},
        {Str_ModeMaterialsMI, &StructureTable::Str_ModeMaterialsMIClick},
        {Str_ModeComponentsMI, &StructureTable::Str_ModeComponentsMIClick},
        {Str_OrderIDMI, &StructureTable::Str_OrderIDMIClick},
        {Str_OrderClassMI, &StructureTable::Str_OrderClassMIClick},
        {Str_OrderNameMI, &StructureTable::Str_OrderNameMIClick},
        {Str_OrderQuantityMI, &StructureTable::Str_OrderQuantityMIClick},
    };
    for (const auto& [action, handler] : handlers)
        connect(action, &QAction::triggered, this, guard(this, handler));

    // activated is emitted for a choice by the user, not for setCurrentIndex(). With
    // currentIndexChanged, the index that choose() sets would come back here and invoke the item
    // again.
    connect(Str_ShowTypeCB, &QComboBox::activated, this, guard(this, &StructureTable::Str_ShowTypeCBSelect));
    connect(Str_ShowModeCB, &QComboBox::activated, this, guard(this, &StructureTable::Str_ShowModeCBSelect));
    connect(Str_ShowOrderCB, &QComboBox::activated, this,
            guard(this, &StructureTable::Str_ShowOrderCBSelect));
    connect(StructureDBG, &DBGrid::titleClicked, this,
            [this](int column) { runGuarded([&] { StructureDBGTitleClick(column); }); });
    StructureDBG->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the coordinates of the viewport, while popup() wants a position on the
    // screen.
    connect(StructureDBG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { StrPM->popup(StructureDBG->viewport()->mapToGlobal(at)); });
}

QString StructureTable::BuildStructureSql() const
{
    // The member function hides the free function of the same name, so that one needs its
    // namespace; without it the call would look for a member that takes a state.
    return m_dm.structureMoment() ? BuildStructureSqlAt(State) : tarvela::BuildStructureSql(State);
}

void StructureTable::RefreshStructureTable()
{
    // Shows the wait cursor until the function is left, also when rethrow() leaves it by an
    // exception.
    WaitCursor wait;
    Query& q = *m_dm.StructureQ;
    // One change of the text, so that the new text is in place even when the
    // tree rebuild that the close raises fails. The table is read all the
    // same: a composition that the tree cannot show (a cycle) still has its
    // direct constituents; the first error goes on after it.
    FirstFailure failure;
    failure.run([&] {
        q.setSql(BuildStructureSql());
        // The text has the parameter :Moment only when a moment is set, the same test that
        // BuildStructureSql() makes, so text and parameter must follow one moment.
        if (const std::optional<QDateTime>& moment = m_dm.structureMoment())
            q.paramByName(QStringLiteral("Moment")).setValue(*moment);
    });
    failure.run([&] { q.open(); });
    failure.rethrow();
}

// Value and chosen share one type, so a depth passed for the type field does not compile. The
// state is stored first because the refresh builds its SELECT from State. For
// StructureSort::ByName, which is 3, the list goes to index 2.
template <typename Value> void StructureTable::choose(Value& value, Value chosen, QComboBox* list)
{
    value = chosen;
    // The list's items are in the order of the values, the first 1.
    list->setCurrentIndex(int(chosen) - 1);
    // Paints the new choice at once; an ordinary update would wait for the event loop, which runs
    // again only after the query has been read.
    list->repaint();
    RefreshStructureTable();
}

void StructureTable::Str_TypeDirectMIClick()
{
    choose(State.StructureType, StructureKind::Direct, Str_ShowTypeCB);
}

void StructureTable::Str_TypeInDirectMIClick()
{
    // The second type item stands for End, whatever its own name suggests: value 2, list index 1.
    choose(State.StructureType, StructureKind::End, Str_ShowTypeCB);
}

void StructureTable::Str_TypeFullMIClick()
{
    choose(State.StructureType, StructureKind::Full, Str_ShowTypeCB);
}

void StructureTable::Str_ModeMaterialsMIClick()
{
    choose(State.StructureMode, StructureDepth::ToMaterials, Str_ShowModeCB);
}

void StructureTable::Str_ModeComponentsMIClick()
{
    // The second mode item, captioned as going down to parts, sets ToParts: value 2, list index 1.
    choose(State.StructureMode, StructureDepth::ToParts, Str_ShowModeCB);
}

void StructureTable::Str_OrderIDMIClick()
{
    choose(State.StructureOrder, StructureSort::ById, Str_ShowOrderCB);
}

void StructureTable::Str_OrderClassMIClick()
{
    choose(State.StructureOrder, StructureSort::ByClass, Str_ShowOrderCB);
}

void StructureTable::Str_OrderNameMIClick()
{
    choose(State.StructureOrder, StructureSort::ByName, Str_ShowOrderCB);
}

void StructureTable::Str_OrderQuantityMIClick()
{
    choose(State.StructureOrder, StructureSort::ByQuantity, Str_ShowOrderCB);
}

// An index outside the items does nothing. That covers -1, which a list without a choice reports,
// and a column number past the last order item.
void StructureTable::invokeAt(const QList<QAction*>& items, int index)
{
    if (index >= 0 && index < items.size())
        invoke(items[index]);
}

void StructureTable::Str_ShowTypeCBSelect()
{
    // The list does not touch State itself. It passes its index to the menu item, whose handler
    // stores the value, so list and menu cannot come to hold different choices.
    invokeAt(m_typeItems, Str_ShowTypeCB->currentIndex());
}

void StructureTable::Str_ShowModeCBSelect()
{
    invokeAt(m_modeItems, Str_ShowModeCB->currentIndex());
}

void StructureTable::Str_ShowOrderCBSelect()
{
    invokeAt(m_orderItems, Str_ShowOrderCB->currentIndex());
}

void StructureTable::StructureDBGTitleClick(int column)
{
    // Clicking the title of column 3, the quantity, invokes order item 3, and its handler sets
    // ByQuantity, which is 4.
    invokeAt(m_orderItems, column);
}

void StructureTable::Start()
{
    // All three values are set before the first item is invoked, because each item refreshes the
    // table. Otherwise the first refresh would build its SELECT with the mode and order still 0,
    // which add nothing to it.
    State = {StructureKind::Direct, StructureDepth::ToMaterials, StructureSort::ById};
    // Every list gets its item even when a refresh fails.
    FirstFailure failure;
    // Each item runs on its own, so the table is read up to three times here, each time for the
    // same state.
    for (QAction* item : {Str_TypeDirectMI, Str_ModeMaterialsMI, Str_OrderIDMI})
        failure.run([item] { invoke(item); });
    failure.rethrow();
}

} // namespace tarvela
