#pragma once

#include <QListWidget>

namespace tarvela {

// The check list of the mechanism classes, three to a row on screen.
// - The arrow keys go through the classes in their order, as the rows are
//   read (Down and Right to the next class, Up and Left to the one before),
//   not to the item above or below on screen, which would skip the rest of a row.
// - A screen reader gets each class as a row of the list holding a check box,
//   ticked or not, since it reads no state of an item of a list that is not
//   ticked, nor a change of it, and counts only the list's items.
class ClassCheckList : public QListWidget
{
public:
    explicit ClassCheckList(QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Tells a screen reader that the check box of the row has the focus, or a new state.
    void tell(int row, bool checkedChanged);
};

} // namespace tarvela
