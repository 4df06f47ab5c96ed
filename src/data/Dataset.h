#pragma once

#include "core/Error.h"
#include "data/Statement.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvela {

class Connection;
class Dataset;

enum class DatasetState
{
    Inactive,
    Browse,
    Edit,
    Insert
};

// What a dataset tells its data sources: views follow every event, a detail
// dataset re-opens on those that change the master's current row or rows.
enum class DataEvent
{
    Opened,
    Closed,
    RowsChanged,    // a new result as a whole (re-query)
    CurrentChanged, // the cursor moved to another row
    StateChanged,   // entering edit or insert mode
    FieldChanged,   // one field's value changed while editing
    Posted,
    Cancelled,
    Deleted
};

// The kinds of change a dataset may make to the rows of the server.
enum class RowChange
{
    Update,
    Insert,
    Delete
};

enum class FieldType
{
    Integer,
    Text,
    Float
};

// A field object: a named column of a dataset's rows. Persistent fields are
// made by the dataset's owner and bound to the result's column of the same
// name (letter case ignored) at every opening; a dataset without them makes
// one field per result column at every opening.
class Field
{
public:
    Field(Dataset& dataset, QString fieldName, FieldType type, int size = 0);

    Dataset& dataset() const { return m_dataset; }
    const QString& fieldName() const { return m_fieldName; }
    FieldType type() const { return m_type; }
    // Characters of a text field: values are padded with blanks up to it and
    // values written are cut to it.
    int size() const { return m_size; }
    const QString& displayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Index of the bound column in the result; -1 while the dataset is closed.
    int column() const { return m_column; }

    // The value in the current row (the edit buffer while editing).
    bool isNull() const;
    qint32 asInteger() const;
    qint64 asLargeInt() const;
    QString asString() const;
    QVariant value() const; // null, qint64, double or QString

    // The value in any fetched row, without moving the cursor.
    bool isNullAt(int row) const;
    QString asStringAt(int row) const;
    QVariant valueAt(int row) const;

    // Writes into the row being edited or inserted.
    void setAsString(const QString& value);
    void setAsInteger(qint64 value);
    void clear();

private:
    friend class Dataset;
    QString stringIn(const char* buffer) const;
    QVariant valueIn(const char* buffer) const;
    Dataset& m_dataset;
    QString m_fieldName;
    QString m_displayLabel;
    FieldType m_type;
    int m_size;
    bool m_required = false;
    bool m_visible = true;
    int m_column = -1;
};

// Rows of one result kept in client memory: message buffers allocated from
// chunks of 1000 rows, in the order of the result.
class RowStore
{
public:
    static constexpr int ChunkRows = 1000;
    void reset(unsigned rowLength);
    char* allocate(); // a zeroed buffer for one row
    void releaseLast();

private:
    unsigned m_rowLength = 0;
    int m_usedInLast = ChunkRows;
    std::vector<std::unique_ptr<char[]>> m_chunks;
};

// A dataset over a result of the server: open and close, a cursor over rows
// fetched from the server when they are first needed and kept until close
// (both directions), fields, editing, and notifications.
class Dataset : public QObject
{
    Q_OBJECT

public:
    Dataset(QString name, Connection& connection, QObject* parent = nullptr);
    ~Dataset() override;

    const QString& name() const { return m_name; }
    Connection& connection() const { return m_connection; }
    DatasetState state() const { return m_state; }
    bool isActive() const { return m_state != DatasetState::Inactive; }

    // Opening runs the statement (connecting and starting the transaction
    // first when needed) and fetches the first row. Opening an open dataset
    // does nothing. On failure the dataset stays closed.
    void open();
    // A pending row is posted first (checkBrowse); when that is refused the
    // dataset stays open.
    void close();

    // Called once before the dataset is closed on behalf of a closing transaction.
    void closeForTransactionEnd(bool notify);
    // For a transaction that ends its snapshot and goes on: the cursor is
    // closed, the rows read so far stay, and no more are fetched.
    void releaseCursor();
    // Drops prepared statements (disconnect).
    virtual void dropStatements();

    // The after-close notification: runs after every close of an open dataset
    // (not while the dataset is being destroyed). An error it raises
    // propagates out of the close.
    void setAfterClose(std::function<void(Dataset&)> handler) { m_afterClose = std::move(handler); }
    // Runs each time a new row starts (insert, append) to give it initial
    // values; they count as untouched, so that leaving the row still drops it.
    void setOnNewRecord(std::function<void(Dataset&)> handler) { m_onNewRecord = std::move(handler); }
    // Tells the server's refusal of a post or a delete in the application's
    // words where it knows the rule; where it gives none, the server's text stays.
    void setRefusalWords(std::function<std::optional<QString>(const QString&)> words)
    {
        m_refusalWords = std::move(words);
    }

    // Fields.
    const QList<Field*>& fields() const { return m_fields; }
    Field* findField(const QString& name) const; // letter case ignored
    Field& fieldByName(const QString& name) const;
    Field& field(int index) const;
    // Adds a persistent field object (owned by the dataset).
    Field& addField(const QString& fieldName, FieldType type, int size = 0);

