#pragma once

#include "history/Journal.h"

#include <QAbstractTableModel>
#include <QDate>

#include <optional>

namespace tarvela {

// Which changes the history shows: those of one mechanism (its own row, its
// composition rows and the rows where it is a constituent) or of the whole
// catalogue, within a period of days (from and to included) or all of them.
struct HistoryFilter
{
    std::optional<qint32> mechanism; // none: the whole catalogue
    std::optional<QDate> from;
    std::optional<QDate> to;
};

// The journal rows the filter selects, newest first, as committed up to now.
QList<JournalRow> readHistory(Connection& connection, const HistoryFilter& filter);

// The history as a table: when, the account, the server's user, the
// computer, and what changed.
class HistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        WhenColumn,
        AccountColumn,
        UserColumn,
        HostColumn,
        WhatColumn,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Reads the history anew (the names of the mechanisms with it).
    void load(Connection& connection, const HistoryFilter& filter);
    void clear();
    const QList<JournalRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<JournalRow> m_rows;
    QStringList m_what;
};

} // namespace tarvela
