#include "core/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

#include <QLineEdit>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// The program's own classes live in this namespace; the first class of Qt's
// above them says what kind of window it is.
bool isPlainWidgetWindow(const QObject* object)
{
    const QMetaObject* meta = object->metaObject();
    while (meta && qstrncmp(meta->className(), "tarvela::", 9) == 0)
        meta = meta->superClass();
    return meta == &QWidget::staticMetaObject;
}

// A drop-down list that accepts no typed text, named by its accessible name
// (its label's words) followed by the chosen item, which is also its value.
// Qt's own interface names it by the chosen item alone on this platform,
// which leaves the list anonymous to a reader that asks for names; the chosen
// item stays in the name because the accessibility bus tells a change of the
// choice as a change of the name, which is what a screen reader speaks.
class ComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = box()->accessibleName();
            const QString chosen = box()->currentText();
            if (name.isEmpty() || chosen.isEmpty())
                return name.isEmpty() ? chosen : name;
            return name + QStringLiteral(": ") + chosen;
        }
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    // The one child is the list of items, with the chosen one selected.
    int childCount() const override { return box()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && box()->view() && child->object() == box()->view() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view() && box()->view()->isVisible();
        return state;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return;
        if (box()->view() && box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// An item of a popup menu, as Qt's own interface reports it, but with its
// keys in the form the accessibility bus gives a menu item's keys
// ("mnemonic;path;shortcut"): Qt's gives the shortcut where a screen reader
// looks for the path of menus, and the reader says no key. A menu shows the
// text after a tab in the caption instead of the shortcut (showEveryKey):
// that text is then the item's keys, and not part of its name.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit MenuItemAccessible(QAction* action) : m_action(action) {}

    bool isValid() const override { return m_action && menu(); }
    QObject* object() const override { return m_action; }
    QWindow* window() const override
    {
        QWidget* owner = menu();
        return owner && owner->window() ? owner->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu()); }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && m_action->menu() ? QAccessible::queryAccessibleInterface(m_action->menu())
                                              : nullptr;
    }
    int childCount() const override { return m_action->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && m_action->menu() && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* sub = child(0);
        return sub && sub->rect().contains(x, y) ? sub : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return QString(caption()).remove(u'&');
        case QAccessible::Accelerator:
            return keys();
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QMenu* owner = menu();
        if (!owner)
            return QRect();
        return owner->actionGeometry(m_action).translated(owner->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override
    {
        return m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu* owner = menu();
        if (!owner || !owner->isVisible() || !m_action->isVisible())
            state.invisible = true;
        if (m_action->isSeparator() || !m_action->isEnabled())
            state.disabled = true;
        else
            state.focusable = true;
        if (owner && owner->activeAction() == m_action)
            state.focused = true;
        state.checkable = m_action->isCheckable();
        state.checked = m_action->isChecked();
        state.hasPopup = m_action->menu() != nullptr;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        if (m_action->isSeparator())
            return {};
        QStringList names{m_action->menu() ? showMenuAction() : pressAction()};
        if (m_action->isCheckable())
            names.append(toggleAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        if (!m_action->isEnabled())
            return;
        if (name == pressAction())
            m_action->trigger();
        else if (name == toggleAction())
            m_action->toggle();
        else if (name == showMenuAction())
            if (QMenu* owner = menu())
                owner->setActiveAction(m_action);
    }
    QStringList keyBindingsForAction(const QString&) const override
    {
        const QString letter = mnemonic();
        const QString shortcut = keys();
        if (letter.isEmpty() && shortcut.isEmpty())
            return {};
        return {letter, QString(), shortcut};
    }

private:
    // The menu the item is in: of the menus that hold it, the one shown.
    QMenu* menu() const
    {
        if (!m_action)
            return nullptr;
        QMenu* first = nullptr;
        for (QObject* holder : m_action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(holder)) {
                if (menu->isVisible())
                    return menu;
                if (!first)
                    first = menu;
            }
        return first;
    }
    QString caption() const { return m_action->text().section(u'\t', 0, 0); }
    QString keys() const
    {
        if (m_action->text().contains(u'\t'))
            return m_action->text().section(u'\t', 1);
        QStringList shown;
        for (const QKeySequence& key : m_action->shortcuts())
            shown.append(key.toString(QKeySequence::NativeText));
        return shown.join(QStringLiteral(", "));
    }
    QString mnemonic() const
    {
        const QKeySequence letter = QKeySequence::mnemonic(caption());
        return letter.isEmpty() ? QString() : letter.toString(QKeySequence::NativeText);
    }

    QPointer<QAction> m_action;
};

// The property that marks a line of text as one whose changes are told.
constexpr char announcingProperty[] = "tarvelaAnnouncing";
// The words last told of an announcing line in place of its text.
constexpr char announcementProperty[] = "tarvelaAnnouncement";
// Marks an announcing line that is not read as it comes on screen.
constexpr char onlyWhenToldProperty[] = "tarvelaAnnouncedOnlyWhenTold";
// Whether the event passing is one that tells an announcing line.
bool telling = false;

// A line of text whose changes are told as notifications, read by its text
// or by the words told in its place.
class AnnouncingLineAccessible : public QAccessibleWidget
{
public:
    explicit AnnouncingLineAccessible(QLabel* line) : QAccessibleWidget(line, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString words = widget()->property(announcementProperty).toString();
            return words.isEmpty() ? static_cast<QLabel*>(widget())->text() : words;
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* programRoles(const QString&, QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object)) {
        const QObjectList holders = action->associatedObjects();
        const bool inMenu =
            std::any_of(holders.begin(), holders.end(), [](QObject* o) { return qobject_cast<QMenu*>(o); });
        return inMenu ? new MenuItemAccessible(action) : nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* line = qobject_cast<QLabel*>(widget); line && line->property(announcingProperty).toBool())
        return new AnnouncingLineAccessible(line);
    if (auto* box = qobject_cast<QComboBox*>(widget); box && !box->isEditable())
        return new ComboBoxAccessible(box);
    // The pages of a tab widget lie in a stack, which a reader calls a layered
    // pane and names as the user enters a page: without a name it is a plain
    // panel, which a reader passes over.
    if (qobject_cast<QStackedWidget*>(widget) && widget->accessibleName().isEmpty())
        return new QAccessibleWidget(widget, QAccessible::Pane);
    if (widget->isWindow() && isPlainWidgetWindow(widget))
        return new QAccessibleWidget(widget, QAccessible::Window);
    // A plain frame reports the role Border, which a reader over the accessibility bus takes for
    // a window's frame: a line is a separator, a framed panel a panel.
    if (qstrcmp(widget->metaObject()->className(), "QFrame") == 0) {
        const QFrame::Shape shape = static_cast<QFrame*>(widget)->frameShape();
        const bool line = shape == QFrame::HLine || shape == QFrame::VLine;
        return new QAccessibleWidget(widget, line ? QAccessible::Separator : QAccessible::Pane);
    }
    return nullptr;
}

bool isContextMenuKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

// Where the keyboard's context menu of a control opens, in the coordinates of
// the widget that receives the event (the viewport of a grid or a tree).
QPoint keyboardMenuPosition(QWidget* control, QWidget** receiver)
{
    *receiver = control;
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        // Below the start of the current row, inside what the view shows.
        *receiver = view->viewport();
        const QRect area = view->viewport()->rect();
        const QRect cell = view->visualRect(view->currentIndex()).intersected(area);
        if (cell.isEmpty())
            return area.topLeft();
        return QPoint(cell.left() + qMin(cell.width() / 2, 12), cell.bottom());
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        *receiver = area->viewport();
        return area->viewport()->rect().center();
    }
    const QRect cursor = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return cursor.isValid() && !cursor.isEmpty() ? cursor.center() : control->rect().center();
}

void openContextMenuByKeyboard(QWidget* control)
{
    if (!control)
        return;
    QWidget* receiver = nullptr;
    const QPoint at = keyboardMenuPosition(control, &receiver);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, receiver->mapToGlobal(at),
                            QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(receiver, &event);
}

class ContextMenuKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        if (event->type() == QEvent::KeyPress) {
            // An open menu takes its keys itself.
            if (!isContextMenuKey(*static_cast<QKeyEvent*>(event)) || QApplication::activePopupWidget())
                return false;
            // A key press goes to the focused control first (to the window when nothing has the focus).
            openContextMenuByKeyboard(static_cast<QWidget*>(watched));
            return true;
        }
        // The platform's event for the Menu key, whose key press has opened the menu already.
        if (event->type() == QEvent::ContextMenu && event->spontaneous() &&
            static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
            return true;
        return false;
    }
};

