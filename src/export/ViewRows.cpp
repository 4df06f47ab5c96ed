/*
 * Reads the rows behind a view one at a time through a common interface, for export and printing.
 * readView picks the reader by the view's model: one takes typed values from a dataset's row
 * buffers, one walks a structure tree, and one takes display values from any other item model.
 * Each constructor fixes the columns and the starting rows; next() then fills the caller's row
 * until it returns false, with values in the order of those columns. Trees are walked with an
 * explicit stack, a parent before its children. Readers that find their rows gone or changed
 * midway throw, so a partial result does not pass for a full one.
 */
#include "export/ViewRows.h"

#include "browser/StructureTreeModel.h"
#include "core/Codec.h"
#include "core/ColumnKind.h"
#include "core/Error.h"
#include "data/DatasetModel.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

QString changedMessage()
{
    return u"Строки изменились во время выгрузки; выгрузка прервана"_s;
}

// Booleans are not in the list, so valueOf turns them into text.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A whole number written as text: "12", "-3", "+4".
std::optional<qint64> wholeNumber(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    // At most 18 digits, which always fit a qint64, so the conversion cannot overflow; a longer
    // run of digits stays text.
    static const QRegularExpression digits(u"^[+-]?[0-9]{1,18}$"_s);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// A model's display value in a column of a kind: numbers in a Number column
// (number types, and whole numbers written as text), text without the blanks
// around it in a Text column; a column that declares nothing keeps each
// value's own type.
ExportValue valueOf(const QVariant& value, std::optional<ColumnKind> kind)
{
    if (!value.isValid() || value.isNull())
        return {};
    // A column without a declared kind passes this test too, since an empty optional differs from
    // Text. So the number 12 stays a number there, while the string "12" stays text, because only
    // a Number column tries wholeNumber below.
    if (kind != ColumnKind::Text && isNumber(value)) {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return value.toDouble();
        return value.toLongLong();
    }
    if (kind == ColumnKind::Number)
        if (const std::optional<qint64> number = wholeNumber(value))
            return *number;
    QString text = value.toString().trimmed();
    // Text of blanks alone becomes an empty value, the same as a null.
    if (text.isEmpty())
        return {};
    return text;
}

// Null for a view that is neither a table nor a tree; the caller then takes the columns in the
// model's own order.
const QHeaderView* headerOf(const QAbstractItemView& view)
{
    if (const auto* table = qobject_cast<const QTableView*>(&view))
        return table->horizontalHeader();
    if (const auto* tree = qobject_cast<const QTreeView*>(&view))
        return tree->header();
    return nullptr;
}

// The rows of a grid's selection, in order; the current row when none is selected.
QList<int> selectedRows(const QAbstractItemView& view)
{
    QList<int> rows;
    if (const QItemSelectionModel* selection = view.selectionModel()) {
        // The selection lists cells, not rows, in no useful order. Two cells in row 5 and one in
        // row 2 may give 5, 5, 2; sorting first puts the repeats side by side for unique, which
        // leaves 2, 5.
        for (const QModelIndex& index : selection->selectedIndexes())
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty() && view.currentIndex().isValid())
        rows.append(view.currentIndex().row());
    return rows;
}

} // namespace

// ---------------------------------------------------------------- DatasetRows

DatasetRows::DatasetRows(const DatasetModel& model, QList<int> rows, bool all)
    : m_dataset(model.dataset()), m_rows(std::move(rows)), m_all(all)
{
    const QList<GridColumn>& columns = model.columns();
    for (int c = 0; c < columns.size(); ++c) {
        // m_fields runs parallel to m_columns: a column whose field is not found keeps a null
        // entry, so that later values do not shift, and next() leaves its cells empty.
        m_fields.append(m_dataset ? m_dataset->findField(columns[c].fieldName) : nullptr);
        m_columns.append({columns[c].title, declaredColumnKind(model, c) == ColumnKind::Number, false});
    }
    if (!m_dataset)
        return;
    // Row numbers mean nothing once rows are inserted, removed or reset, so any of these signals
    // marks the reading as broken, and the next checkedDataset throws. m_watch is the context
    // object of the connections, which end with it.
    const auto changed = [this] { m_changed = true; };
    QObject::connect(m_dataset, &Dataset::aboutToReset, &m_watch, changed);
    QObject::connect(m_dataset, &Dataset::rowAboutToBeInserted, &m_watch, changed);
    QObject::connect(m_dataset, &Dataset::rowAboutToBeRemoved, &m_watch, changed);
}

