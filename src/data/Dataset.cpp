/*
 * Holds the rows of a query result in client memory and gives them a current row, fetching on
 * demand, editing and change signals. A subclass supplies the cursor and the writes to the server;
 * fetched rows land in chunked buffers, and fields read and write them through the message layout.
 * An edit works on a copy of the row, an insert on a new buffer already in the row list, and
 * posting hands either one to the subclass as a durable change. Signals bracket changes to the row
 * list, except inside a reset, where the views hear only its start and end.
 */
#include "data/Dataset.h"

#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/FbClient.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace tarvela {

namespace {

// Length of a text value without the blanks that pad it.
qsizetype trimmedLength(QByteArrayView bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && bytes[n - 1] == ' ')
        --n;
    return n;
}

} // namespace

// ---------------------------------------------------------------- RowStore

void RowStore::reset(unsigned rowLength)
{
    // This frees the memory behind every row pointer handed out, so the list of rows has to be
    // emptied along with it.
    m_chunks.clear();
    m_rowLength = rowLength;
    // Counting the missing chunk as full makes the next allocation create one.
    m_usedInLast = ChunkRows;
}

// Rows never move once allocated: when the vector grows, only the owning pointers move, not the
// chunks. That is why the dataset can keep plain row pointers. Row 1001 is the first of the second
// chunk.
char* RowStore::allocate()
{
    if (m_usedInLast == ChunkRows) {
        m_chunks.emplace_back(new char[std::size_t(ChunkRows) * m_rowLength]);
        m_usedInLast = 0;
    }
    char* row = m_chunks.back().get() + std::size_t(m_usedInLast) * m_rowLength;
    ++m_usedInLast;
    // Bytes that nothing writes get a fixed value this way, which matters because the default row
    // key is the whole buffer.
    std::memset(row, 0, m_rowLength);
    return row;
}

// Takes back the newest row only; the next allocation hands out the same buffer again.
void RowStore::releaseLast()
{
    if (m_usedInLast > 0)
        --m_usedInLast;
}

// ---------------------------------------------------------------- Field

Field::Field(Dataset& dataset, QString fieldName, FieldType type, int size)
    : m_dataset(dataset), m_fieldName(std::move(fieldName)), m_type(type), m_size(size)
{
}

bool Field::isNull() const
{
    return isNullAt(m_dataset.currentRow());
}

bool Field::isNullAt(int row) const
{
    // The buffer is null for a row out of range, so a field of a closed or empty dataset reads as
    // null.
    const char* buffer = m_dataset.rowBuffer(row);
    return !buffer || m_column < 0 || m_dataset.m_layout.isNull(buffer, m_column);
}

qint32 Field::asInteger() const
{
    return qint32(asLargeInt());
}

// Null, no current row and an unbound column all read as 0; isNull tells them from a stored zero.
qint64 Field::asLargeInt() const
{
    const char* buffer = m_dataset.rowBuffer(m_dataset.currentRow());
    if (!buffer || m_column < 0 || m_dataset.m_layout.isNull(buffer, m_column))
        return 0;
    return m_dataset.m_layout.readInteger(buffer, m_column);
}

QString Field::asString() const
{
    return asStringAt(m_dataset.currentRow());
}

QString Field::asStringAt(int row) const
{
    return stringIn(m_dataset.rowBuffer(row));
}

QString Field::stringIn(const char* buffer) const
{
    if (!buffer || m_column < 0)
        return {};
    const MessageLayout& layout = m_dataset.m_layout;
    if (layout.isNull(buffer, m_column))
        return {};
    const ColumnInfo& c = layout.column(m_column);
    if (MessageLayout::isText(c)) {
        QByteArrayView bytes = layout.readBytes(buffer, m_column);
        // A number field over a text column gets the text without surrounding blanks.
        if (m_type != FieldType::Text)
            return cp1251::decode(bytes).trimmed();
        // Fixed-length text comes padded with blanks up to the field's size.
        if (c.type == SQL_TEXT && m_size > 0) {
            // A field of size 5 over a CHAR(8) column holding "ab" takes 2 bytes here and gets 3
            // blanks below, so its text is 5 characters long whatever the column's width.
            // Windows-1251 has one byte per character, so bytes and characters count alike.
            bytes = bytes.first(qMin(trimmedLength(bytes), qsizetype(m_size)));
            QString text = cp1251::decode(bytes);
            if (text.size() < m_size)
                text.append(QString(m_size - text.size(), u' '));
            return text;
        }
        return cp1251::decode(bytes);
    }
    if (MessageLayout::isInteger(c))
        return QString::number(layout.readInteger(buffer, m_column));
    return QString::number(layout.readDouble(buffer, m_column), 'g', 15);
}