    // Rows and cursor.
    int rowCount() const { return int(m_rows.size()); } // rows fetched so far
    bool allFetched() const { return m_allFetched; }
    bool isEmpty() const { return m_rows.empty(); }
    int currentRow() const { return m_current; }
    bool hasCurrentRow() const { return m_current >= 0; }
    // True after next() found no row after the current one, or when empty.
    bool eof() const { return m_eof; }
    void first();
    void next();
    void prior();
    void last();
    // Moves to a row (fetching up to it); the row is clamped to the rows there are.
    void moveTo(int row);
    // Fetches up to count more rows; returns how many came.
    int fetchMore(int count = RowStore::ChunkRows);
    // Fetches every remaining row.
    void fetchAll();

    // Editing.
    bool canModify() const { return m_canModify; }
    // Why a change of that kind cannot be made here (every change is refused
    // for now, the dataset is read-only, the server refuses the right); empty
    // when it can.
    QString changeRefusal(RowChange change) const;
    // A reason that refuses every change while it is set, whatever the
    // dataset itself allows; an empty one refuses nothing.
    void setChangesRefused(const QString& reason) { m_refused = reason; }
    // Throws the refusal, if any.
    void requireChange(RowChange change) const;
    void edit();
    void insert(); // a new row at the current position
    void append(); // a new row after the last one
    // Posting and deleting make the change durable at once (see
    // Transaction::makeDurable); a refused post leaves the row in edit or
    // insert mode with the user's values.
    void post();
    void cancel();
    // A row in edit mode is posted first; a new row is dropped.
    void deleteRecord();
    // Before anything replaces or leaves the current row: a changed row in
    // edit or insert mode is posted, an unchanged one cancelled. Throws when
    // the post is refused; the row then stays as the user left it.
    void checkBrowse();

    // The current row as it was read (or last posted), also while an edit
    // changes it: the key that finds it again and one value per field, so
    // that a command that reads the rows anew can tell whether another
    // client changed it. Empty without a current row and for a new row.
    struct ReadRow
    {
        QByteArray key;
        QVariantList values;
    };
    ReadRow currentRowAsRead() const;

    // Raw access for fast readers: the row buffer and its layout.
    const MessageLayout& layout() const { return m_layout; }
    const char* rowBuffer(int row) const;

Q_SIGNALS:
    void aboutToReset();
    void resetDone();
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void dataEvent(tarvela::DataEvent event);

protected:
    // Prepares what is needed and returns an open cursor; sets the layout
    // through setLayout() first.
    virtual FbOwned<Firebird::IResultSet> openCursor() = 0;
    // Writes an edited (insert=false) or new row; returns the row as the
    // server stored it, in the same layout, or an empty buffer to keep ours.
    virtual std::vector<char> applyPost(const char* row, bool insert);
    virtual void applyDelete(const char* row);
    // Why the dataset itself cannot make a change of that kind; empty when it can.
    virtual QString ownChangeRefusal(RowChange change) const;

    void setLayout(MessageLayout layout) { m_layout = std::move(layout); }
    void setCanModify(bool canModify) { m_canModify = canModify; }
    // Error text that names the dataset: "name: message".
    DatabaseError datasetError(const QString& message) const;
    void requireActive() const;
    // Re-runs the statement in place of the old one without telling the views
    // of the closed state; afterwards the rows are new and the first is current.
    void reopenCursor();
    // The primary key or row identity of a row, for finding it again.
    virtual QByteArray rowKey(const char* row) const;
    void emitEvent(DataEvent event);
    // Closes without notifications; subclasses call it first in their destructor.
    void closeInDestructor();
    // Set when the after-close handler of a close failed, or an opening
    // failed for the connection (it could not be made, or was lost): whoever
    // closed the dataset to open it again was stopped before it was open (a
    // detail then follows its master's next row all the same, and says so
    // again). Any opening clears it first.
    bool refreshBroken() const { return m_refreshBroken; }
    // Runs the after-close handler as that broken close would have, before the
    // dataset is opened again.
    void notifyClosed();
    // While a new result is being read as a whole, row-level signals are held
    // back: the views get one reset at the end.
    void beginReset();
    void endReset();
    // Moves the cursor without notifications (inside a reset).
    void setCurrentQuietly(int row) { m_current = row; }
    const std::vector<char*>& rows() const { return m_rows; }

private:
    friend class Field;
    void bindFields();
    void unbindFields();
    void closeCursor();
    // Leaves a failed opening closed, its rows dropped.
    void failOpening();
    void doClose(bool notify);
    char* rowForWrite();
    void validateRow(const char* row) const;
    void setCurrent(int row);
    void startNewRow(int position);
    // Runs a post's or a delete's change durably; a refusal in the words set for it.
    void applyDurably(const std::function<void()>& change);

    QString m_name;
    Connection& m_connection;
    DatasetState m_state = DatasetState::Inactive;
    MessageLayout m_layout;
    FbOwned<Firebird::IResultSet> m_cursor;
    RowStore m_store;
    std::vector<char*> m_rows;
    std::vector<char> m_editBuffer;
    int m_current = -1;
    bool m_allFetched = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_canModify = false;
    bool m_destroying = false;
    bool m_refreshBroken = false;
    int m_resetting = 0;
    QList<Field*> m_fields;
    bool m_persistentFields = false;
    std::function<void(Dataset&)> m_afterClose;
    std::function<void(Dataset&)> m_onNewRecord;
    std::function<std::optional<QString>(const QString&)> m_refusalWords;
    QString m_refused;
};

} // namespace tarvela
Q_DECLARE_METATYPE(tarvela::DataEvent)
