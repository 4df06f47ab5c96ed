/*
 * Shows one database relation as an editable row set and writes each edited row back to the
 * server. Opening a cursor reads the catalogue, builds a select that ends with RDB$DB_KEY, and
 * then prepares the update, insert, delete and reread statements from that select's output layout.
 * Row buffers of this layout later feed the parameters: posting and deleting copy chosen columns
 * out of them, and a posted row is read back. The column index lists and prepared statements are
 * shared by these steps and are rebuilt at every opening, so they match the rows of the latest
 * cursor. Statements run in the connection's default transaction.
 */
#include "data/Table.h"

#include "core/Codec.h"
#include "data/Connection.h"
#include "data/FbClient.h"

#include <cstring>
#include <optional>

namespace tarvela {

namespace {

// Makes a delimited SQL identifier, which keeps its case and may hold any character. Quotes inside
// are doubled, so A"B becomes "A""B".
QByteArray quoted(const QByteArray& name)
{
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// The separator goes between parts, not after the last one: {a, b} with ", " gives "a, b", and an
// empty list gives an empty string.
QByteArray joined(const QList<QByteArray>& parts, const char* separator)
{
    QByteArray out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace

Table::Table(QString name, Connection& connection, QObject* parent)
    : Dataset(std::move(name), connection, parent)
{
}

// Closing happens here while the object is still a Table with its statements alive; in the base
// class destructor virtual calls no longer reach this class.
Table::~Table()
{
    closeInDestructor();
}

void Table::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    // A row being edited is stored before the rows are replaced; when the
    // server refuses it, the filter stays as it was.
    if (m_filtered)
        checkBrowse();
    // While filtering is off the text is just stored, and openCursor leaves it out of the select.
    m_filter = filter;
    if (m_filtered)
        requery();
}

// Fills m_plainTable, m_columns and m_primaryKey for openCursor and prepareModifications. They are
// cleared first, so a table missing from the catalogue counts as not plain and has no columns or
// key.
void Table::readCatalog()
{
    Connection& db = connection();
    Firebird::ITransaction* tra = db.defaultTransaction().handle();
    const QVariant name(m_tableName);

    m_plainTable = false;
    m_columns.clear();
    m_primaryKey.clear();

    const auto kind = selectRows(db, tra,
                                 "select iif(r.RDB$VIEW_BLR is null, 0, 1), coalesce(r.RDB$SYSTEM_FLAG, 0) "
                                 "from RDB$RELATIONS r where r.RDB$RELATION_NAME = ?",
                                 {name});
    // Views and system tables are not plain, and prepareModifications prepares no changes for
    // them.
    if (!kind.isEmpty())
        m_plainTable = kind[0][0].toInt() == 0 && kind[0][1].toInt() == 0;

    const auto columns = selectRows(db, tra,
                                    "select rf.RDB$FIELD_NAME, iif(f.RDB$COMPUTED_BLR is null, 0, 1) "
                                    "from RDB$RELATION_FIELDS rf "
                                    "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                    "where rf.RDB$RELATION_NAME = ? order by rf.RDB$FIELD_POSITION",
                                    {name});
    // Catalogue names may come padded with blanks; without trimming they would not equal the
    // column names of the select's output.
    for (const auto& row : columns)
        m_columns.push_back({row[0].toString().trimmed().toLatin1(), row[1].toInt() != 0});

    const auto key = selectRows(db, tra,
                                "select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c "
                                "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                                "where c.RDB$RELATION_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                "order by s.RDB$FIELD_POSITION",
                                {name});
    for (const auto& row : key)
        m_primaryKey.append(row[0].toString().trimmed().toLatin1());
}

FbOwned<Firebird::IResultSet> Table::openCursor()
{
    // The catalogue and the statements are read and prepared anew at every
    // opening, so a changed table is seen as it is now.
    dropStatements();
    readCatalog();

    const QByteArray table = quoted(cp1251::encode(m_tableName));
    QList<QByteArray> columnList;
    for (const CatalogColumn& c : m_columns)
        columnList.append(quoted(c.name));
    // RDB$DB_KEY goes last so that its index is simply the column count minus one. With columns A
    // and B, key A and no filter the text is: select "A", "B", RDB$DB_KEY from "T" order by "A".
    // The filter is taken as SQL text for the where clause.
    QByteArray select = "select " + (columnList.isEmpty() ? table + ".*" : joined(columnList, ", ")) +
                        ", RDB$DB_KEY from " + table;
    if (m_filtered && !m_filter.isEmpty())
        select += " where " + cp1251::encode(m_filter);
    QList<QByteArray> order;
    for (const QByteArray& k : std::as_const(m_primaryKey))
        order.append(quoted(k));
    // requery relies on this order to stop its search early when the key is one integer column.
    if (!order.isEmpty())
        select += " order by " + joined(order, ", ");
    m_selectText = select;

    m_select = std::make_unique<Statement>(connection(), connection().defaultTransaction().handle(), select);
    const MessageLayout& out = m_select->output();
    m_dbKeyColumn = out.count() - 1;
    m_keyColumns.clear();
    m_writableColumns.clear();
    // Sorts the output columns by index, leaving out the trailing RDB$DB_KEY. Key columns are kept
    // in the order of the result, not of the key; computed columns are left out of the writable
    // ones because the server does not accept values for them.
    for (int i = 0; i < m_dbKeyColumn; ++i) {
        const QByteArray& name = out.column(i).name;
        for (const QByteArray& k : std::as_const(m_primaryKey))
            if (k == name)
                m_keyColumns.push_back(i);
        bool computed = false;
        for (const CatalogColumn& c : m_columns)
            if (c.name == name)
                computed = c.computed;
        if (!computed)
            m_writableColumns.push_back(i);
    }
    // The layout has to be set from the new select before rows are fetched, since row buffers are
    // read through it.
    setLayout(MessageLayout::share(out));
    prepareModifications();
    return m_select->openCursor(connection().defaultTransaction().handle(), nullptr, nullptr);
}

// The two arrays are indexed by RowChange: 0 update, 1 insert, 2 delete. The user part carries its
// own trailing space, so the sentence stays well spaced when the name is empty.
QString missingRightText(const Connection& connection, RowChange change, const QString& table)
{
    static const char16_t* const texts[] = {u"Изменение не разрешено", u"Добавление не разрешено",
                                            u"Удаление не разрешено"};
    static const char* const rights[] = {"UPDATE", "INSERT", "DELETE"};
    const QString user = connection.userName().toUpper();
    return QStringLiteral("%1: у пользователя базы данных %2нет права %3 на таблицу %4")
        .arg(QString::fromUtf16(texts[int(change)]),
             user.isEmpty() ? QString() : u'«' + user + QStringLiteral("» "),
             QLatin1StringView(rights[int(change)]), table);
}

// Prepares the statement without executing it, so no data changes. Returns the refusal text when
// the server reports a missing privilege and nullopt when preparing succeeds; any other database
// error goes on to the caller.
std::optional<QString> missingRight(Connection& connection, const QByteArray& sql, RowChange change,
                                    const QString& table)
{
    try {
        connection.defaultTransaction().ensureStarted();
        Statement probe(connection, connection.defaultTransaction().handle(), sql);
    } catch (const DatabaseError& e) {
        if (e.hasCode(isc_no_priv))
            return missingRightText(connection, change, table);
        throw;
    }
    return std::nullopt;
}

// Returns null instead of throwing when the server refuses the statement. If a kind of change is
// given and the cause is a missing privilege, the text is kept for ownChangeRefusal.
std::unique_ptr<Statement> Table::tryPrepare(const QByteArray& sql, std::optional<RowChange> change)
{
    try {
        return std::make_unique<Statement>(connection(), connection().defaultTransaction().handle(), sql);
    } catch (const DatabaseError& e) {
        // A statement that the server refuses leaves only that kind of change impossible.
        if (change && e.hasCode(isc_no_priv))
            m_missingRight[int(*change)] = missingRightText(connection(), *change, m_tableName);
        return nullptr;
    }
}

const std::unique_ptr<Statement>& Table::statementFor(RowChange change) const
{
    return change == RowChange::Update ? m_update : change == RowChange::Insert ? m_insert : m_delete;
}

// An empty result means the change has a prepared statement. Otherwise the most specific reason
// wins: a recorded missing right, then statements dropped and not yet prepared again, then a
// read-only dataset.
QString Table::ownChangeRefusal(RowChange change) const
{
    if (statementFor(change))
        return {};
    if (const QString& missing = m_missingRight[int(change)]; !missing.isEmpty())
        return missing;
    // Dropped with a connection left for a new one: until the rows are read
    // on that, the server cannot be reached or they are still to be read.
    if (m_statementsDropped)
        return connection().isLost()
                   ? serverUnreachableText()
                   : QStringLiteral("Связь с сервером каталога восстановлена, но строки ещё не прочитаны "
                                    "заново: выберите «Обновить» (F5).");
    static const char* const texts[] = {"Cannot modify a read-only dataset",
                                        "Cannot insert into a read-only dataset",
                                        "Cannot delete from a read-only dataset"};
    return datasetError(QLatin1StringView(texts[int(change)])).message();
}

// Needs m_select, the column index lists and m_dbKeyColumn, so openCursor calls it last before
// opening the cursor. Each statement is prepared separately: without the delete right, for
// example, rows can still be updated and inserted.
void Table::prepareModifications()
{
    m_statementsDropped = false;
    setCanModify(false);
    for (QString& missing : m_missingRight)
        missing.clear();
    // The statements are still null here after dropStatements, so all three changes are refused as
    // read-only.
    if (!m_plainTable || m_writableColumns.empty())
        return;
    const QByteArray table = quoted(cp1251::encode(m_tableName));
    const MessageLayout& out = m_select->output();
    QList<QByteArray> assignments, names, marks;
    for (int i : m_writableColumns) {
        assignments.append(quoted(out.column(i).name) + " = ?");
        names.append(quoted(out.column(i).name));
        marks.append("?");
    }
    // Computed columns are included, and the order repeats the main select, so a reread row can
    // take the place of a row buffer.
    QList<QByteArray> all;
    for (int i = 0; i < m_dbKeyColumn; ++i)
        all.append(quoted(out.column(i).name));
    const QByteArray columns = joined(all, ", ");

    // The markers follow m_writableColumns and end with the row's RDB$DB_KEY; applyPost fills its
    // parameters in this same order.
    m_update = tryPrepare("update " + table + " set " + joined(assignments, ", ") + " where RDB$DB_KEY = ?",
                          RowChange::Update);
    m_insert = tryPrepare("insert into " + table + " (" + joined(names, ", ") + ") values (" +
                              joined(marks, ", ") + ")",
                          RowChange::Insert);
    m_delete = tryPrepare("delete from " + table + " where RDB$DB_KEY = ?", RowChange::Delete);
    // No kind of change is passed: if this cannot be prepared, changes still work and reread
    // returns an empty buffer.
    m_rereadByKey = tryPrepare("select " + columns + ", RDB$DB_KEY from " + table + " where RDB$DB_KEY = ?");
    if (!m_keyColumns.empty()) {
        QList<QByteArray> keyTerms;
        for (int i : m_keyColumns)
            keyTerms.append(quoted(out.column(i).name) + " = ?");
        m_rereadByPrimaryKey = tryPrepare("select " + columns + ", RDB$DB_KEY from " + table + " where " +
                                          joined(keyTerms, " and "));
    }
    setCanModify(m_update || m_insert || m_delete);
}

// The flag stays set until prepareModifications runs again, which lets ownChangeRefusal tell
// dropped statements from a read-only table.
void Table::dropStatements()
{
    m_statementsDropped = true;
    m_select.reset();
    m_update.reset();
    m_insert.reset();
    m_delete.reset();
    m_rereadByKey.reset();
    m_rereadByPrimaryKey.reset();
}

namespace {

// A parameter message with the types of chosen row columns, filled from a row.
struct Parameters
{
    MessageLayout layout;
    std::vector<char> buffer;
};

// Parameter k takes its type and value from row column columns[k], so the list must follow the
// order of the statement's markers. For {0, 2} the message has two values: row column 0, then row
// column 2.
Parameters parametersFrom(const MessageLayout& rowLayout, const char* row, const std::vector<int>& columns)
{
    std::vector<ColumnInfo> infos;
    for (int i : columns)
        infos.push_back(rowLayout.column(i));
    Parameters p{buildLayout(infos), {}};
    p.buffer.assign(p.layout.length(), 0);
    for (std::size_t k = 0; k < columns.size(); ++k)
        MessageLayout::copyValue(rowLayout, row, columns[k], p.layout, p.buffer.data(), int(k));
    return p;
}

} // namespace

// Executes the insert or update and returns the row as the server now holds it, or an empty buffer
// when it could not be read back. Throws when the statement for this change is not prepared.
std::vector<char> Table::applyPost(const char* row, bool insert)
{
    Firebird::ITransaction* tra = connection().defaultTransaction().handle();
    if (insert) {
        if (!m_insert)
            throw changeRefusedError(changeRefusal(RowChange::Insert));
        const Parameters p = parametersFrom(layout(), row, m_writableColumns);
        m_insert->execute(tra, &p.layout, p.buffer.data());
        // A new row has no RDB$DB_KEY in its buffer yet, so it is looked up by its primary key
        // values.
        return reread(row, true);
    }
    if (!m_update)
        throw changeRefusedError(changeRefusal(RowChange::Update));
    std::vector<int> columns = m_writableColumns;
    columns.push_back(m_dbKeyColumn);
    const Parameters p = parametersFrom(layout(), row, columns);
    m_update->execute(tra, &p.layout, p.buffer.data());
    return reread(row, false);
}

// Reads the stored row after a post, picking up computed columns and values changed by triggers.
// The result is empty when there is no suitable statement, as after an insert into a table without
// a primary key, or when no row matches.
std::vector<char> Table::reread(const char* row, bool byPrimaryKey)
{
    Statement* statement = byPrimaryKey ? m_rereadByPrimaryKey.get() : m_rereadByKey.get();
    // The fetch writes straight into a buffer of layout().length() bytes, so a statement with a
    // different message length must not be used.
    if (!statement || statement->output().length() != layout().length())
        return {};
    const std::vector<int> columns = byPrimaryKey ? m_keyColumns : std::vector<int>{m_dbKeyColumn};
    const Parameters p = parametersFrom(layout(), row, columns);
    std::vector<char> stored(layout().length(), 0);
    fbCall([&] {
        FbStatus status;
        FbOwned<Firebird::IResultSet> cursor =
            statement->openCursor(connection().defaultTransaction().handle(), &p.layout, p.buffer.data());
        const bool found = cursor->fetchNext(status.get(), stored.data()) == Firebird::IStatus::RESULT_OK;
        cursor.end([&](Firebird::IResultSet* c) { c->close(status.get()); });
        if (!found)
            stored.clear();
    });
    return stored;
}

void Table::applyDelete(const char* row)
{
    if (!m_delete)
        throw changeRefusedError(changeRefusal(RowChange::Delete));
    const Parameters p = parametersFrom(layout(), row, {m_dbKeyColumn});
    m_delete->execute(connection().defaultTransaction().handle(), &p.layout, p.buffer.data());
}

// Builds a byte string that identifies a row, for comparing rows before and after a requery. Each
// column adds a null flag byte and its raw value bytes; a varying column of length 10 adds 1 + 12
// bytes, as its two-byte length word is included. Without a primary key RDB$DB_KEY serves instead.
QByteArray Table::rowKey(const char* row) const
{
    const MessageLayout& l = layout();
    const std::vector<int> columns = m_keyColumns.empty() ? std::vector<int>{m_dbKeyColumn} : m_keyColumns;
    QByteArray key;
    for (int i : columns) {
        const ColumnInfo& c = l.column(i);
        key.append(char(l.isNull(row, i) ? 1 : 0));
        key.append(row + c.offset, c.type == SQL_VARYING ? c.length + 2 : c.length);
    }
    return key;
}

// Returns the index of the key column when the primary key is a single integer column present in
// the result, otherwise -1.
int Table::integerKeyColumn() const
{
    if (m_primaryKey.size() != 1 || m_keyColumns.size() != 1)
        return -1;
    return MessageLayout::isInteger(layout().column(m_keyColumns[0])) ? m_keyColumns[0] : -1;
}

// Runs the select again and tries to stay on the same row. A pending edit is settled first, and
// the key is taken before reopening because the row buffers are replaced then.
void Table::requery()
{
    requireActive();
    checkBrowse();
    const QByteArray key = hasCurrentRow() ? rowKey(rowBuffer(currentRow())) : QByteArray();
    // Set when the key is one non-null integer; the column index is looked up again after
    // reopening, as the table may have changed.
    std::optional<qint64> keyValue;
    if (const int column = integerKeyColumn();
        column >= 0 && hasCurrentRow() && !layout().isNull(rowBuffer(currentRow()), column))
        keyValue = layout().readInteger(rowBuffer(currentRow()), column);
    beginReset();
    try {
        reopenCursor();
        if (!key.isNull()) {
            // Find the row again, reading from the first. The rows come in the
            // order of the primary key: with a key of one integer column, the
            // first greater key means the row is gone, and the rest of the
            // result need not be read. Rows are fetched in small steps first,
            // so that a row near the top costs few rows.
            const int column = keyValue ? integerKeyColumn() : -1;
            int found = -1;
            for (int row = 0;; ++row) {
                // The step grows with the rows already held: from none, it asks for 16, then 16,
                // then 32, up to ChunkRows. The search ends when nothing more arrives.
                if (row >= rowCount() &&
                    (allFetched() || fetchMore(qBound(16, rowCount(), RowStore::ChunkRows)) == 0))
                    break;
                const char* buffer = rows()[std::size_t(row)];
                if (column >= 0) {
                    if (layout().isNull(buffer, column))
                        continue;
                    const qint64 value = layout().readInteger(buffer, column);
                    if (value == *keyValue)
                        found = row;
                    // Stops at a match or just past it: looking for 7 among 5, 8, 9, the loop ends
                    // at 8 with found still -1.
                    if (value >= *keyValue)
                        break;
                } else if (rowKey(buffer) == key) {
                    found = row;
                    break;
                }
            }
            // A vanished row gives way to the first one, or to -1 in an empty result. Listeners
            // are told after endReset, when the rows are complete.
            setCurrentQuietly(found >= 0 ? found : (rowCount() > 0 ? 0 : -1));
        }
    } catch (...) {
        // Each beginReset needs its endReset, on failure too, before the error goes on.
        endReset();
        throw;
    }
    endReset();
    Q_EMIT currentRowChanged(currentRow());
    emitEvent(DataEvent::RowsChanged);
}

} // namespace tarvela
