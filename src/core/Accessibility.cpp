#include "core/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>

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

QAccessibleInterface* programRoles(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* box = qobject_cast<QComboBox*>(widget); box && !box->isEditable())
        return new ComboBoxAccessible(box);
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

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QAccessible::installFactory(programRoles);
    qApp->installEventFilter(new ContextMenuKeys(qApp));
}

} // namespace tarvela