// A line edit that hides what is typed (a password).
bool hidesItsText(QObject* object)
{
    auto* edit = qobject_cast<QLineEdit*>(object);
    return edit && edit->echoMode() != QLineEdit::Normal;
}

bool isInPopup(const QWidget* widget)
{
    return widget->window()->windowType() == Qt::Popup;
}

// Which of Qt's accessibility events a screen reader must not get:
// - the change of the current item of a list, table or tree that does not have
//   the keyboard focus, which Qt tells as a move of the focus (a reader then
//   reads that view instead of the control the user is in);
// - the text typed into a password field and taken out of it, which Qt tells
//   as it is (a reader spells the password);
// - an announcing line that comes on screen with its window, when it is to be
//   read only when it is told.
bool misleads(const QAccessibleEvent& event)
{
    QObject* object = event.object();
    if (!object)
        return false;
    switch (event.type()) {
    case QAccessible::Focus: {
        auto* view = qobject_cast<QAbstractItemView*>(object);
        return view && event.child() >= 0 && !view->hasFocus() && !isInPopup(view);
    }
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
        return hidesItsText(object);
    case QAccessible::ObjectShow:
        return !telling && object->property(onlyWhenToldProperty).toBool();
    default:
        return false;
    }
}

// The accessible child of a view that is the cell of an item, or -1.
int itemChild(QAbstractItemView* view, const QModelIndex& index)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
    if (!index.isValid() || !face || !face->tableInterface())
        return -1;
    int row = index.row();
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        // A tree's rows are its shown nodes, from the top.
        row = 0;
        for (QModelIndex above = tree->indexAbove(index); above.isValid(); above = tree->indexAbove(above))
            ++row;
    }
    QAccessibleInterface* cell = face->tableInterface()->cellAt(row, index.column());
    return cell ? face->indexOfChild(cell) : -1;
}

