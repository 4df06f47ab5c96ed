/*
 * Presents the plan, the computed requirement and the sources of a requirement line as three
 * read-only tables. Each model keeps its own lists, replaced as a whole inside a model reset, and
 * answers the view from them by row, column and role. The requirement and source models also hold
 * the plan, because their columns or cells refer to plan lines by position. Small shared helpers
 * give the header titles and the colours of the identifier column.
 */
#include "requirement/RequirementModels.h"

#include "core/Colours.h"
#include "core/ColumnKind.h"
#include "usage/UsageModels.h"

#include <QFont>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// What the identifier column of a row looks like: its colour, with dark text.
QVariant idColumnRole(int column, int role)
{
    // Relies on the identifier being column 0 in the models that call this. The empty QVariant
    // leaves the look of other columns to the view.
    if (column != 0)
        return {};
    if (role == Qt::BackgroundRole)
        return idBackground;
    if (role == Qt::ForegroundRole)
        return textOn(idBackground);
    return {};
}

// Serves the headers of all three models; roles other than text and font get an empty answer.
QVariant titleRole(const QString& title, int role)
{
    if (role == Qt::DisplayRole)
        return title;
    return role == Qt::FontRole ? boldTitle() : QVariant();
}

} // namespace

// Gives "101 «Осциллограф» × 5", or "101 × 5" for a mechanism without a name.
QString planLineText(const PlanLine& line)
{
    const QString mechanism =
        line.name.isEmpty() ? QString::number(line.id) : u"%1 «%2»"_s.arg(line.id).arg(line.name);
    return u"%1 × %2"_s.arg(mechanism).arg(line.quantity);
}

// ---------------------------------------------------------------- PlanModel

void PlanModel::setLines(QList<PlanLine> lines)
{
    // The list may change only between these two calls, so that attached views drop their old
    // indexes and read the table afresh.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int PlanModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gives 0; the same holds for the other counts
    // below.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int PlanModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlanModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const PlanLine& line = m_lines[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case IdColumn:
            return QString::number(line.id);
        case ClassColumn:
            return line.className;
        case NameColumn:
            return line.name;
        case QuantityColumn:
            return QString::number(line.quantity);
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == QuantityColumn ? numberAlignment() : QVariant();
    return idColumnRole(index.column(), role);
}

QVariant PlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == ColumnKindRole)
        return declareColumnKind(section == IdColumn || section == QuantityColumn ? ColumnKind::Number
                                                                                  : ColumnKind::Text);
    // Indexed by section, so the titles must stay in the order of the column constants.
    static const QString titles[] = {u"ID"_s, u"Класс"_s, u"Название"_s, u"Кол-во"_s};
    return titleRole(titles[section], role);
}

// ---------------------------------------------------------------- RequirementModel

void RequirementModel::setRequirement(QList<RequirementRow> rows, QList<PlanLine> plan)
{
    // Rows and plan change within one reset because the plan sets the number of columns and the
    // rows fill them; a view must not see one without the other.
    beginResetModel();
    m_rows = std::move(rows);
    m_plan = std::move(plan);
    endResetModel();
}

int RequirementModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RequirementModel::columnCount(const QModelIndex& parent) const
{
    // One column per plan line follows the fixed ones, so a plan of three lines adds three columns
    // and an empty plan none.
    return parent.isValid() ? 0 : FirstShareColumn + int(m_plan.size());
}

QVariant RequirementModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RequirementRow& row = m_rows[index.row()];
    const bool classTotal = row.kind == RequirementRow::Kind::ClassTotal;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case IdColumn:
            // A class total carries the identifier 0, which belongs to no mechanism and is
            // therefore left blank.
            return classTotal ? QString() : QString::number(row.id);
        case ClassColumn:
            return row.className;
        case NameColumn:
            return row.name;
        case TotalColumn:
            return QString::number(row.total);
        default: {
            // Turns the column into a position in the plan: FirstShareColumn + 2 shows the share
            // of the third line. A row with fewer shares than that gives an empty cell.
            const qsizetype line = column - FirstShareColumn;
            if (line < 0 || line >= row.shares.size())
                return {};
            // A line that brings none of it leaves its cell empty.
            return row.shares[line] == 0 ? QString() : QString::number(row.shares[line]);
        }
        }
    case Qt::FontRole:
        return classTotal ? boldTitle() : QVariant();
    case Qt::TextAlignmentRole:
        // The share columns stand to the right of the total, so this one comparison aligns all the
        // quantities.
        return column >= TotalColumn ? numberAlignment() : QVariant();
    default:
        return idColumnRole(column, role);
    }
}

QVariant RequirementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == ColumnKindRole)
        return declareColumnKind(section == ClassColumn || section == NameColumn ? ColumnKind::Text
                                                                                 : ColumnKind::Number);
    static const QString titles[] = {u"ID"_s, u"Класс"_s, u"Название"_s, u"Всего"_s};
    // Must come before the plan is indexed: for a fixed column the subtraction below would give a
    // negative position.
    if (section < FirstShareColumn)
        return titleRole(titles[section], role);
    const PlanLine& line = m_plan[section - FirstShareColumn];
    if (role == Qt::ToolTipRole)
        return planLineText(line);
    // The header stays short, as in "101 × 5", while the tooltip adds the mechanism's name.
    return titleRole(u"%1 × %2"_s.arg(line.id).arg(line.quantity), role);
}

// ---------------------------------------------------------------- SourceModel

void SourceModel::setSources(QList<RequirementSource> sources, QList<PlanLine> plan)
{
    beginResetModel();
    m_sources = std::move(sources);
    m_plan = std::move(plan);
    endResetModel();
}

int SourceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sources.size());
}

int SourceModel::columnCount(const QModelIndex& parent) const
{
    // The same 3 bounds the sections in headerData, and both must match the number of titles
    // there.
    return parent.isValid() ? 0 : 3;
}

QVariant SourceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_sources.size())
        return {};
    const RequirementSource& source = m_sources[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            // planLine counts from 0. For a position outside the plan, value() gives a default
            // PlanLine, shown as "0 × 1", instead of reading past the end.
            return planLineText(m_plan.value(source.planLine));
        case 1:
            return pathText(source);
        case 2:
            return QString::number(source.quantity);
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() == 2 ? numberAlignment() : QVariant();
    return {};
}

QVariant SourceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 3)
        return {};
    if (role == ColumnKindRole)
        return declareColumnKind(section == 2 ? ColumnKind::Number : ColumnKind::Text);
    static const QString titles[] = {u"Строка плана"_s, u"Путь"_s, u"Кол-во"_s};
    return titleRole(titles[section], role);
}

} // namespace tarvela