QVariant Field::value() const
{
    return valueAt(m_dataset.currentRow());
}

QVariant Field::valueAt(int row) const
{
    return valueIn(m_dataset.rowBuffer(row));
}

// Works on a buffer instead of a row number, so that currentRowAsRead can pass the stored row
// while an edit is open.
QVariant Field::valueIn(const char* buffer) const
{
    if (!buffer || m_column < 0 || m_dataset.m_layout.isNull(buffer, m_column))
        return {};
    const ColumnInfo& c = m_dataset.m_layout.column(m_column);
    if (m_type == FieldType::Integer && MessageLayout::isInteger(c))
        return QVariant(m_dataset.m_layout.readInteger(buffer, m_column));
    // A floating-point column gives a double even to an Integer field, and a Float field gives one
    // whatever the column's kind.
    if (m_type == FieldType::Float || MessageLayout::isFloat(c))
        return QVariant(m_dataset.m_layout.readDouble(buffer, m_column));
    if (m_type == FieldType::Integer)
        return QVariant(m_dataset.m_layout.readInteger(buffer, m_column));
    return QVariant(stringIn(buffer));
}

void Field::setAsString(const QString& value)
{
    // Asked for first, so that outside edit and insert mode the call throws before anything is
    // converted or written.
    char* buffer = m_dataset.rowForWrite();
    const MessageLayout& layout = m_dataset.m_layout;
    if (m_column < 0)
        throw m_dataset.datasetError(QStringLiteral("Field '%1' not found").arg(m_fieldName));
    const ColumnInfo& c = layout.column(m_column);
    if (MessageLayout::isText(c)) {
        // What is cut off is not stored, so only the rest needs to fit the code page.
        QByteArray bytes =
            cp1251::encodeChecked(m_size > 0 ? QStringView(value).left(m_size) : QStringView(value));
        // Blanks beyond the column's size are padding, not text.
        if (bytes.size() > qsizetype(c.length) && trimmedLength(bytes) <= qsizetype(c.length))
            bytes.truncate(c.length);
        layout.writeBytes(buffer, m_column, bytes);
    } else {
        bool ok = false;
        const qint64 number = value.trimmed().toLongLong(&ok);
        // Thrown before the write, so a bad number leaves the old value and the modified mark as
        // they were.
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(value));
        layout.writeInteger(buffer, m_column, number);
    }
    // This mark decides what leaving the row does: checkBrowse posts a modified row and cancels an
    // unmodified one.
    m_dataset.m_modified = true;
    Q_EMIT m_dataset.rowChanged(m_dataset.currentRow());
    m_dataset.emitEvent(DataEvent::FieldChanged);
}

void Field::setAsInteger(qint64 value)
{
    char* buffer = m_dataset.rowForWrite();
    if (m_column < 0)
        throw m_dataset.datasetError(QStringLiteral("Field '%1' not found").arg(m_fieldName));
    m_dataset.m_layout.writeInteger(buffer, m_column, value);
    m_dataset.m_modified = true;
    Q_EMIT m_dataset.rowChanged(m_dataset.currentRow());
    m_dataset.emitEvent(DataEvent::FieldChanged);
}

