/*
 * Turns a history filter into a journal query and presents the result as a flat, read-only table.
 * load() fetches the rows, looks up the mechanism names they need and words each change once, so
 * that painting a cell needs no database access. The rows and their wordings are two parallel
 * lists, replaced or cleared together within one model reset.
 */
#include "history/HistoryModel.h"

using namespace Qt::StringLiterals;

namespace tarvela {

QList<JournalRow> readHistory(Connection& connection, const HistoryFilter& filter)
{
    // A condition that is true for each row lets every filter below be appended with "and",
    // whichever of them are set.
    QByteArray where = "where 1 = 1";
    QVariantList parameters;
    if (filter.mechanism) {
        // Each side from its own index.
        where += " and (j.MECHANISM_ID = ? or j.CONSTITUENT_ID = ?)";
        // Parameters are matched to the question marks by position: the identifier goes in twice,
        // and before the dates.
        parameters << *filter.mechanism << *filter.mechanism;
    }
    if (filter.from) {
        where += " and j.CHANGED_AT >= cast(? as timestamp)";
        parameters << filter.from->toString(u"yyyy-MM-dd"_s);
    }
    if (filter.to) {
        where += " and j.CHANGED_AT < cast(? as timestamp)";
        // The last day is included by comparing with the start of the next one: for 31.03.2026 the
        // bound is "< 2026-04-01", which still takes a change made at 23:59:59.9 on the 31st. A
        // period whose start lies after its end selects nothing.
        parameters << filter.to->addDays(1).toString(u"yyyy-MM-dd"_s);
    }
    return readJournal(connection, where + " order by j.CHANGE_NO desc", parameters);
}

void HistoryModel::load(Connection& connection, const HistoryFilter& filter)
{
    // All that can throw is done before the reset begins, so a failed read leaves the old rows in
    // place and the model consistent.
    QList<JournalRow> rows = readHistory(connection, filter);
    MechanismNames names;
    names.load(connection, rows);
    QStringList what;
    what.reserve(rows.size());
    for (const JournalRow& r : std::as_const(rows))
        what.append(describeChange(r, names));
    beginResetModel();
    m_rows = std::move(rows);
    m_what = std::move(what);
    endResetModel();
}

void HistoryModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_what.clear();
    endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    const JournalRow& r = m_rows[index.row()];
    switch (index.column()) {
    case WhenColumn:
        return journalTime(r.at);
    case AccountColumn:
        return r.account;
    case UserColumn:
        return r.dbUser;
    case HostColumn:
        return r.host;
    case WhatColumn:
        return m_what[index.row()];
    default:
        return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles stand in the order of the Column enum; a column added there needs its title at
    // the same position here.
    static const char16_t* const titles[] = {u"Когда", u"Учётная запись", u"Пользователь БД", u"Компьютер",
                                             u"Что изменено"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(titles[section]) : QVariant();
}

} // namespace tarvela
