#pragma once

#include "data/FbOwned.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace tarvela {

class Connection;

// One column of a message (a row of a result, or the parameters of a statement).
struct ColumnInfo
{
    QByteArray name;     // the column's alias as the server reports it
    QByteArray field;    // the underlying field name, if any
    QByteArray relation; // the underlying table, if any
    unsigned type = 0;   // SQL_LONG, SQL_TEXT, ... without the nullable bit
    int subType = 0;
    unsigned length = 0; // bytes of the value (for SQL_VARYING without the length word)
    int scale = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    bool nullable = true;
};

// The layout of one message: its metadata and the position of every value.
class MessageLayout
{
public:
    MessageLayout() = default;
    explicit MessageLayout(Firebird::IMessageMetadata* metadata); // takes over one reference
    MessageLayout(MessageLayout&& other) noexcept = default;
    MessageLayout& operator=(MessageLayout&& other) noexcept = default;
    MessageLayout(const MessageLayout&) = delete;
    MessageLayout& operator=(const MessageLayout&) = delete;

    // A second layout over the same metadata.
    static MessageLayout share(const MessageLayout& other);

    Firebird::IMessageMetadata* metadata() const { return m_metadata.get(); }
    unsigned length() const { return m_length; }
    int count() const { return int(m_columns.size()); }
    const ColumnInfo& column(int i) const { return m_columns[std::size_t(i)]; }
    bool isValid() const { return bool(m_metadata); }

    // Reading and writing values inside a message buffer.
    bool isNull(const char* buffer, int i) const;
    void setNull(char* buffer, int i, bool null) const;
    // Integer columns (SQL_SHORT, SQL_LONG, SQL_INT64 of scale 0).
    qint64 readInteger(const char* buffer, int i) const;
    // Raw bytes of a text column; fixed-length text comes with its padding.
    QByteArrayView readBytes(const char* buffer, int i) const;
    double readDouble(const char* buffer, int i) const;
    // Writes text bytes into a text column; throws when they do not fit.
    void writeBytes(char* buffer, int i, QByteArrayView bytes) const;
    void writeInteger(char* buffer, int i, qint64 value) const;
    // Copies a value between messages whose columns have the same type.
    static void copyValue(const MessageLayout& from, const char* fromBuffer, int fromIndex,
                          const MessageLayout& to, char* toBuffer, int toIndex);

    static bool isInteger(const ColumnInfo& c);
    static bool isText(const ColumnInfo& c);
    static bool isFloat(const ColumnInfo& c);

private:
    FbOwned<Firebird::IMessageMetadata> m_metadata;
    unsigned m_length = 0;
    std::vector<ColumnInfo> m_columns;
};

// Builds the metadata of a message from column descriptions (types without the
// nullable bit).
MessageLayout buildLayout(const std::vector<ColumnInfo>& columns);

// A prepared statement of the connection's attachment.
class Statement
{
public:
    // Prepares sql (Windows-1251 bytes) with dialect 3 in a transaction of the
    // connection. Throws DatabaseError.
    Statement(Connection& connection, Firebird::ITransaction* transaction, const QByteArray& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Firebird::IStatement* handle() const { return m_statement.get(); }
    unsigned type() const { return m_type; }
    // The parameters' and the result's layouts as the server describes them;
    // result columns of types that the data layer does not read natively are
    // asked for as text.
    const MessageLayout& input() const { return m_input; }
    const MessageLayout& output() const { return m_output; }

    // Builds a parameter message from values (null QVariant, integers, doubles
    // or QString text) and returns its layout; the buffer is filled.
    MessageLayout bindParameters(const QList<QVariant>& values, std::vector<char>& buffer) const;

    FbOwned<Firebird::IResultSet> openCursor(Firebird::ITransaction* transaction, const MessageLayout* input,
                                             const char* inputBuffer);
    void execute(Firebird::ITransaction* transaction, const MessageLayout* input, const char* inputBuffer);
    // Opens the cursor and hands every row of the result, as a message buffer
    // of output(), to a function; the statement may run again with new parameters.
    void forEachRow(Firebird::ITransaction* transaction, const MessageLayout* input, const char* inputBuffer,
                    const std::function<void(const MessageLayout& layout, const char* row)>& handle);

private:
    FbOwned<Firebird::IStatement> m_statement;
    unsigned m_type = 0;
    MessageLayout m_input;
    MessageLayout m_output;
};

// Runs a statement with parameters and returns every row of its result:
// integers as qint64, floating point as double, text decoded (padding kept),
// null as an invalid QVariant. For catalogue reads, scripts and tests.
// Runs a statement with parameters and hands every row of its result, as the
// message buffer of the statement's output layout, to a function: for reads
// too large to be kept whole.
void forEachRow(Connection& connection, Firebird::ITransaction* transaction, const QByteArray& sql,
                const QVariantList& parameters,
                const std::function<void(const MessageLayout& layout, const char* row)>& handle);
QList<QVariantList> selectRows(Connection& connection, Firebird::ITransaction* transaction,
                               const QByteArray& sql, const QVariantList& parameters = {});
void executeStatement(Connection& connection, Firebird::ITransaction* transaction, const QByteArray& sql,
                      const QVariantList& parameters = {});
// The same read in a short read-only transaction of its own that sees what
// every connection has committed up to now, whatever the snapshot of the
// connection's own transaction (connects first when needed).
QList<QVariantList> selectCommitted(Connection& connection, const QByteArray& sql,
                                    const QVariantList& parameters = {});
// forEachRow in such a transaction: for a committed read of many rows that
// the caller takes from the message buffers itself.
void forEachCommittedRow(Connection& connection, const QByteArray& sql, const QVariantList& parameters,
                         const std::function<void(const MessageLayout& layout, const char* row)>& handle);

} // namespace tarvela
