/*
 * Presents the rows of a data source's dataset to Qt's views as a table. Row changes arrive as
 * before/after pairs of dataset signals, which attach() turns into the begin/end calls Qt
 * requires, and the views then read the cells back through data(). Edits run the other way:
 * setData() moves the dataset to the row, puts it in edit mode, sets the field and posts. Errors
 * caught on the way leave as signals, since Qt's view code is not built to have exceptions pass
 * through it.
 */
#include "data/DatasetModel.h"

#include "core/Colours.h"
#include "core/ColumnKind.h"
#include "core/Error.h"
#include "core/WaitCursor.h"

#include <QFont>
#include <QScopedValueRollback>

#include <utility>

#include <exception>

namespace tarvela {

namespace {

// Strips only trailing spaces: " ab  " gives " ab", and text of nothing but spaces gives an empty
// string.
QString trimmedRight(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

} // namespace

DatasetModel::DatasetModel(DataSource* source, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_columns(std::move(columns))
{
    // A column of its own colour keeps its text readable whatever the palette's text colour.
    for (const GridColumn& column : std::as_const(m_columns))
        m_foregrounds.append(column.background.isValid() ? QVariant(textOn(column.background)) : QVariant());
    // Serves both signals. When the source is destroyed, its QPointer is already null, so attach()
    // only drops the old connections and the model ends up with no rows.
    const auto reattach = [this] {
        beginResetModel();
        attach();
        announceResetEnd();
    };
    connect(m_source, &DataSource::datasetChanged, this, reattach);
    // The views may outlive the data module at program end: then they show nothing.
    connect(m_source, &QObject::destroyed, this, reattach);
    attach();
}

void DatasetModel::attach()
{
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // The old dataset's closing signal can no longer arrive to lower the count, so a leftover 1
    // would keep isChangingRows() true.
    m_changingRows = 0;
    Dataset* ds = dataset();
    if (!ds)
        return;
    // In each pair the count rises before the begin call and falls after the end call, so slots
    // run from inside either one already see isChangingRows() as true.
    m_connections << connect(ds, &Dataset::aboutToReset, this, [this] {
        ++m_changingRows;
        beginResetModel();
    });
    m_connections << connect(ds, &Dataset::resetDone, this, [this] {
        // Set before the end is announced: a listener may move the current row meanwhile, and the
        // currentRowChanged handler then needs the right old row.
        m_indicatorRow = dataset()->currentRow();
        announceResetEnd();
        --m_changingRows;
    });
    m_connections << connect(ds, &Dataset::rowsAboutToBeAppended, this, [this](int first, int last) {
        ++m_changingRows;
        beginInsertRows({}, first, last);
    });
    m_connections << connect(ds, &Dataset::rowsAppended, this, [this] {
        endInsertRows();
        --m_changingRows;
    });
    m_connections << connect(ds, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        ++m_changingRows;
        beginInsertRows({}, row, row);
    });
    m_connections << connect(ds, &Dataset::rowInserted, this, [this](int) {
        endInsertRows();
        --m_changingRows;
    });
    m_connections << connect(ds, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        ++m_changingRows;
        beginRemoveRows({}, row, row);
    });
    m_connections << connect(ds, &Dataset::rowRemoved, this, [this](int) {
        endRemoveRows();
        --m_changingRows;
    });
    m_connections << connect(ds, &Dataset::rowChanged, this, [this](int row) {
        // A row outside the model would give invalid indexes. The header is refreshed with the
        // cells because its indicator follows the dataset's state.
        if (row < 0 || row >= rowCount())
            return;
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    });
    m_connections << connect(ds, &Dataset::currentRowChanged, this, [this](int row) {
        // Only the headers of the row left and the row entered change. The old row may be gone by
        // now, or be -1 for none, hence the range checks.
        const int old = m_indicatorRow;
        m_indicatorRow = row;
        const int n = rowCount();
        if (old >= 0 && old < n)
            Q_EMIT headerDataChanged(Qt::Vertical, old, old);
        if (row >= 0 && row < n)
            Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    });
}

void DatasetModel::setEditingAllowed(bool allowed)
{
    m_editingAllowed = allowed;
    // flags() depends on this setting, so the views are told that all cells changed. An empty
    // model has no corner cells to name.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QString DatasetModel::indicator(DatasetState state)
{
    switch (state) {
    case DatasetState::Edit:
        return QStringLiteral("I");
    case DatasetState::Insert:
        return QStringLiteral("*");
    default:
        return QStringLiteral("\u25B6");
    }
}

// Looks the field up by name at each call, so no pointer outlives a change of dataset. Callers
// must check for null.
Field* DatasetModel::fieldOf(int column) const
{
    Dataset* ds = dataset();
    if (!ds || column < 0 || column >= m_columns.size())
        return nullptr;
    return ds->findField(m_columns[column].fieldName);
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children. An inactive dataset counts
    // as empty, which also makes data() turn down every index.
    if (parent.isValid() || !dataset() || !dataset()->isActive())
        return 0;
    return dataset()->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GridColumn& column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole: {
        Field* f = fieldOf(index.column());
        if (!f)
            return {};
        // A value that cannot be read shows as an empty cell, with no errorRaised, as this runs
        // while views paint.
        try {
            const QString text = f->asStringAt(index.row());
            // The editor and a screen reader get fixed-length text without its padding.
            return role == Qt::DisplayRole ? text : trimmedRight(text);
        } catch (const Error&) {
            return {};
        }
    }
    case Qt::BackgroundRole:
        return column.background.isValid() ? QVariant(column.background) : QVariant();
    case Qt::ForegroundRole:
        return m_foregrounds[index.column()];
    case Qt::TextAlignmentRole:
        return QVariant(int(column.alignment));
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[section].title;
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
        if (role == ColumnKindRole) {
            // The field's type says it: the grids' exports write numbers as numbers.
            const Field* field = fieldOf(section);
            // A column whose field cannot be found counts as text.
            const bool number =
                field && (field->type() == FieldType::Integer || field->type() == FieldType::Float);
            return declareColumnKind(number ? ColumnKind::Number : ColumnKind::Text);
        }
        return {};
    }
    if (role == Qt::DisplayRole) {
        Dataset* ds = dataset();
        if (ds && ds->isActive() && section == ds->currentRow())
            return indicator(ds->state());
        return QString();
    }
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Dataset* ds = dataset();
    // setData() relies on this same test, so a cell the view may not edit cannot be written
    // through the model either.
    if (m_editingAllowed && ds && ds->canModify() &&
        (!m_columns[index.column()].readOnly || isNewRowInput(index)))
        f |= Qt::ItemIsEditable;
    return f;
}

// Holds only for the dataset's current row while it is in the Insert state; once that state ends,
// the column is read-only again.
bool DatasetModel::isNewRowInput(const QModelIndex& index) const
{
    const Dataset* ds = dataset();
    return m_columns[index.column()].newRowInput && ds && ds->state() == DatasetState::Insert &&
           index.row() == ds->currentRow();
}

void DatasetModel::setNewRowInput(int column, bool input)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].newRowInput = input;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // An editable index is valid and has a dataset, so the code below uses both without checking.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Field* f = fieldOf(index.column());
    if (!f)
        return false;
    Dataset* ds = dataset();
    try {
        WaitCursor wait;
        // The field's setters take no row and act on the current one, so the move must come first.
        // If it throws, nothing has been written.
        if (ds->currentRow() != index.row())
            ds->moveTo(index.row());
        // Padding is ignored: "AB" typed over "AB   " starts no edit. In Edit or Insert the row
        // may hold other unposted values, so the same text still goes on to the post.
        if (trimmedRight(f->asStringAt(index.row())) == trimmedRight(value.toString()) &&
            ds->state() == DatasetState::Browse)
            return true; // nothing changed
        // Needs no edit(), as the row is already in Insert, and returns before post(). Blank input
        // clears the field instead of storing spaces.
        if (m_columns[index.column()].readOnly && isNewRowInput(index)) {
            if (value.toString().trimmed().isEmpty())
                f->clear();
            else
                f->setAsString(value.toString());
            return true;
        }
        // Lets a refused value cancel only an edit begun by this call; a row already in Edit or
        // Insert keeps what was entered earlier.
        const bool startedHere = ds->state() == DatasetState::Browse;
        // A view that follows the row and fails as the row goes into edit
        // mode (a detail on a lost connection) is told, but what was typed
        // is kept in the row all the same.
        std::exception_ptr followerFailure;
        try {
            ds->edit();
        } catch (const Error&) {
            if (ds->state() == DatasetState::Browse) {
                // Refused before the row took anything (a server that cannot
                // be reached): the text goes back to its editor.
                Q_EMIT errorRaised(std::current_exception());
                Q_EMIT valueRefused(index, value.toString());
                return false;
            }
            followerFailure = std::current_exception();
        }
        try {
            f->setAsString(value.toString());
        } catch (const Error&) {
            // A value the field refuses never reached the row: nothing to keep in edit mode.
            if (startedHere)
                ds->cancel();
            Q_EMIT errorRaised(std::current_exception());
            Q_EMIT valueRefused(index, value.toString());
            return false;
        }
        // Thrown only now that the field holds the typed text. It skips post(), so the outer
        // handler reports it and the row is not posted.
        if (followerFailure)
            std::rethrow_exception(followerFailure);
        ds->post();
    } catch (const Error&) {
        Q_EMIT errorRaised(std::current_exception());
        return false;
    }
    return true;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    Dataset* ds = dataset();
    return !parent.isValid() && ds && ds->isActive() && !ds->allFetched();
}