void Field::clear()
{
    char* buffer = m_dataset.rowForWrite();
    if (m_column >= 0)
        m_dataset.m_layout.setNull(buffer, m_column, true);
    m_dataset.m_modified = true;
    Q_EMIT m_dataset.rowChanged(m_dataset.currentRow());
    m_dataset.emitEvent(DataEvent::FieldChanged);
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(QString name, Connection& connection, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_connection(connection)
{
    setObjectName(m_name);
    m_connection.registerDataset(this);
}

Dataset::~Dataset()
{
    // Has to be set before closing, since it keeps the Closed event and the after-close handler
    // from running on a half-destroyed object.
    m_destroying = true;
    doClose(false);
    m_connection.unregisterDataset(this);
    // Fields made from the result are already gone if the dataset was closed above; persistent
    // ones outlive each close and are freed here.
    qDeleteAll(m_fields);
}

void Dataset::dropStatements() {}

DatabaseError Dataset::datasetError(const QString& message) const
{
    return DatabaseError(QStringLiteral("%1: %2").arg(m_name, message));
}

void Dataset::requireActive() const
{
    if (!isActive())
        throw datasetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Dataset::emitEvent(DataEvent event)
{
    Q_EMIT dataEvent(event);
}

Field* Dataset::findField(const QString& name) const
{
    for (Field* f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

Field& Dataset::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw datasetError(QStringLiteral("Field '%1' not found").arg(name));
}

Field& Dataset::field(int index) const
{
    if (index < 0 || index >= m_fields.size())
        throw datasetError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *m_fields[index];
}

// From the first call on, openings bind the fields added here and no longer make any from the
// result. The returned reference stays valid until the dataset is destroyed.
Field& Dataset::addField(const QString& fieldName, FieldType type, int size)
{
    m_persistentFields = true;
    auto* f = new Field(*this, fieldName, type, size);
    m_fields.append(f);
    return *f;
}

void Dataset::bindFields()
{
    if (m_persistentFields) {
        for (Field* f : std::as_const(m_fields)) {
            // Cleared first, so that a column missing from the new result is noticed instead of
            // the old index being used again.
            f->m_column = -1;
            for (int i = 0; i < m_layout.count(); ++i) {
                if (QString::fromLatin1(m_layout.column(i).name)
                        .compare(f->fieldName(), Qt::CaseInsensitive) == 0) {
                    f->m_column = i;
                    // When several columns share the name, the first one wins.
                    break;
                }
            }
            if (f->m_column < 0)
                throw datasetError(QStringLiteral("Field '%1' not found").arg(f->fieldName()));
        }
        return;
    }
    // Pointers to fields made from the result do not survive this; only persistent fields can be
    // held across openings.
    qDeleteAll(m_fields);
    m_fields.clear();
    for (int i = 0; i < m_layout.count(); ++i) {
        const ColumnInfo& c = m_layout.column(i);
        const FieldType type = MessageLayout::isInteger(c) ? FieldType::Integer
                               : MessageLayout::isFloat(c) ? FieldType::Float
                                                           : FieldType::Text;
        auto* f =
            new Field(*this, QString::fromLatin1(c.name), type, type == FieldType::Text ? int(c.length) : 0);
        f->m_column = i;
        m_fields.append(f);
    }
}

// Persistent fields are only detached, so references held by their owner stay usable while the
// dataset is closed.
void Dataset::unbindFields()
{
    if (m_persistentFields) {
        for (Field* f : std::as_const(m_fields))
            f->m_column = -1;
    } else {
        qDeleteAll(m_fields);
        m_fields.clear();
    }
}

// After this the dataset is inactive, so the close in the base destructor finds nothing left to
// do.
void Dataset::closeInDestructor()
{
    m_destroying = true;
    doClose(false);
}

// Resets nest: only the step from 0 to 1 announces the start and only the step back to 0 the end,
// so an inner pair stays silent.
void Dataset::beginReset()
{
    if (m_resetting++ == 0)
        Q_EMIT aboutToReset();
}

void Dataset::endReset()
{
    if (--m_resetting == 0)
        Q_EMIT resetDone();
}

void Dataset::open()
{
    if (isActive())
        return;
    m_refreshBroken = false;
    try {
        // Kept outside the reset, because a failure here has changed nothing that needs undoing.
        m_connection.defaultTransaction().ensureStarted();
    } catch (...) {
        m_refreshBroken = true;
        throw;
    }
    beginReset();
    try {
        // The order counts: opening the cursor sets the layout, binding looks up its columns, and
        // the store takes its row length. The fetched-all mark must be cleared before the first
        // fetch, which would otherwise return at once.
        m_cursor = openCursor();
        bindFields();
        m_store.reset(m_layout.length());
        m_rows.clear();
        m_allFetched = false;
        m_state = DatasetState::Browse;
        fetchMore(1);
    } catch (const Error& e) {
        // Only the connection's fault is tried again; a statement that the
        // database refuses would be refused again.
        m_refreshBroken = isConnectionLost(e);
        failOpening();
        throw;
    } catch (...) {
        failOpening();
        throw;
    }
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
    m_modified = false;
    // The views are reset before the Opened event, so listeners to it find the rows in place.
    endReset();
    emitEvent(DataEvent::Opened);
}

// Ends the reset that open began, so the count of nested resets is balanced on failure too. No
// Closed event follows, because the dataset was never announced as open.
void Dataset::failOpening()
{
    closeCursor();
    unbindFields();
    m_rows.clear();
    m_store.reset(0);
    m_allFetched = true;
    m_state = DatasetState::Inactive;
    m_current = -1;
    endReset();
}

void Dataset::close()
{
    // May throw when a pending row is refused; nothing has been closed by then.
    checkBrowse();
    doClose(true);
}

// Does not post a pending row, unlike close; an open edit or new row is dropped.
void Dataset::closeForTransactionEnd(bool notify)
{
    doClose(notify);
}

void Dataset::releaseCursor()
{
    closeCursor();
    // With the mark set, fetches return 0 and moves stay within the rows already held.
    m_allFetched = true;
}

void Dataset::doClose(bool notify)
{
    if (!isActive())
        return;
    beginReset();
    closeCursor();
    m_rows.clear();
    m_store.reset(0);
    m_editBuffer.clear();
    m_current = -1;
    m_allFetched = true;
    m_eof = true;
    m_modified = false;
    m_state = DatasetState::Inactive;
    unbindFields();
    endReset();
    if (m_destroying)
        return;
    // Sent whatever the value of notify, which governs only the after-close handler.
    emitEvent(DataEvent::Closed);
    if (notify)
        notifyClosed();
}

void Dataset::notifyClosed()
{
    if (!m_afterClose)
        return;
    try {
        m_afterClose(*this);
    } catch (...) {
        m_refreshBroken = true;
        throw;
    }
}

// Does nothing without a cursor, so a close may follow a fetch that has already ended it.
void Dataset::closeCursor()
{
    if (!m_cursor)
        return;
    FbStatus status;
    m_cursor.endOrRelease([&](Firebird::IResultSet* c) { c->close(status.get()); });
}

// Sends no reset of its own. The old rows vanish without a signal, so it belongs between
// beginReset and endReset; outside them the first fetch would be announced as rows appended.
void Dataset::reopenCursor()
{
    closeCursor();
    m_rows.clear();
    m_editBuffer.clear();
    m_current = -1;
    m_state = DatasetState::Browse;
    m_modified = false;
    try {
        m_cursor = openCursor();
        bindFields();
        m_store.reset(m_layout.length());
        m_allFetched = false;
        fetchMore(1);
    } catch (...) {
        // The dataset cannot go on with half a result: it is closed.
        doClose(true);
        throw;
    }
    m_current = m_rows.empty() ? -1 : 0;
    m_eof = m_rows.empty();
}

// Gathers the rows first and announces them together, so the views get one pair of signals per
// call. During a reset the rows are added without signals.
int Dataset::fetchMore(int count)
{
    if (m_allFetched || !m_cursor || count <= 0)
        return 0;
    std::vector<char*> batch;
    batch.reserve(std::size_t(qMin(count, RowStore::ChunkRows)));
    auto publish = [&] {
        if (batch.empty())
            return;
        // With 1 row held and 1000 arriving, the range announced is 1 to 1000.
        const int first = int(m_rows.size());
        if (m_resetting == 0)
            Q_EMIT rowsAboutToBeAppended(first, first + int(batch.size()) - 1);
        m_rows.insert(m_rows.end(), batch.begin(), batch.end());
        if (m_resetting == 0)
            Q_EMIT rowsAppended();
    };
    try {
        FbStatus status;
        for (int n = 0; n < count; ++n) {
            char* row = m_store.allocate();
            if (m_cursor->fetchNext(status.get(), row) == Firebird::IStatus::RESULT_NO_DATA) {
                // The buffer was taken before it was known whether a row would come, so it goes
                // back at the end of the data.
                m_store.releaseLast();
                m_allFetched = true;
                closeCursor();
                break;
            }
            validateRow(row);
            batch.push_back(row);
        }
    } catch (const Firebird::FbException& e) {
        // Marks the result as finished, so that fetchAll does not try the failed cursor again. The
        // rows that came before the error are still published.
        m_allFetched = true;
        const DatabaseError error = databaseError(e);
        closeCursor();
        publish();
        throw error;
    } catch (...) {
        // Also reached when validateRow refuses a row; that row is not yet in the batch, so it
        // never reaches the views.
        m_allFetched = true;
        closeCursor();
        publish();
        throw;
    }
    publish();
    return int(batch.size());
}

void Dataset::fetchAll()
{
    // Ends because both the end of the data and an error set the mark.
    while (!m_allFetched)
        fetchMore(RowStore::ChunkRows);
}

void Dataset::validateRow(const char* row) const
{
    // Fields made from the result take their size from the column itself, so there is nothing to
    // compare.
    if (!m_persistentFields)
        return;
    for (const Field* f : m_fields) {
        if (f->m_type != FieldType::Text || f->m_size <= 0 || f->m_column < 0)
            continue;
        if (!MessageLayout::isText(m_layout.column(f->m_column)) || m_layout.isNull(row, f->m_column))
            continue;
        // Padding does not count: for a field of size 5, a CHAR(8) value "ab" passes and "abcdef"
        // throws.
        if (trimmedLength(m_layout.readBytes(row, f->m_column)) > f->m_size)
            throw DatabaseError(
                QStringLiteral("Size Mismatch - Field %1 size is too small for data").arg(f->fieldName()));
    }
}

Dataset::ReadRow Dataset::currentRowAsRead() const
{
    if (m_current < 0 || m_current >= int(m_rows.size()) || m_state == DatasetState::Insert)
        return {};
    // Taken from the row list, since rowBuffer would return the edit buffer during an edit.
    const char* row = m_rows[std::size_t(m_current)];
    ReadRow read{rowKey(row), {}};
    for (const Field* field : m_fields)
        read.values.append(field->valueIn(row));
    return read;
}

const char* Dataset::rowBuffer(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    // During an edit the current row is read from the edit buffer, so fields and views show the
    // values as they are typed.
    if (row == m_current && m_state == DatasetState::Edit)
        return m_editBuffer.data();
    return m_rows[std::size_t(row)];
}

char* Dataset::rowForWrite()
{
    if (m_state == DatasetState::Edit)
        return m_editBuffer.data();
    if (m_state == DatasetState::Insert)
        return m_rows[std::size_t(m_current)];
    throw datasetError(QStringLiteral("Dataset not in edit or insert mode"));
}

void Dataset::setCurrent(int row)
{
    // No move means no signals. Callers that put a different row at the same index set m_current
    // to -2 beforehand, a value that no real position has, -1 meaning no row.
    if (row == m_current)
        return;
    m_current = row;
    if (m_resetting > 0)
        return;
    Q_EMIT currentRowChanged(row);
    emitEvent(DataEvent::CurrentChanged);
}

void Dataset::checkBrowse()
{
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void Dataset::first()
{
    requireActive();
    checkBrowse();
    if (m_rows.empty())
        fetchMore(1);
    setCurrent(m_rows.empty() ? -1 : 0);
    m_eof = m_rows.empty();
}

void Dataset::next()
{
    requireActive();
    checkBrowse();
    // An opening fetches one row, so the first call brings the next 1000.
    if (m_current + 1 >= int(m_rows.size()) && !m_allFetched)
        fetchMore(RowStore::ChunkRows);
    if (m_current + 1 < int(m_rows.size())) {
        setCurrent(m_current + 1);
        m_eof = false;
    } else {
        // The current row stays on the last one; only this flag tells a loop to stop.
        m_eof = true;
    }
}

void Dataset::prior()
{
    requireActive();
    checkBrowse();
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_eof = false;
    }
}

void Dataset::last()
{
    requireActive();
    checkBrowse();
    fetchAll();
    setCurrent(int(m_rows.size()) - 1);
    m_eof = true;
}

void Dataset::moveTo(int row)
{
    requireActive();
    if (row == m_current)
        return;
    if (m_state == DatasetState::Insert && !m_modified) {
        // Leaving an untouched new row drops it; the rows after it move up.
        const int position = m_current;
        cancel();
        // With the new row at 2 and a target of 5, the wanted row is at 4 once the new one is
        // gone. Targets before the new row keep their index.
        if (row > position)
            --row;
    } else {
        checkBrowse();
    }
    while (row >= int(m_rows.size()) && !m_allFetched)
        fetchMore(RowStore::ChunkRows);
    // Among 10 rows, 50 becomes 9 and -3 becomes 0; without rows both bounds are -1.
    row = std::clamp(row, m_rows.empty() ? -1 : 0, int(m_rows.size()) - 1);
    setCurrent(row);
    m_eof = m_rows.empty();
}

void Dataset::edit()
{
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return;
    requireActive();
    if (m_rows.empty()) {
        // There is no row to edit in an empty dataset, so editing starts a new one.
        insert();
        return;
    }
    requireChange(RowChange::Update);
    const char* row = m_rows[std::size_t(m_current)];
    // The stored row stays untouched until a post succeeds, so cancelling only has to drop this
    // copy.
    m_editBuffer.assign(row, row + m_layout.length());
    m_state = DatasetState::Edit;
    m_modified = false;
    Q_EMIT rowChanged(m_current);
    emitEvent(DataEvent::StateChanged);
}

QString Dataset::changeRefusal(RowChange change) const
{
    return m_refused.isEmpty() ? ownChangeRefusal(change) : m_refused;
}

QString Dataset::ownChangeRefusal(RowChange) const
{
    return m_canModify ? QString()
                       : datasetError(QStringLiteral("Cannot modify a read-only dataset")).message();
}

void Dataset::requireChange(RowChange change) const
{
    requireActive();
    if (const QString refusal = changeRefusal(change); !refusal.isEmpty())
        throw changeRefusedError(refusal);
}

void Dataset::insert()
{
    // Checked before the pending row is dealt with, so a refused insert does not post it as a side
    // effect.
    requireChange(RowChange::Insert);
    checkBrowse();
    // An empty dataset has -1 as its current row, and its first new row goes to 0.
    startNewRow(qMax(m_current, 0));
}

void Dataset::append()
{
    requireChange(RowChange::Insert);
    checkBrowse();
    // Later fetches add at the end of the list, so all of them must be done before a new row can
    // be last.
    fetchAll();
    startNewRow(int(m_rows.size()));
}

void Dataset::startNewRow(int position)
{
    char* row = m_store.allocate();
    // Every column starts as null, which lets post notice a required field that was never filled.
    for (int i = 0; i < m_layout.count(); ++i)
        m_layout.setNull(row, i, true);
    Q_EMIT rowAboutToBeInserted(position);
    m_rows.insert(m_rows.begin() + position, row);
    Q_EMIT rowInserted(position);
    m_state = DatasetState::Insert;
    m_modified = false;
    // An insert uses the current index as its position, which setCurrent would take for no move.
    m_current = -2; // forces the change notification below
    setCurrent(position);
    m_eof = false;
    // The row is announced once its initial values are set; it is there even when setting them fails.
    std::exception_ptr failed;
    if (m_onNewRecord) {
        try {
            m_onNewRecord(*this);
        } catch (...) {
            failed = std::current_exception();
        }
    }
    // Initial values written by the handler set the mark; clearing it lets an untouched row be
    // dropped instead of posted.
    m_modified = false;
    emitEvent(DataEvent::StateChanged);
    if (failed)
        std::rethrow_exception(failed);
}

void Dataset::applyDurably(const std::function<void()>& change)
{
    try {
        m_connection.defaultTransaction().makeDurable(change);
    } catch (const DatabaseError& e) {
        if (m_refusalWords)
            if (const std::optional<QString> words = m_refusalWords(e.message()))
                throw DatabaseError(*words, e.codes());
        throw;
    }
}

void Dataset::post()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return;
    const bool inserting = m_state == DatasetState::Insert;
    // Changes refused since the row was begun stay unposted, with the user's values.
    if (!m_refused.isEmpty())
        throw DatabaseError(m_refused);
    const char* buffer = inserting ? m_rows[std::size_t(m_current)] : m_editBuffer.data();
    for (const Field* f : std::as_const(m_fields)) {
        // Checked before the server is asked; the exception leaves the row in its mode with its
        // values.
        if (f->isRequired() && (f->m_column < 0 || m_layout.isNull(buffer, f->m_column)))
            throw DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->displayLabel()));
    }
    std::vector<char> stored;
    // If this throws, none of the lines below run, so the row stays in edit or insert mode and can
    // be corrected and posted again.
    applyDurably([&] { stored = applyPost(buffer, inserting); });
    char* target = m_rows[std::size_t(m_current)];
    // A full-length result is the row as the server stored it and replaces ours. Otherwise an edit
    // is copied from its buffer, while a new row already sits in its place.
    if (stored.size() == m_layout.length())
        std::memcpy(target, stored.data(), stored.size());
    else if (!inserting)
        std::memcpy(target, m_editBuffer.data(), m_layout.length());
    m_editBuffer.clear();
    m_state = DatasetState::Browse;
    m_modified = false;
    Q_EMIT rowChanged(m_current);
    emitEvent(DataEvent::Posted);
}

void Dataset::cancel()
{
    if (m_state == DatasetState::Edit) {
        m_editBuffer.clear();
        m_state = DatasetState::Browse;
        m_modified = false;
        Q_EMIT rowChanged(m_current);
        emitEvent(DataEvent::Cancelled);
        return;
    }
    if (m_state != DatasetState::Insert)
        return;
    // Out of insert mode before anyone hears of the removal: a view that moves
    // the cursor meanwhile must not drop this row a second time (and with it
    // the row after it).
    const int position = m_current;
    m_state = DatasetState::Browse;
    m_modified = false;
    Q_EMIT rowAboutToBeRemoved(position);
    m_rows.erase(m_rows.begin() + position);
    Q_EMIT rowRemoved(position);
    // The row after the removed one now has the same index, so the move has to be forced for
    // listeners to hear of it.
    m_current = -2;
    setCurrent(qMin(position, int(m_rows.size()) - 1));
    m_eof = m_rows.empty();
    emitEvent(DataEvent::Cancelled);
}

void Dataset::deleteRecord()
{
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    requireChange(RowChange::Delete);
    if (m_rows.empty() || m_current < 0)
        throw datasetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    // An edit of the row is not dropped unseen: a refused post stops the delete.
    checkBrowse();
    const int position = m_current;
    // The server comes first: if it refuses, the exception leaves the row in the list.
    applyDurably([&] { applyDelete(m_rows[std::size_t(position)]); });
    Q_EMIT rowAboutToBeRemoved(position);
    m_rows.erase(m_rows.begin() + position);
    Q_EMIT rowRemoved(position);
    // When the last fetched row goes, more are read so that its successor becomes current, not its
    // predecessor.
    if (position >= int(m_rows.size()) && !m_allFetched)
        fetchMore(RowStore::ChunkRows);
    m_current = -2;
    // Deleting row 2 of 3 with nothing left to fetch makes row 1 current; deleting the only row
    // gives -1.
    setCurrent(qMin(position, int(m_rows.size()) - 1));
    m_eof = m_rows.empty();
    emitEvent(DataEvent::Deleted);
}

// Without an override, a write is refused even if the dataset was marked as modifiable.
std::vector<char> Dataset::applyPost(const char*, bool)
{
    throw datasetError(QStringLiteral("Cannot modify a read-only dataset"));
}

void Dataset::applyDelete(const char*)
{
    throw datasetError(QStringLiteral("Cannot modify a read-only dataset"));
}

QByteArray Dataset::rowKey(const char* row) const
{
    // By default the whole buffer is the key, so a row is found again only if none of its bytes
    // changed; a subclass that knows a real key overrides this.
    return QByteArray(row, m_layout.length());
}

} // namespace tarvela
