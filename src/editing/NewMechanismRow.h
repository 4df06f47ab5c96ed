#pragma once

#include <QStyledItemDelegate>

#include <optional>

namespace tarvela {

class CatalogueEditor;
class MechanismList;
class TMainDM;

// The editor of a new row's class in the mechanism grid: a drop-down of the
// five class words, no free text, as wide as its longest word even where the
// column is narrower. Its list opens with the editor (F2, typing, Alt+Down);
// Enter, a click on a word, or leaving the cell takes the word.
class ClassWordDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

// The editor of a new row's identifier: a whole number within 32 bits (an
// empty or unfinished one is not taken; Escape brings the value back).
class IdentifierDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

// The administrator's new row in the mechanism grid (Insert, or the down
// arrow on the last row): it starts with the next free identifier proposed,
// and its identifier and class take input, the class from the drop-down;
// they wait in the row, which is posted when the name is entered or the row
// is left. A row the server refuses is told in Russian and stays in insert
// mode with what was typed.
void installNewMechanismRow(TMainDM& dm, MechanismList& list, const CatalogueEditor& editor);

// The refusal of a new or changed mechanism by a rule of the catalogue (a
// unique ID, one of the five class words), in the user's words; none for any
// other error.
std::optional<QString> mechanismRefusal(const QString& serverMessage);

} // namespace tarvela
