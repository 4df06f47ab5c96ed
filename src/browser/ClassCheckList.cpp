#include "browser/ClassCheckList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

namespace tarvela {

namespace {

// A class of the check list as a screen reader gets it: a check box with the
// class's caption, ticked or not, which Space or the toggle action turns.
class ClassItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ClassItemAccessible(ClassCheckList* list, int row) : m_list(list), m_row(row) {}

    bool isValid() const override { return m_list && m_row < m_list->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? item()->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect shown = m_list->visualItemRect(item());
        return {m_list->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        state.checkable = true;
        state.checked = item()->checkState() == Qt::Checked;
        state.focused = m_list->hasFocus() && m_list->currentRow() == m_row;
        state.selected = item()->isSelected();
        state.invisible = !m_list->isVisible();
        state.disabled = !m_list->isEnabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override
    {
        if (name == toggleAction() && isValid())
            item()->setCheckState(item()->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QListWidgetItem* item() const { return m_list->item(m_row); }

    QPointer<ClassCheckList> m_list;
    int m_row;
};

// The check list: a list with one check box for each class, made when first asked for.
class ClassListAccessible : public QAccessibleWidget
{
public:
    explicit ClassListAccessible(ClassCheckList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ClassListAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_items))
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= list()->count())
            return nullptr;
        if (index >= m_items.size())
            m_items.resize(index + 1);
        if (!m_items[index])
            m_items[index] = QAccessible::registerAccessibleInterface(new ClassItemAccessible(list(), index));
        return QAccessible::accessibleInterface(m_items[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessible::Id id =
            child ? QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)) : 0;
        return id ? int(m_items.indexOf(id)) : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return list()->hasFocus() ? child(list()->currentRow()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QListWidgetItem* item = list()->itemAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return item ? child(list()->row(item)) : nullptr;
    }

private:
    ClassCheckList* list() const { return static_cast<ClassCheckList*>(widget()); }

    mutable QList<QAccessible::Id> m_items;
};

QAccessibleInterface* classListRole(const QString&, QObject* object)
{
    auto* list = dynamic_cast<ClassCheckList*>(object);
    return list ? new ClassListAccessible(list) : nullptr;
}

} // namespace

ClassCheckList::ClassCheckList(QWidget* parent) : QListWidget(parent)
{
    static const bool installed = (QAccessible::installFactory(classListRole), true);
    Q_UNUSED(installed);
    // A list made while a screen reader listens has had an interface made for it by
    // Qt's own factory already, as the list widget's model was set: it is made anew.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this);
    if (made && !dynamic_cast<ClassListAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // Space on the current class: its new state.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent event(this, checked);
        if (item == currentItem())
            tell(event, row(item));
    });
}

// Where the user is: the current class, told as focused when the list gets
// the focus (after the list's own focus event) and when another class is reached.
void ClassCheckList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListWidget::currentChanged(current, previous);
    QAccessibleEvent event(this, QAccessible::Focus);
    tell(event, current.row());
}

void ClassCheckList::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    QMetaObject::invokeMethod(
        this,
        [this] {
            QAccessibleEvent focus(this, QAccessible::Focus);
            tell(focus, currentRow());
        },
        Qt::QueuedConnection);
}

void ClassCheckList::tell(QAccessibleEvent& event, int row)
{
    if (!QAccessible::isActive() || !hasFocus() || row < 0 || row >= count())
        return;
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

QModelIndex ClassCheckList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    int step = 0;
    if (action == MoveDown || action == MoveRight)
        step = 1;
    else if (action == MoveUp || action == MoveLeft)
        step = -1;
    else
        return QListWidget::moveCursor(action, modifiers);
    const int row = currentRow() + step;
    return row >= 0 && row < count() ? model()->index(row, 0, rootIndex()) : currentIndex();
}

} // namespace tarvela
