/*
 * Supplies table views with two flat, read-only models: one of plain records, the other of
 * compared rows. Both take their data whole through a setter that resets the model, and answer the
 * views role by role for text, colours, alignment and headings. RecordTableModel also keeps a list
 * of rows whose quantity is replaced by a word. CompareModel keeps all rows plus a list of the
 * positions on show, so its filter can change without new data. Both share the helpers for bold
 * headings and number alignment.
 */
#include "usage/UsageModels.h"

#include "core/Colours.h"
#include "core/ColumnKind.h"

#include <QFont>

using namespace Qt::StringLiterals;

namespace tarvela {

const QColor idBackground(255, 255, 204);

QVariant boldTitle()
{
    QFont bold;
    bold.setBold(true);
    return bold;
}

// Stored as an int, the form in which a QVariant carries alignment flags to the views.
QVariant numberAlignment()
{
    return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
}

// ---------------------------------------------------------------- RecordTableModel

void RecordTableModel::setRecords(QList<TData> records, QList<int> overflowed)
{
    beginResetModel();
    m_records = std::move(records);
    m_overflowed = std::move(overflowed);
    endResetModel();
}

QString RecordTableModel::overflowText()
{
    return u"переполнение"_s;
}

// A valid parent means a cell, and cells of a flat table have no children, hence 0.
int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const TData& d = m_records[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return QString::number(d.ID);
        case 1:
            return d.Class;
        case 2:
            return d.Name;
        case 3:
            // The word takes the number's place only in the marked rows: with overflowed = {2},
            // the third row shows it and the others show their quantity.
            return m_overflowed.contains(index.row()) ? overflowText() : QString::number(d.Quantity);
        default:
            return {};
        }
    case Qt::BackgroundRole:
        return index.column() == 0 ? QVariant(idBackground) : QVariant();
    case Qt::ForegroundRole:
        // The background is a fixed pale colour, so the text colour is derived from it rather than
        // left to the palette, which could be light on light in a dark theme.
        return index.column() == 0 ? QVariant(textOn(idBackground)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == 3 ? numberAlignment() : QVariant();
    default:
        return {};
    }
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The bounds check also protects the titles array below; a new column needs the 4 changed
    // here, in columnCount and in the cases of data().
    if (orientation != Qt::Horizontal || section < 0 || section >= 4)
        return {};
    if (role == Qt::DisplayRole) {
        static const QString titles[] = {u"ID"_s, u"Класс"_s, u"Название"_s, u"Кол-во"_s};
        return titles[section];
    }
    if (role == ColumnKindRole)
        return declareColumnKind(section == 0 || section == 3 ? ColumnKind::Number : ColumnKind::Text);
    return role == Qt::FontRole ? boldTitle() : QVariant();
}

// ---------------------------------------------------------------- CompareModel

void CompareModel::setRows(QList<CompareRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    rebuildShown();
    endResetModel();
}

void CompareModel::setOnlyDifferences(bool only)
{
    // Returning early avoids a pointless reset, which would cost the views their selection.
    if (only == m_onlyDifferences)
        return;
    beginResetModel();
    m_onlyDifferences = only;
    rebuildShown();
    endResetModel();
}

// Keeps the order of m_rows. For the changes Equal, Added, Equal, Changed, the filter gives {1,
// 3}; without it the list is {0, 1, 2, 3}.
void CompareModel::rebuildShown()
{
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (!m_onlyDifferences || m_rows[i].change != Change::Equal)
            m_shown.append(i);
}

// Equal gives an invalid QColor, which data() tests for in order to leave such rows in the view's
// normal colours.
QColor CompareModel::changeColour(Change change)
{
    switch (change) {
    case Change::Added:
        return QColor(210, 245, 210);
    case Change::Removed:
        return QColor(250, 215, 215);
    case Change::Changed:
        return QColor(250, 240, 190);
    case Change::Equal:
        break;
    }
    return {};
}

int CompareModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int CompareModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CompareModel::data(const QModelIndex& index, int role) const
{
    // The bound is the number of rows on show, not of all rows, since index.row() counts in the
    // filtered list.
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const CompareRow& row = shownRow(index.row());
    // An absent quantity gives an empty cell, which keeps it distinct from a quantity of 0.
    const auto quantity = [](const std::optional<qint64>& q) { return q ? QString::number(*q) : QString(); };
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case IdColumn:
            return QString::number(row.id);
        case ClassColumn:
            return row.className;
        case NameColumn:
            return row.name;
        case FirstColumn:
            return quantity(row.first);
        case SecondColumn:
            return quantity(row.second);
        case DifferenceColumn: {
            // Only a gain needs its sign added, as QString::number writes the minus itself: 2 then
            // 5 gives "+3", 5 then absent gives "-5", and equal quantities give "0".
            const qint64 d = row.difference();
            return d > 0 ? u"+"_s + QString::number(d) : QString::number(d);
        }
        case ChangeColumn:
            return changeText(row.change);
        default:
            return {};
        }
    case Qt::BackgroundRole: {
        const QColor colour = changeColour(row.change);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case Qt::ForegroundRole: {
        // The light colours of the changes keep dark text whatever the palette.
        const QColor colour = changeColour(row.change);
        return colour.isValid() ? QVariant(textOn(colour)) : QVariant();
    }
    case Qt::TextAlignmentRole:
        // The range test relies on the first, second and difference columns being consecutive;
        // headerData uses the same range for the column kind.
        return index.column() >= FirstColumn && index.column() <= DifferenceColumn ? numberAlignment()
                                                                                   : QVariant();
    default:
        return {};
    }
}

QVariant CompareModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole) {
        // The titles are picked by section number, so their order has to follow the column
        // constants, and there must be ColumnCount of them.
        static const QString titles[] = {u"ID"_s,        u"Класс"_s,   u"Название"_s, u"В первом"_s,
                                         u"Во втором"_s, u"Разница"_s, u"Изменение"_s};
        return titles[section];
    }
    if (role == ColumnKindRole) {
        const bool number = section == IdColumn || (section >= FirstColumn && section <= DifferenceColumn);
        return declareColumnKind(number ? ColumnKind::Number : ColumnKind::Text);
    }
    return role == Qt::FontRole ? boldTitle() : QVariant();
}

} // namespace tarvela