DatasetRows::~DatasetRows() = default;

// Before the first row, a missing or closed dataset simply means no rows, and null is returned.
// After a row has been given out the same state is an error, because the output would otherwise
// end early and look complete. A change reported by the signals throws in either case.
Dataset* DatasetRows::checkedDataset() const
{
    if (m_changed || (m_next > 0 && (!m_dataset || !m_dataset->isActive())))
        throw Error(changedMessage());
    return m_dataset && m_dataset->isActive() ? m_dataset.data() : nullptr;
}

qint64 DatasetRows::total() const
{
    if (!m_all)
        return m_rows.size();
    if (!m_dataset || !m_dataset->isActive())
        return 0;
    // While rows are still to be fetched the count is unknown, which is told as -1.
    return m_dataset->allFetched() ? m_dataset->rowCount() : -1;
}

bool DatasetRows::next(ExportRow& out)
{
    Dataset* ds = checkedDataset();
    if (!ds)
        return false;
    int row = 0;
    if (m_all) {
        // Fetches a chunk only when the rows already held are used up, so a long dataset is loaded
        // as the reading goes on.
        if (m_next >= ds->rowCount() && !ds->allFetched()) {
            ds->fetchMore(RowStore::ChunkRows);
            ds = checkedDataset();
        }
        if (m_next >= ds->rowCount())
            return false;
        row = int(m_next);
    } else {
        if (m_next >= m_rows.size())
            return false;
        row = m_rows[m_next];
        // The row numbers were taken when the reader was made; one outside the dataset now means
        // that the rows have changed since.
        if (row < 0 || row >= ds->rowCount())
            throw Error(changedMessage());
    }
    ++m_next;

    const char* buffer = ds->rowBuffer(row);
    const MessageLayout& layout = ds->layout();
    out.level = 0;
    out.caption.clear();
    // The caller's row is reused and still holds the previous row's values, so each branch below
    // must assign its cell, the empty ones included.
    out.values.resize(m_fields.size());
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        ExportValue& value = out.values[i];
        const Field* field = m_fields[i];
        const int column = field ? field->column() : -1;
        if (!buffer || column < 0 || layout.isNull(buffer, column)) {
            value = std::monostate();
            continue;
        }
        const ColumnInfo& info = layout.column(column);
        if (MessageLayout::isInteger(info))
            value = layout.readInteger(buffer, column);
        else if (MessageLayout::isFloat(info))
            value = layout.readDouble(buffer, column);
        else if (const QByteArrayView text = cp1251::trimmed(layout.readBytes(buffer, column));
                 text.isEmpty())
            value = std::monostate();
        else
            value = cp1251::decode(text);
    }
    return true;
}

// ---------------------------------------------------------------- StructureTreeRows

StructureTreeRows::StructureTreeRows(const StructureTreeModel& model, const QModelIndex& start)
    : m_model(model)
{
    const CaptionFields& fields = model.captionFields();
    // The caption fields in force decide the columns. next() appends its values under the same
    // conditions in the same order; a column added here needs its value there.
    m_columns.append({u"Уровень"_s, true, false});
    if (fields.ID)
        m_columns.append({u"ID"_s, true, false});
    if (fields.Class)
        m_columns.append({u"Класс"_s, false, false});
    if (fields.Name)
        m_columns.append({u"Название"_s, false, true});
    if (fields.Quantity)
        m_columns.append({u"Кол-во"_s, true, false});

    const StructureTree& tree = model.tree();
    const int first = model.node(start);
    if (first >= 0) {
        m_stack.push_back({first, 0});
        // The size of the subtree, for the progress.
        std::vector<int> walk{first};
        // Counts the start node and all its descendants. The order does not matter here, so
        // children are pushed as they come.
        while (!walk.empty()) {
            const int node = walk.back();
            walk.pop_back();
            ++m_total;
            for (int i = 0; i < tree.childCount(node); ++i)
                walk.push_back(tree.child(node, i));
        }
    } else {
        // Pushed last to first, because the stack gives back the latest entry first: A, B, C go in
        // as C, B, A, and A is read first.
        for (int i = tree.topLevelCount() - 1; i >= 0; --i)
            m_stack.push_back({tree.topLevel(i), 0});
        m_total = tree.size();
    }
}

