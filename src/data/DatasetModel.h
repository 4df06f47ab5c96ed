#pragma once

#include "data/DataSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>

#include <exception>

namespace tarvela {

// One column of a grid over a dataset.
struct GridColumn
{
    QString fieldName;
    QString title;
    int width = 64;
    bool readOnly = true;
    QColor background; // invalid: the view's own
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // A read-only column that takes input in a new row all the same; the value
    // waits in the row for its post (leaving the row, or a cell that posts).
    bool newRowInput = false;
};

// A table model over a data source's dataset. Rows come from the dataset's row
// buffer and are fetched from the server only as the view asks for them
// (canFetchMore/fetchMore, 1000 rows at a time). Edits go through the dataset:
// edit, set the field, post. Errors are not shown here: they are reported by
// errorRaised for the widget that owns the view.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    DatasetModel(DataSource* source, QList<GridColumn> columns, QObject* parent = nullptr);

    const QList<GridColumn>& columns() const { return m_columns; }
    // Null when the source or its dataset is gone.
    Dataset* dataset() const { return m_source ? m_source->dataset() : nullptr; }
    // Whether the grid may change data at all (cells, new rows, deletion).
    void setEditingAllowed(bool allowed);
    bool editingAllowed() const { return m_editingAllowed; }
    // GridColumn::newRowInput of a column.
    void setNewRowInput(int column, bool input);

    // True while the dataset's rows come or go (a reset, rows fetched, a new
    // row started or dropped): a view's current index then moves with the rows,
    // not because the user moved it.
    bool isChangingRows() const { return m_changingRows > 0; }

    // The row indicator of the current row: browse, edit or insert.
    static QString indicator(DatasetState state);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

Q_SIGNALS:
    // The error, for the program's error display (which tells a lost
    // connection with its offer to connect again).
    void errorRaised(std::exception_ptr error);
    // After errorRaised, when the field refused the text itself (a character
    // the database's code page lacks): it never reached the row, which stays
    // as it was. The text typed, for the view to give back to the user.
    void valueRefused(const QModelIndex& index, const QString& text);

private:
    void attach();
    // endResetModel(), with the fetches asked while its signal is delivered put off.
    void announceResetEnd();
    Field* fieldOf(int column) const;
    bool isNewRowInput(const QModelIndex& index) const;

    QPointer<DataSource> m_source;
    QList<GridColumn> m_columns;
    // By column: the text colour on a column of its own colour, worked out once
    // rather than for each cell at each paint.
    QList<QVariant> m_foregrounds;
    bool m_editingAllowed = true;
    int m_indicatorRow = -1;
    int m_changingRows = 0;
    // While the end of a reset is announced, and whether a fetch asked then waits.
    bool m_announcingReset = false;
    bool m_fetchWaiting = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tarvela
