#pragma once

#include "core/ColumnKind.h"
#include "export/ExportData.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>

#include <memory>

class QAbstractItemModel;
class QAbstractItemView;

namespace tarvela {

class Dataset;
class DatasetModel;
class Field;
class StructureTreeModel;

// Which rows of a view: all of them, or what is selected (a grid's selected
// rows or else its current row; a tree's selected node with its subtree, or
// else the whole tree).
enum class ViewScope
{
    All,
    Selection
};

// Reads what a view shows through the model it shows: a grid over a dataset
// through the grid's own column definitions (all rows of the dataset, the
// ones not fetched yet included), the structure tree through its records, and
// any other table or tree model through its display texts and header titles.
// Each model declares which of its columns hold numbers (ColumnKindRole in
// core/ColumnKind.h): the readers take it from there for every view.
std::unique_ptr<RowReader> readView(const QAbstractItemView& view, ViewScope scope);

// The rows of a grid over a dataset, read from the dataset's row buffers
// through the columns of the grid: text without its padding, numbers as
// numbers. Reading all rows fetches those not fetched yet, and the grid shows
// them too. A dataset closed, re-queried or changed while it is read stops the
// reading with an error.
class DatasetRows : public RowReader
{
public:
    // rows: the rows to read, in order; all rows of the dataset when all is set.
    DatasetRows(const DatasetModel& model, QList<int> rows, bool all);
    ~DatasetRows() override;

    const QList<ExportColumn>& columns() const override { return m_columns; }
    qint64 total() const override;
    bool next(ExportRow& row) override;

private:
    Dataset* checkedDataset() const;

    QPointer<Dataset> m_dataset;
    QList<Field*> m_fields;
    QList<ExportColumn> m_columns;
    QList<int> m_rows;
    bool m_all;
    qint64 m_next = 0;
    bool m_changed = false;
    QObject m_watch;
};

// The nodes of the structure tree, from a node (or from the top) down, in
// pre-order: a level column, then the fields that the captions show (the
// name indented), and each node's caption.
class StructureTreeRows : public RowReader
{
public:
    StructureTreeRows(const StructureTreeModel& model, const QModelIndex& start);

    const QList<ExportColumn>& columns() const override { return m_columns; }
    bool isTree() const override { return true; }
    qint64 total() const override { return m_total; }
    bool next(ExportRow& row) override;

private:
    const StructureTreeModel& m_model;
    QList<ExportColumn> m_columns;
    qint64 m_total = 0;
    // Nodes still to read with their levels, the next on top.
    std::vector<std::pair<int, int>> m_stack;
};

// Any other model: the view's visible columns in their visual order, titled
// as the header shows them, values as the model displays them; a tree is read
// in pre-order with a level column. Which columns hold numbers the model
// declares (ColumnKindRole, core/ColumnKind.h): a new view's model declares
// its numeric columns there and every export of it follows.
class ItemModelRows : public RowReader
{
public:
    ItemModelRows(const QAbstractItemView& view, ViewScope scope);

    const QList<ExportColumn>& columns() const override { return m_columns; }
    bool isTree() const override { return m_tree; }
    qint64 total() const override;
    bool next(ExportRow& row) override;

private:
    QList<QModelIndex> childrenOf(const QModelIndex& parent) const;

    QPointer<QAbstractItemModel> m_model;
    QList<int> m_sections; // model columns in the order shown
    QList<ExportColumn> m_columns;
    QList<std::optional<ColumnKind>> m_kinds; // of m_sections, as the model declares them
    bool m_tree = false;
    bool m_all = false;
    QList<QPersistentModelIndex> m_rows; // tables: the rows to read
    qint64 m_next = 0;
    struct Pending
    {
        QPersistentModelIndex index;
        int level;
    };
    std::vector<Pending> m_stack; // trees: nodes still to read, the next on top
};

} // namespace tarvela