bool StructureTreeRows::next(ExportRow& row)
{
    if (m_stack.empty())
        return false;
    // A copy, not a reference: the entry is removed on the next line and the pushes below may move
    // the stack's storage.
    const auto [node, level] = m_stack.back();
    m_stack.pop_back();
    const StructureTree& tree = m_model.tree();
    // The children land above the siblings still waiting, so a whole subtree comes before the next
    // sibling. With B and A on the stack and A having a1 and a2, the rows come out as A, a1, a2,
    // B.
    for (int i = tree.childCount(node) - 1; i >= 0; --i)
        m_stack.push_back({tree.child(node, i), level + 1});

    const TData& data = tree.node(node).data;
    const CaptionFields& fields = m_model.captionFields();
    // Levels count from where the reading began: a start node deep in the tree is still level 0.
    row.level = level;
    row.caption = FormatNodeCaption(data, fields);
    row.values.clear();
    row.values.append(qint64(level));
    if (fields.ID)
        row.values.append(qint64(data.ID));
    // An empty string is given as an empty value, as the other readers do.
    if (fields.Class)
        row.values.append(data.Class.isEmpty() ? ExportValue() : ExportValue(data.Class));
    if (fields.Name)
        row.values.append(data.Name.isEmpty() ? ExportValue() : ExportValue(data.Name));
    if (fields.Quantity)
        row.values.append(qint64(data.Quantity));
    return true;
}

// ---------------------------------------------------------------- ItemModelRows

ItemModelRows::ItemModelRows(const QAbstractItemView& view, ViewScope scope)
    : m_model(view.model()), m_all(scope == ViewScope::All)
{
    if (!m_model)
        return;
    QAbstractItemModel& model = *m_model;
    const QHeaderView* header = headerOf(view);
    const int count = model.columnCount();
    // Goes by position on the screen, so columns the user has moved are read in the order seen,
    // and hidden ones are left out. m_sections keeps the model's own column numbers.
    for (int visual = 0; visual < count; ++visual) {
        const int section = header ? header->logicalIndex(visual) : visual;
        if (section < 0 || (header && header->isSectionHidden(section)))
            continue;
        m_sections.append(section);
    }
    const auto* treeView = qobject_cast<const QTreeView*>(&view);
    // A tree view counts as a tree only if one of its top rows has children; otherwise its rows
    // are read as a plain table, without the level column and captions.
    if (treeView) {
        for (int r = 0; r < model.rowCount() && !m_tree; ++r)
            m_tree = model.hasChildren(model.index(r, 0));
    }
    // This column has no section of its own, so m_columns is one longer than m_sections and
    // m_kinds in a tree; next() puts the level in front to match.
    if (m_tree)
        m_columns.append({u"Уровень"_s, true, false});
    for (int section : std::as_const(m_sections)) {
        // Numbers where the model declares numbers: never guessed from the values.
        const std::optional<ColumnKind> kind = declaredColumnKind(model, section);
        m_kinds.append(kind);
        const QString title = model.headerData(section, Qt::Horizontal).toString();
        m_columns.append({title, kind == ColumnKind::Number, m_tree && section == m_sections.first()});
    }

    if (m_tree) {
        // For a tree, the selection means the current row with its whole subtree, not each
        // selected row. Without a current row the whole tree is read.
        QModelIndex start = scope == ViewScope::Selection ? view.currentIndex() : QModelIndex();
        if (start.isValid()) {
            // Children hang under column 0 by the usual convention of item models, so the current
            // cell is replaced by the first cell of its row.
            m_stack.push_back({start.siblingAtColumn(0), 0});
        } else {
            const QList<QModelIndex> top = childrenOf({});
            for (qsizetype i = top.size() - 1; i >= 0; --i)
                m_stack.push_back({top[i], 0});
        }
    } else if (scope == ViewScope::Selection) {
        for (int r : selectedRows(view))
            m_rows.append(model.index(r, 0));
    }
}