void tellFocusedItem(QAbstractItemView* view, const QModelIndex& index)
{
    const int child = itemChild(view, index);
    if (child < 0)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

// Qt tells that a list, table or tree has the focus, but not which of its
// items is current: a reader says the view's size and nothing of where the
// user is. The current item is told as focused after the view.
void tellCurrentItem(QAbstractItemView* view)
{
    tellFocusedItem(view, view->currentIndex());
}

// Qt tells no change of a node's expanded state to the accessibility bus,
// and a screen reader takes a node told as focused again for the one it has
// read. A node of a focused tree that is expanded or collapsed while it is
// current has its new state told as a notification, by an empty line of no
// size that the tree holds for it.
constexpr char followsExpansionProperty[] = "tarvelaFollowsExpansion";

void tellExpansion(QTreeView* tree, const QModelIndex& node, bool expanded)
{
    if (!node.isValid() || !tree->hasFocus() ||
        node.siblingAtColumn(0) != tree->currentIndex().siblingAtColumn(0))
        return;
    auto* line = tree->findChild<QLabel*>(u"ExpansionL"_s, Qt::FindDirectChildrenOnly);
    if (!line) {
        line = new QLabel(tree);
        line->setObjectName(u"ExpansionL"_s);
        makeAnnouncing(line, AnnouncedWhen::Told);
        line->setGeometry(0, 0, 0, 0);
        line->show();
    }
    announce(line, expanded ? u"развёрнуто"_s : u"свёрнуто"_s);
}

void followExpansion(QTreeView* tree)
{
    if (tree->property(followsExpansionProperty).toBool())
        return;
    tree->setProperty(followsExpansionProperty, true);
    const auto told = [tree](bool expanded) {
        return [tree, expanded](const QModelIndex& node) {
            if (QAccessible::isActive())
                tellExpansion(tree, node, expanded);
        };
    };
    QObject::connect(tree, &QTreeView::expanded, tree, told(true));
    QObject::connect(tree, &QTreeView::collapsed, tree, told(false));
}

// A closed drop-down list that has the keyboard focus tells its chosen item
// as focused when it gets the focus and at each new choice: a screen reader
// reads the value of a drop-down list from the selection of its list, which
// Qt does not tell here, and passes over the changes of its name.
void tellChosenItem(QComboBox* box)
{
    QAbstractItemView* view = box->view();
    if (view && !view->isVisible() && box->hasFocus())
        tellFocusedItem(view,
                        box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex()));
}

// Every accessibility event of the program passes here before it goes to the
// platform's accessibility bridge.
void passToReader(QAccessibleEvent* event)
{
    if (misleads(*event))
        return;
    // The bridge is reached by Qt's own path with no handler installed.
    // QAccessible::updateAccessibility has let the table interfaces follow a
    // change of their model already; told again, it must change nothing.
    std::optional<QAccessibleTableModelChangeEvent::ModelChangeType> change;
    if (event->type() == QAccessible::TableModelChanged) {
        auto* tableEvent = static_cast<QAccessibleTableModelChangeEvent*>(event);
        change = tableEvent->modelChangeType();
        tableEvent->setModelChangeType(QAccessibleTableModelChangeEvent::DataChanged);
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passToReader);
    if (change)
        static_cast<QAccessibleTableModelChangeEvent*>(event)->setModelChangeType(*change);
    if (auto* box = qobject_cast<QComboBox*>(event->object());
        box && !box->isEditable() && event->type() == QAccessible::ValueChanged)
        tellChosenItem(box);
}

class ReaderFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        if (view && isInPopup(view))
            view = nullptr;
        if (event->type() == QEvent::FocusOut && view)
            m_left = view;
        if (event->type() == QEvent::FocusIn && QAccessible::isActive() && view) {
            if (auto* tree = qobject_cast<QTreeView*>(view))
                followExpansion(tree);
            // After the view's own focus event, which Qt raises on its own focus-in. A
            // screen reader that comes from a row of another view compares the row
            // reached with that one, and reads only the cell when their numbers are the
            // same: the view is then given the time to be taken first, as a view.
            const bool fromView = m_left && m_left != view;
            QPointer<QAbstractItemView> guarded(view);
            QTimer::singleShot(fromView ? readerTakesAView : 0, this, [guarded] {
                if (guarded && guarded->hasFocus())
                    tellCurrentItem(guarded);
            });
        }
        if (event->type() == QEvent::FocusIn)
            m_left = nullptr;
        if (event->type() == QEvent::FocusIn && QAccessible::isActive())
            if (auto* box = qobject_cast<QComboBox*>(watched); box && !box->isEditable())
                // After the list's own focus event; the call is dropped with the list.
                QMetaObject::invokeMethod(
                    box, [box] { tellChosenItem(box); }, Qt::QueuedConnection);
        return false;
    }

private:
    // How long a screen reader is given to take a view that gets the focus before
    // its current item is told, when the focus comes from another view.
    static constexpr int readerTakesAView = 250;
    // The view that the focus has just left.
    QPointer<QAbstractItemView> m_left;
};

// A menu opened from the keyboard (F10, Shift+F10, the Menu key, Space on a
// button) starts on its first item, as the first Down would put it there:
// a screen reader reads that item with its key as the menu opens, where it
// would otherwise say nothing until the first arrow. A menu opened by the
// mouse, and a submenu, which Qt starts on its first item itself when the
// keyboard opens it, stay as Qt opens them.
class KeyboardMenus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || QGuiApplication::mouseButtons() != Qt::NoButton)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        // Shown before it joins the open popups: an open menu above it makes it a submenu.
        if (!menu || qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            return false;
        // Once the menu is on screen and the screen reader has been told it opened.
        QPointer<QMenu> guarded(menu);
        QMetaObject::invokeMethod(
            this,
            [guarded] {
                if (!guarded || !guarded->isVisible() || guarded->activeAction())
                    return;
                // Qt's own first Down: the first item that can be chosen, past separators.
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QCoreApplication::sendEvent(guarded, &down);
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

void showEveryKey(QAction* action, const QList<QKeySequence>& keys)
{
    QStringList shown;
    for (const QKeySequence& key : keys.isEmpty() ? action->shortcuts() : keys)
        shown.append(key.toString(QKeySequence::NativeText));
    // A menu shows what follows a tab in the caption instead of the first shortcut.
    action->setText(action->text().section(u'\t', 0, 0) + u'\t' + shown.join(QStringLiteral(", ")));
}

void makeAnnouncing(QLabel* line, AnnouncedWhen when)
{
    line->setProperty(announcingProperty, true);
    line->setProperty(onlyWhenToldProperty, when == AnnouncedWhen::Told);
}

void announce(QLabel* line)
{
    announce(line, QString());
}

void announce(QLabel* line, const QString& words)
{
    // Read when the screen reader asks for the notification's name, after the event.
    line->setProperty(announcementProperty, words);
    if (!line->isVisible() || (words.isEmpty() && line->text().isEmpty()))
        return;
    // A screen reader reads a notification as it comes on screen.
    QAccessibleEvent shown(line, QAccessible::ObjectShow);
    telling = true;
    QAccessible::updateAccessibility(&shown);
    telling = false;
}

void installAccessibility()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(programRoles);
    qApp->installEventFilter(new ContextMenuKeys(qApp));
    qApp->installEventFilter(new ReaderFocus(qApp));
    qApp->installEventFilter(new KeyboardMenus(qApp));
    QAccessible::installUpdateHandler(passToReader);
}

} // namespace tarvela
