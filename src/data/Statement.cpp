/*
 * Prepares SQL, packs parameter values into the message buffer the client library expects, and
 * reads result rows out of another. A layout knows where each column and its null flag lie in such
 * a buffer, so a buffer is meaningful only together with its own layout. A statement settles its
 * output layout when it is prepared; binding yields an input layout and buffer, which are then
 * passed together to run it. The free functions carry out that whole sequence for one text, either
 * in the caller's transaction or in a read-only one of their own. Client library errors leave
 * through fbCall() as DatabaseError.
 */
#include "data/Statement.h"

#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/FbClient.h"

#include <QDateTime>

#include <cstring>

namespace tarvela {

namespace {

// Types the data layer reads as they come; every other result type is asked
// for as text, which the server converts.
bool readNatively(unsigned type, int scale)
{
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // A scaled integer holds the value without its decimal point: 12.50 with scale -2 is
        // stored as 1250. The Statement constructor asks for such columns as double instead.
        return scale == 0;
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return true;
    default:
        return false;
    }
}

} // namespace

// Takes over the caller's reference to the metadata. The column descriptions are copied once, so
// reading a row needs no further calls to the client library; a null pointer leaves the layout
// without columns.
MessageLayout::MessageLayout(Firebird::IMessageMetadata* metadata) : m_metadata(metadata)
{
    if (!m_metadata)
        return;
    fbCall([&] {
        FbStatus status;
        const unsigned n = m_metadata->getCount(status.get());
        m_columns.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            ColumnInfo& c = m_columns[i];
            c.name = QByteArray(m_metadata->getAlias(status.get(), i));
            c.field = QByteArray(m_metadata->getField(status.get(), i));
            c.relation = QByteArray(m_metadata->getRelation(status.get(), i));
            // The lowest bit only says that null is allowed: 497 becomes 496, SQL_LONG. With the
            // bit left in, the comparisons with the SQL_ constants elsewhere would fail.
            c.type = m_metadata->getType(status.get(), i) & ~1u; // without the nullable bit
            c.subType = m_metadata->getSubType(status.get(), i);
            c.length = m_metadata->getLength(status.get(), i);
            c.scale = m_metadata->getScale(status.get(), i);
            c.charSet = m_metadata->getCharSet(status.get(), i);
            c.offset = m_metadata->getOffset(status.get(), i);
            c.nullOffset = m_metadata->getNullOffset(status.get(), i);
            c.nullable = m_metadata->isNullable(status.get(), i);
        }
        m_length = m_metadata->getMessageLength(status.get());
    });
}

// The constructor takes over a reference, so one is added first; otherwise two layouts would
// release the same one.
MessageLayout MessageLayout::share(const MessageLayout& other)
{
    if (other.m_metadata)
        other.m_metadata->addRef();
    return MessageLayout(other.m_metadata.get());
}

bool MessageLayout::isNull(const char* buffer, int i) const
{
    // The flag is a short at an offset of its own, apart from the value. memcpy is used here and
    // below because a place in a char buffer need not be aligned for the type.
    short indicator;
    std::memcpy(&indicator, buffer + column(i).nullOffset, sizeof indicator);
    return indicator != 0;
}

void MessageLayout::setNull(char* buffer, int i, bool null) const
{
    // Only the flag changes; the bytes of the value stay as they were.
    const short indicator = null ? -1 : 0;
    std::memcpy(buffer + column(i).nullOffset, &indicator, sizeof indicator);
}

