#include "browser/ClassCheckList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

namespace tarvela {

namespace {

// What a row of the check list and its check box share of their state.
QAccessible::State rowState(const ClassCheckList* list, int row)
{
    QAccessible::State state;
    if (!list || row >= list->count()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.selected = list->item(row)->isSelected();
    state.invisible = !list->isVisible();
    state.disabled = !list->isEnabled();
    return state;
}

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
    QAccessibleInterface* parent() const override;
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
        QAccessible::State state = rowState(m_list, m_row);
        if (state.invalid)
            return state;
        state.focusable = true;
        state.checkable = true;
        state.checked = item()->checkState() == Qt::Checked;
        state.focused = m_list->hasFocus() && m_list->currentRow() == m_row;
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

// A row of the check list: a list item that holds the class's check box. A
// screen reader counts the items of a list ("Список с 5 элементами"), and
// reads the state of a check box, and its changes, where it reads none of an item.
class ClassRowAccessible : public QAccessibleInterface
{
public:
    ClassRowAccessible(ClassCheckList* list, int row) : m_list(list), m_row(row) {}

    bool isValid() const override { return m_list && m_row < m_list->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* box = child(0);
        return box && box->rect().contains(x, y) ? box : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return isValid() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child == this->child(0) ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_list->item(m_row)->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        QAccessibleInterface* box = child(0);
        return box ? box->rect() : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override { return rowState(m_list, m_row); }

private:
    QPointer<ClassCheckList> m_list;
    int m_row;
};

// The check list: a list of one row for each class, each holding its check box, made when first asked for.
class ClassListAccessible : public QAccessibleWidget
{
public:
    explicit ClassListAccessible(ClassCheckList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~ClassListAccessible() override
    {
        for (const QList<QAccessible::Id>* made : {&m_boxes, &m_rows})
            for (QAccessible::Id id : *made)
                if (id)
                    QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return list()->count(); }
    QAccessibleInterface* child(int index) const override { return made<ClassRowAccessible>(m_rows, index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessible::Id id =
            child ? QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)) : 0;
        return id ? int(m_rows.indexOf(id)) : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return list()->hasFocus() ? box(list()->currentRow()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QListWidgetItem* item = list()->itemAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return item ? child(list()->row(item)) : nullptr;
    }
    // The check box of a row.
    QAccessibleInterface* box(int row) const { return made<ClassItemAccessible>(m_boxes, row); }

private:
    ClassCheckList* list() const { return static_cast<ClassCheckList*>(widget()); }
    template <typename Face> QAccessibleInterface* made(QList<QAccessible::Id>& ids, int row) const
    {
        if (row < 0 || row >= list()->count())
            return nullptr;
        if (row >= ids.size())
            ids.resize(row + 1);
        if (!ids[row])
            ids[row] = QAccessible::registerAccessibleInterface(new Face(list(), row));
        return QAccessible::accessibleInterface(ids[row]);
    }

    mutable QList<QAccessible::Id> m_rows;
    mutable QList<QAccessible::Id> m_boxes;
};

ClassListAccessible* listFace(ClassCheckList* list)
{
    return list ? dynamic_cast<ClassListAccessible*>(QAccessible::queryAccessibleInterface(list)) : nullptr;
}

QAccessibleInterface* ClassItemAccessible::parent() const
{
    ClassListAccessible* face = listFace(m_list);
    return face ? face->child(m_row) : nullptr;
}

QAccessibleInterface* ClassRowAccessible::child(int index) const
{
    ClassListAccessible* face = index == 0 ? listFace(m_list) : nullptr;
    return face ? face->box(m_row) : nullptr;
}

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
        if (item == currentItem())
            tell(row(item), true);
    });
}

// Where the user is: the current class, told as focused when the list gets
// the focus (after the list's own focus event) and when another class is reached.
void ClassCheckList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListWidget::currentChanged(current, previous);
    tell(current.row(), false);
}

void ClassCheckList::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    QMetaObject::invokeMethod(
        this, [this] { tell(currentRow(), false); }, Qt::QueuedConnection);
}

void ClassCheckList::tell(int row, bool checkedChanged)
{
    if (!QAccessible::isActive() || !hasFocus() || row < 0 || row >= count())
        return;
    ClassListAccessible* face = listFace(this);
    QAccessibleInterface* box = face ? face->box(row) : nullptr;
    if (!box)
        return;
    if (checkedChanged) {
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent event(box, checked);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleEvent event(box, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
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
