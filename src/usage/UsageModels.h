#pragma once

#include "browser/StructureTree.h"
#include "usage/Compare.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>

namespace tarvela {

// The look of the tables of the program's windows, for their models: the
// identifier column's colour, bold titles, numbers aligned right.
extern const QColor idBackground;
QVariant boldTitle();
QVariant numberAlignment();

// Records as a table: ID, class, name and quantity (the totals of the
// where-used window). A quantity that could not be worked out because it is
// beyond the range shows "переполнение".
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // overflowed: the rows whose quantity is beyond the range.
    void setRecords(QList<TData> records, QList<int> overflowed = {});
    static QString overflowText();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<TData> m_records;
    QList<int> m_overflowed;
};

// The compare of two compositions as a table: ID, class, name, the quantity in
// the first and in the second, the difference and the change; rows that are
// not equal are coloured as well. With only differences on, equal rows are
// left out of the table (the summary still counts them).
class CompareModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        IdColumn,
        ClassColumn,
        NameColumn,
        FirstColumn,
        SecondColumn,
        DifferenceColumn,
        ChangeColumn,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<CompareRow> rows);
    const QList<CompareRow>& allRows() const { return m_rows; }
    void setOnlyDifferences(bool only);
    bool onlyDifferences() const { return m_onlyDifferences; }
    // The row shown at a position of the table.
    const CompareRow& shownRow(int row) const { return m_rows[m_shown[row]]; }

    static QColor changeColour(Change change);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rebuildShown();

    QList<CompareRow> m_rows;
    QList<qsizetype> m_shown;
    bool m_onlyDifferences = false;
};

} // namespace tarvela