void DatasetModel::announceResetEnd()
{
    // modelReset is delivered inside endResetModel(), so the flag must be up before the call; the
    // guard restores it on every way out.
    const QScopedValueRollback announcing(m_announcingReset, true);
    endResetModel();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    // Checked again when a delayed call arrives, as the dataset may have been closed or fully
    // fetched since.
    if (!canFetchMore(parent))
        return;
    // A view that follows the current row as the reset ends asks for the next
    // rows from its slot of modelReset; appended at once, they would reach the
    // listeners after it as a change inside the reset. They come next instead.
    if (m_announcingReset) {
        // The exchange returns the earlier value, so three requests during one announcement queue
        // a single call. With this object as context, the call is dropped if the model is
        // destroyed first.
        if (!std::exchange(m_fetchWaiting, true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before fetching, so that a later reset can queue a fetch again.
                    m_fetchWaiting = false;
                    fetchMore({});
                },
                Qt::QueuedConnection);
        return;
    }
    try {
        WaitCursor wait;
        // No begin or end call here: the handlers wired in attach() make them as the dataset
        // announces the appended rows.
        dataset()->fetchMore(RowStore::ChunkRows);
    } catch (const Error&) {
        Q_EMIT errorRaised(std::current_exception());
    }
}

} // namespace tarvela