// The null flag is not looked at, so callers ask isNull() first. The scale is not applied either:
// the result is the stored number.
qint64 MessageLayout::readInteger(const char* buffer, int i) const
{
    const ColumnInfo& c = column(i);
    const char* p = buffer + c.offset;
    switch (c.type) {
    case SQL_SHORT: {
        qint16 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case SQL_LONG: {
        qint32 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
        // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
        return qint64(readDouble(buffer, i));
    default: {
        bool ok = false;
        // Trimming removes the padding of a fixed-length column, so "42   " reads as 42. An empty
        // text is no number and throws, and so does a type that readBytes() does not know, since
        // it yields no bytes.
        const qint64 v = readBytes(buffer, i).toByteArray().trimmed().toLongLong(&ok);
        if (!ok)
            throw DatabaseError(QStringLiteral("'%1' is not a valid integer value")
                                    .arg(cp1251::decode(readBytes(buffer, i)).trimmed()));
        return v;
    }
    }
}

double MessageLayout::readDouble(const char* buffer, int i) const
{
    const ColumnInfo& c = column(i);
    const char* p = buffer + c.offset;
    switch (c.type) {
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case SQL_DOUBLE: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // This and the call from readInteger() to readDouble() cannot go round in a circle, as
        // each function reads its own types directly. Integers beyond 2^53 may lose their last
        // digits in a double.
        return double(readInteger(buffer, i));
    default: {
        bool ok = false;
        const double v = readBytes(buffer, i).toByteArray().trimmed().toDouble(&ok);
        if (!ok)
            throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value")
                                    .arg(cp1251::decode(readBytes(buffer, i)).trimmed()));
        return v;
    }
    }
}

// The view points into the buffer and is valid only until the buffer is changed or freed;
// forEachRow() overwrites it with each row.
QByteArrayView MessageLayout::readBytes(const char* buffer, int i) const
{
    const ColumnInfo& c = column(i);
    const char* p = buffer + c.offset;
    if (c.type == SQL_VARYING) {
        quint16 n;
        std::memcpy(&n, p, sizeof n);
        // The text follows a two-byte length: "ab" is stored as the number 2 and then two
        // characters. The stored length is capped at the column's length, so the view stays within
        // the column.
        return QByteArrayView(p + 2, qMin<qsizetype>(n, c.length));
    }
    if (c.type == SQL_TEXT)
        return QByteArrayView(p, c.length);
    return {};
}

void MessageLayout::writeBytes(char* buffer, int i, QByteArrayView bytes) const
{
    const ColumnInfo& c = column(i);
    char* p = buffer + c.offset;
    // A text that is too long is refused before anything is written, not cut to fit. The size
    // counts encoded bytes.
    if (bytes.size() > qsizetype(c.length))
        throw DatabaseError(QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                           "-string right truncation"));
    if (c.type == SQL_VARYING) {
        const quint16 n = quint16(bytes.size());
        std::memcpy(p, &n, sizeof n);
        std::memcpy(p + 2, bytes.data(), std::size_t(bytes.size()));
    } else if (c.type == SQL_TEXT) {
        std::memcpy(p, bytes.data(), std::size_t(bytes.size()));
        // The rest of a fixed-length column must be filled, or bytes of an earlier value would
        // remain behind the new one.
        std::memset(p + bytes.size(), ' ', c.length - std::size_t(bytes.size()));
    } else {
        throw DatabaseError(
            QStringLiteral("Cannot write text into column %1").arg(QString::fromLatin1(c.name)));
    }
    setNull(buffer, i, false);
}