// The children of a row, or the top rows for an invalid parent, as indexes in column 0. rowCount
// tells only of the rows already loaded, so a model that loads in parts is first made to load them
// all.
QList<QModelIndex> ItemModelRows::childrenOf(const QModelIndex& parent) const
{
    QAbstractItemModel& model = *m_model;
    while (model.canFetchMore(parent))
        model.fetchMore(parent);
    QList<QModelIndex> children;
    for (int r = 0; r < model.rowCount(parent); ++r)
        children.append(model.index(r, 0, parent));
    return children;
}

qint64 ItemModelRows::total() const
{
    // A tree's size is known only once it has been walked, so no total is promised.
    if (!m_model || m_tree)
        return -1;
    if (!m_all)
        return m_rows.size();
    return m_model->canFetchMore({}) ? -1 : m_model->rowCount();
}

bool ItemModelRows::next(ExportRow& row)
{
    if (!m_model)
        return false;
    QAbstractItemModel& model = *m_model;
    QModelIndex index;
    row.level = 0;
    if (m_tree) {
        if (m_stack.empty())
            return false;
        const Pending pending = m_stack.back();
        m_stack.pop_back();
        if (!pending.index.isValid())
            throw Error(changedMessage());
        index = pending.index;
        row.level = pending.level;
        // Children are loaded only when their parent is read, so branches open one by one during
        // the walk.
        const QList<QModelIndex> children = childrenOf(index);
        for (qsizetype i = children.size() - 1; i >= 0; --i)
            m_stack.push_back({children[i], pending.level + 1});
    } else if (m_all) {
        // As in DatasetRows, more rows are asked for only when the loaded ones are used up.
        if (m_next >= model.rowCount() && model.canFetchMore({}))
            model.fetchMore({});
        if (m_next >= model.rowCount())
            return false;
        index = model.index(int(m_next++), 0);
    } else {
        if (m_next >= m_rows.size())
            return false;
        index = m_rows[m_next++];
        // An index taken at the start that is no longer valid is treated as a change of the rows,
        // not as their end.
        if (!index.isValid())
            throw Error(changedMessage());
    }

    row.values.clear();
    QStringList shown;
    if (m_tree)
        row.values.append(qint64(row.level));
    // m_sections and m_kinds share one numbering. The caption takes the shown text rather than the
    // converted value: "007" in a Number column gives the value 7 but stands as "007" in the
    // caption.
    for (qsizetype c = 0; c < m_sections.size(); ++c) {
        const QVariant data = index.siblingAtColumn(m_sections[c]).data();
        row.values.append(valueOf(data, m_kinds[c]));
        // Only a tree's rows have captions.
        if (m_tree)
            if (const QString text = data.toString().trimmed(); !text.isEmpty())
                shown.append(text);
    }
    row.caption = shown.join(u' ');
    return true;
}

// ---------------------------------------------------------------- readView

std::unique_ptr<RowReader> readView(const QAbstractItemView& view, ViewScope scope)
{
    if (const auto* grid = qobject_cast<const DatasetModel*>(view.model())) {
        if (scope == ViewScope::All)
            return std::make_unique<DatasetRows>(*grid, QList<int>(), true);
        return std::make_unique<DatasetRows>(*grid, selectedRows(view), false);
    }
    if (const auto* tree = qobject_cast<const StructureTreeModel*>(view.model()))
        return std::make_unique<StructureTreeRows>(*tree, scope == ViewScope::Selection ? view.currentIndex()
                                                                                        : QModelIndex());
    return std::make_unique<ItemModelRows>(view, scope);
}

} // namespace tarvela