void MessageLayout::writeInteger(char* buffer, int i, qint64 value) const
{
    const ColumnInfo& c = column(i);
    char* p = buffer + c.offset;
    switch (c.type) {
    case SQL_SHORT: {
        const qint16 v = qint16(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case SQL_LONG: {
        const qint32 v = qint32(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    case SQL_INT64:
        std::memcpy(p, &value, sizeof value);
        break;
    case SQL_DOUBLE: {
        const double v = double(value);
        std::memcpy(p, &v, sizeof v);
        break;
    }
    default:
        // A text column receives the decimal digits. writeBytes() clears the null flag itself,
        // hence the return; for a type it cannot write, it throws.
        writeBytes(buffer, i, QByteArray::number(value));
        return;
    }
    setNull(buffer, i, false);
}

void MessageLayout::copyValue(const MessageLayout& from, const char* fromBuffer, int fromIndex,
                              const MessageLayout& to, char* toBuffer, int toIndex)
{
    const ColumnInfo& a = from.column(fromIndex);
    const ColumnInfo& b = to.column(toIndex);
    // The bytes are copied without conversion, so type and length must match. Q_ASSERT checks this
    // in debug builds only; the caller has to ensure it.
    Q_ASSERT(a.type == b.type && a.length == b.length);
    // A varying column takes two bytes more than its length for the length prefix: 10 characters
    // occupy 12 bytes.
    const unsigned size = a.type == SQL_VARYING ? a.length + 2 : a.length;
    std::memcpy(toBuffer + b.offset, fromBuffer + a.offset, size);
    // Null flags lie at different offsets in the two buffers, so the flag is carried over
    // separately from the value.
    to.setNull(toBuffer, toIndex, from.isNull(fromBuffer, fromIndex));
}

bool MessageLayout::isInteger(const ColumnInfo& c)
{
    return (c.type == SQL_SHORT || c.type == SQL_LONG || c.type == SQL_INT64) && c.scale == 0;
}

bool MessageLayout::isText(const ColumnInfo& c)
{
    return c.type == SQL_TEXT || c.type == SQL_VARYING;
}

bool MessageLayout::isFloat(const ColumnInfo& c)
{
    return c.type == SQL_FLOAT || c.type == SQL_DOUBLE;
}

// Only the kind of each column is passed on. The client library works out the offsets, so callers
// must use those of the returned layout, not the ones in the columns given.
MessageLayout buildLayout(const std::vector<ColumnInfo>& columns)
{
    return fbCall([&] {
        FbStatus status;
        const FbOwned<Firebird::IMetadataBuilder> builder(
            FbClient::get().master()->getMetadataBuilder(status.get(), unsigned(columns.size())));
        for (unsigned i = 0; i < columns.size(); ++i) {
            const ColumnInfo& c = columns[i];
            // Sets the nullable bit, without which a null could not be described for the column.
            builder->setType(status.get(), i, c.type | 1);
            builder->setSubType(status.get(), i, c.subType);
            builder->setLength(status.get(), i, c.length);
            builder->setCharSet(status.get(), i, c.charSet);
            builder->setScale(status.get(), i, c.scale);
        }
        return MessageLayout(builder->getMetadata(status.get()));
    });
}

Statement::Statement(Connection& connection, Firebird::ITransaction* transaction, const QByteArray& sql)
{
    fbCall([&] {
        FbStatus status;
        // The length is passed explicitly, so the text need not end in a zero byte. Prefetching
        // brings the metadata along with the prepare, which spares further trips to the server for
        // the questions below.
        m_statement.reset(connection.handle()->prepare(status.get(), transaction, unsigned(sql.size()),
                                                       sql.constData(), 3,
                                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        m_type = m_statement->getType(status.get());
        m_input = MessageLayout(m_statement->getInputMetadata(status.get()));
        Firebird::IMessageMetadata* output = m_statement->getOutputMetadata(status.get());
        // Owns the reference behind the raw pointer, which is used again further down to get the
        // builder.
        MessageLayout described(output);
        bool coerce = false;
        for (int i = 0; i < described.count(); ++i)
            coerce = coerce || !readNatively(described.column(i).type, described.column(i).scale);
        if (!coerce) {
            m_output = std::move(described);
            return;
        }
        // The builder starts out from the described columns, so only those that need another type
        // are changed.
        const FbOwned<Firebird::IMetadataBuilder> builder(output->getBuilder(status.get()));
        for (int i = 0; i < described.count(); ++i) {
            const ColumnInfo& c = described.column(i);
            if (readNatively(c.type, c.scale))
                continue;
            if ((c.type == SQL_SHORT || c.type == SQL_LONG || c.type == SQL_INT64) && c.scale != 0) {
                // The server then does the scaling: 1250 with scale -2 arrives as 12.5. The scale
                // is set to 0 because the double already holds the finished value.
                builder->setType(status.get(), unsigned(i), SQL_DOUBLE | 1);
                builder->setScale(status.get(), unsigned(i), 0);
            } else {
                // Other types, such as dates, arrive as text of up to 255 bytes that the server
                // makes of them.
                builder->setType(status.get(), unsigned(i), SQL_VARYING | 1);
                builder->setLength(status.get(), unsigned(i), 255);
                builder->setCharSet(status.get(), unsigned(i), 0);
                builder->setSubType(status.get(), unsigned(i), 0);
                builder->setScale(status.get(), unsigned(i), 0);
            }
        }
        // Changed types shift the offsets, so the layout is read from the finished metadata and
        // not patched from the described one.
        m_output = MessageLayout(builder->getMetadata(status.get()));
    });
}

Statement::~Statement()
{
    if (!m_statement)
        return;
    FbStatus status;
    // A destructor must not throw: when freeing fails, the error is dropped and the object
    // released.
    m_statement.endOrRelease([&](Firebird::IStatement* s) { s->free(status.get()); });
}

// Works in two passes: the first picks a type and length for each value, the second writes the
// values at the offsets of the layout built in between. Types follow the values and not the
// statement's own description, leaving the conversion to the server. The buffer belongs to the
// caller and must be passed on with the returned layout.
MessageLayout Statement::bindParameters(const QList<QVariant>& values, std::vector<char>& buffer) const
{
    std::vector<ColumnInfo> columns(std::size_t(values.size()));
    // Encoded texts are kept for the second pass, since their lengths are needed before the layout
    // can be built.
    std::vector<QByteArray> texts(std::size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        ColumnInfo& c = columns[std::size_t(i)];
        const QVariant& v = values[i];
        if (v.isNull()) {
            // A null has no type of its own and takes the one the statement expects. The offsets
            // copied along are ignored by buildLayout().
            if (i < m_input.count()) {
                c = m_input.column(int(i));
            } else {
                c.type = SQL_LONG;
                c.length = 4;
            }
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
            c.type = SQL_LONG;
            c.length = 4;
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
            c.type = SQL_INT64;
            c.length = 8;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            c.type = SQL_DOUBLE;
            c.length = 8;
            break;
        case QMetaType::QDateTime:
            // As the server reads a timestamp from text, to the millisecond it keeps.
            texts[std::size_t(i)] =
                v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
            c.type = SQL_VARYING;
            c.length = unsigned(texts[std::size_t(i)].size());
            c.charSet = 0;
            break;
        default:
            // Whatever has no case above goes as the text that QVariant makes of it. The length is
            // counted after encoding, in bytes.
            texts[std::size_t(i)] = cp1251::encodeChecked(v.toString());
            c.type = SQL_VARYING;
            // An empty text still gets a column of length 1; the prefix written below says 0, so
            // the server receives an empty string and not a null.
            c.length = unsigned(qMax<qsizetype>(1, texts[std::size_t(i)].size()));
            c.charSet = 0;
            break;
        }
    }
    MessageLayout layout = buildLayout(columns);
    // Sized from the built layout, which includes prefixes, null flags and any gaps between
    // columns. Bytes not written below are zero.
    buffer.assign(layout.length(), 0);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int k = int(i);
        const QVariant& v = values[i];
        // Nulls are handled before the types, because a null may carry any type the statement
        // described, including ones the branches below do not write.
        if (v.isNull()) {
            layout.setNull(buffer.data(), k, true);
            continue;
        }
        const ColumnInfo& c = layout.column(k);
        char* p = buffer.data() + c.offset;
        if (c.type == SQL_LONG) {
            const qint32 x = v.toInt();
            std::memcpy(p, &x, sizeof x);
        } else if (c.type == SQL_INT64) {
            const qint64 x = v.toLongLong();
            std::memcpy(p, &x, sizeof x);
        } else if (c.type == SQL_DOUBLE) {
            const double x = v.toDouble();
            std::memcpy(p, &x, sizeof x);
        } else {
            const QByteArray& t = texts[std::size_t(i)];
            // The prefix holds the true length, which is one less than the column's length for an
            // empty text.
            const quint16 n = quint16(t.size());
            std::memcpy(p, &n, sizeof n);
            std::memcpy(p + 2, t.constData(), std::size_t(t.size()));
        }
        layout.setNull(buffer.data(), k, false);
    }
    return layout;
}

FbOwned<Firebird::IResultSet> Statement::openCursor(Firebird::ITransaction* transaction,
                                                    const MessageLayout* input, const char* inputBuffer)
{
    return fbCall([&] {
        FbStatus status;
        return FbOwned<Firebird::IResultSet>(
            m_statement->openCursor(status.get(), transaction, input ? input->metadata() : nullptr,
                                    const_cast<char*>(inputBuffer), m_output.metadata(), 0));
    });
}

void Statement::execute(Firebird::ITransaction* transaction, const MessageLayout* input,
                        const char* inputBuffer)
{
    fbCall([&] {
        FbStatus status;
        // No output is asked for, so values returned by the statement itself are not read here.
        m_statement->execute(status.get(), transaction, input ? input->metadata() : nullptr,
                             const_cast<char*>(inputBuffer), nullptr, nullptr);
    });
}

void Statement::forEachRow(Firebird::ITransaction* transaction, const MessageLayout* input,
                           const char* inputBuffer,
                           const std::function<void(const MessageLayout& layout, const char* row)>& handle)
{
    fbCall([&] {
        FbStatus status;
        FbOwned<Firebird::IResultSet> cursor = openCursor(transaction, input, inputBuffer);
        // One buffer serves all rows: the handler must copy what it wants to keep, since the next
        // fetch overwrites it.
        std::vector<char> row(m_output.length());
        while (cursor->fetchNext(status.get(), row.data()) == Firebird::IStatus::RESULT_OK)
            handle(m_output, row.data());
        // Closing explicitly lets a failure be reported. If the handler or a fetch throws before
        // this, the cursor is just released by its owner, and exceptions of the handler's own kind
        // pass through fbCall() unchanged.
        cursor.end([&](Firebird::IResultSet* c) { c->close(status.get()); });
    });
}

void forEachRow(Connection& connection, Firebird::ITransaction* transaction, const QByteArray& sql,
                const QVariantList& parameters,
                const std::function<void(const MessageLayout& layout, const char* row)>& handle)
{
    // The statement lives until the last row is handled and is freed on return, so a loop over the
    // same text prepares it each time.
    Statement statement(connection, transaction, sql);
    std::vector<char> input;
    const MessageLayout inputLayout = statement.bindParameters(parameters, input);
    statement.forEachRow(transaction, parameters.isEmpty() ? nullptr : &inputLayout, input.data(), handle);
}

namespace {

// A row of a result as values: integers as qint64, floating point as double, text decoded, null invalid.
QVariantList rowValues(const MessageLayout& out, const char* row)
{
    QVariantList values;
    values.reserve(out.count());
    for (int i = 0; i < out.count(); ++i) {
        const ColumnInfo& c = out.column(i);
        // Asked first, because the readers ignore the null flag and would turn a null into a
        // number or a text.
        if (out.isNull(row, i))
            values.append(QVariant());
        else if (MessageLayout::isInteger(c))
            values.append(QVariant(out.readInteger(row, i)));
        else if (MessageLayout::isFloat(c))
            values.append(QVariant(out.readDouble(row, i)));
        else
            values.append(QVariant(cp1251::decode(out.readBytes(row, i))));
    }
    return values;
}

} // namespace

// Collects the whole result in memory as values independent of the row buffer; forEachRow() suits
// large results better. The transaction stays open and remains the caller's.
QList<QVariantList> selectRows(Connection& connection, Firebird::ITransaction* transaction,
                               const QByteArray& sql, const QVariantList& parameters)
{
    QList<QVariantList> rows;
    forEachRow(connection, transaction, sql, parameters,
               [&](const MessageLayout& out, const char* row) { rows.append(rowValues(out, row)); });
    return rows;
}

// Prepares, binds and runs once in the caller's transaction; the change lasts only when the caller
// commits it.
void executeStatement(Connection& connection, Firebird::ITransaction* transaction, const QByteArray& sql,
                      const QVariantList& parameters)
{
    Statement statement(connection, transaction, sql);
    std::vector<char> input;
    const MessageLayout inputLayout = statement.bindParameters(parameters, input);
    statement.execute(transaction, parameters.isEmpty() ? nullptr : &inputLayout, input.data());
}

void forEachCommittedRow(Connection& connection, const QByteArray& sql, const QVariantList& parameters,
                         const std::function<void(const MessageLayout& layout, const char* row)>& handle)
{
    // Comes first because starting the transaction needs the connection's handle.
    connection.connect();
    // Declared outside the block that starts it, so that both the commit and the rollback below
    // can reach it.
    FbOwned<Firebird::ITransaction> transaction;
    fbCall([&] {
        FbStatus status;
        const FbOwned<Firebird::IXpbBuilder> tpb(
            FbClient::get().util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::TPB, nullptr, 0));
        // Sees what other transactions have committed so far. With record versions, a row being
        // changed elsewhere is read in its last committed version. The last tag makes the
        // transaction read-only.
        tpb->insertTag(status.get(), isc_tpb_read_committed);
        tpb->insertTag(status.get(), isc_tpb_rec_version);
        tpb->insertTag(status.get(), isc_tpb_read);
        transaction.reset(connection.handle()->startTransaction(
            status.get(), tpb->getBufferLength(status.get()), tpb->getBuffer(status.get())));
    });
    try {
        forEachRow(connection, transaction.get(), sql, parameters, handle);
        fbCall([&] {
            FbStatus status;
            // By now the cursor is closed and the statement freed, as both ended with
            // forEachRow().
            transaction.end([&](Firebird::ITransaction* t) { t->commit(status.get()); });
        });
    } catch (...) {
        FbStatus status;
        // Reached after an error in the reading, in the handler or in the commit; a commit that
        // throws leaves the transaction owned, so it can still be rolled back. A failing rollback
        // is dropped, and the first error goes on to the caller.
        transaction.endOrRelease([&](Firebird::ITransaction* t) { t->rollback(status.get()); });
        throw;
    }
}

// Differs from selectRows() in the transaction: it is opened and ended inside the call, so each
// call can see newer commits.
QList<QVariantList> selectCommitted(Connection& connection, const QByteArray& sql,
                                    const QVariantList& parameters)
{
    QList<QVariantList> rows;
    forEachCommittedRow(connection, sql, parameters,
                        [&](const MessageLayout& out, const char* row) { rows.append(rowValues(out, row)); });
    return rows;
}

} // namespace tarvela
