#pragma once

#include "data/FbOwned.h"

#include <firebird/Interface.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace tarvela {

class Dataset;
class Connection;
class DatabaseError;

// The one transaction in which every dataset of a connection works. It starts
// when the first dataset opens: snapshot, read-write, waiting on locks as the
// server's defaults are, but at most lockTimeoutSeconds for a row that
// another connection is changing, so that a conflict becomes an error instead
// of a window frozen until the other program ends. Each change is made
// durable as it happens (makeDurable); the transaction itself ends only when
// the connection is closed or the transaction destroyed, by a commit; a failed
// commit is rolled back.
class Transaction : public QObject
{
    Q_OBJECT

public:
    Transaction(QString name, Connection& connection);
    ~Transaction();

    const QString& name() const { return m_name; }
    bool isActive() const { return bool(m_transaction); }
    Firebird::ITransaction* handle() const { return m_transaction.get(); }

    static constexpr int lockTimeoutSeconds = 5;

    // Starts the transaction when it is not running (connects first when needed).
    void ensureStarted();

    // Makes everything done so far permanent and goes on in the same
    // transaction: its snapshot, its open cursors and the datasets' rows stay
    // as they are (the server's commit retaining). Throws DatabaseError; then
    // nothing is committed and the transaction goes on.
    void commitRetaining();

    // The one way a change reaches the database for good: runs the change (its
    // statements in this transaction) and commits it retaining. When the change
    // or the commit fails, what the change did is undone, back to a savepoint
    // set before it, so that nothing of it is committed later with another
    // change; then the error is thrown, in words the user can act on for a
    // conflict with another connection or a missing right. A call inside the
    // change of another runs as part of the outer one.
    void makeDurable(const std::function<void()>& change);
    // Whether a makeDurable() change is running: then nothing may be
    // committed until it ends.
    bool changing() const { return m_changeDepth > 0; }

    // Ends the snapshot without losing anything, so that later statements see
    // what other connections have committed: every dataset's pending row is
    // posted, the work is committed, and the transaction starts anew. The open
    // datasets keep the rows they have read and fetch no more; re-open or
    // re-query them. Throws, with nothing ended, when a post or the commit fails.
    void restart();

    // The forced end by the default action: every dataset still open is closed
    // (with after-close notifications when notify is true), then the commit is
    // sent; if it fails, a rollback is sent instead. Returns the commit's
    // error, if any; an error from an after-close handler is rethrown after
    // the transaction has ended.
    std::optional<DatabaseError> end(bool notify);

    // A change group of the journal: the changes of one command, which the
    // history shows and undo takes back as one (see ChangeGroup).
    struct Group
    {
        qint64 number = 0; // the journal's GROUP_NO; 0 before the group's first change
        QString label;     // what the command was, for the undo item; may be empty
        bool changed = false;
    };
    // Called when the outermost group has closed after at least one durable change.
    void setGroupClosedHandler(std::function<void(const Group&)> handler)
    {
        m_groupClosed = std::move(handler);
    }

Q_SIGNALS:
    // After a change was made durable and after a restart: what the views
    // computed from the catalogue may show has changed.
    void catalogueChanged();

private:
    friend class ChangeGroup;
    friend class Connection;
    // Lets the transaction of a connection that is being left go: a commit,
    // else a rollback, else the handle is released; the datasets are left alone.
    void abandon();
    void executeControl(const char* sql);
    void undoChange();
    void openGroup(const QString& label);
    void closeGroup() noexcept;
    void numberGroup();

    QString m_name;
    Connection& m_connection;
    FbOwned<Firebird::ITransaction> m_transaction;
    int m_changeDepth = 0;
    int m_groupDepth = 0;
    Group m_group;
    std::function<void(const Group&)> m_groupClosed;
};

// The changes of one command as one change group of the journal, so that the
// history shows them together and undo takes them back in one step. Open one
// on the stack for the command's whole work; every change made through
// Transaction::makeDurable while it lives (one or many, also through
// CatalogueEditor or a dataset's post) carries its number:
//
//     ChangeGroup group(*dm.TarvelaTr, u"Замена в составах"_s);
//     for (...) editor.changeQuantity(...);
//
// Groups nest: an inner one joins the outer. A change made with no group open
// is a group of its own. The label names the command in the undo item
// ("Отменить: <label>"); empty, the item describes the change itself.
class ChangeGroup
{
public:
    explicit ChangeGroup(Transaction& transaction, const QString& label = {});
    ~ChangeGroup();
    ChangeGroup(const ChangeGroup&) = delete;
    ChangeGroup& operator=(const ChangeGroup&) = delete;

private:
    Transaction& m_transaction;
};

// Whether the server refused a change because another connection changed or
// is changing the same data (an update conflict, a deadlock, a lock that was
// not released in time).
bool isConcurrentChangeError(const DatabaseError& error);

// A connection to one Firebird database: a file path (embedded engine) or
// host:path (a server). Text travels as bytes: no connection character set.
// The line a login that a server left unanswered until the timeout begins with.
QString silentServerText(int timeout);

class Connection
{
public:
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return m_name; }

    void setDatabaseName(const QString& name) { m_databaseName = name; }
    const QString& databaseName() const { return m_databaseName; }
    void setUserName(const QString& user) { m_userName = user; }
    const QString& userName() const { return m_userName; }
    void setPassword(const QString& password) { m_password = password; }
    // Seconds to wait for a server: for the connection to be made, and for an
    // answer before a server that has stopped answering is taken as lost.
    static constexpr int defaultTimeout = 15;
    void setTimeout(int seconds) { m_timeout = seconds > 0 ? seconds : defaultTimeout; }
    int timeout() const { return m_timeout; }
    // A database on a server, not one the embedded engine opens.
    bool isRemote() const;
    // The SQL role the connection works in (its rights); empty: none.
    void setRoleName(const QString& role) { m_roleName = role; }
    const QString& roleName() const { return m_roleName; }

    // The name handed to the client library: a local path with native separators;
    // a name with a host part is passed unchanged.
    QByteArray attachName() const;

    // Runs before every connect (the data module reads its settings there).
    void setBeforeConnect(std::function<void()> hook) { m_beforeConnect = std::move(hook); }

    bool isConnected() const { return bool(m_attachment); }
    // Left by reconnect() and not connected again since: the server could
    // not be reached, and the statements of the datasets are gone.
    bool isLost() const { return m_lost; }
    // Connects; does nothing when connected. Throws DatabaseError.
    void connect();
    // Creates the database (SQL dialect 3, no default character set) and stays connected.
    void create();
    // Ends the transaction (commit), drops every prepared statement and detaches.
    void disconnect();
    // Connects anew with the same settings, for a connection that its server
    // has lost: the old one is left (a commit is tried, since every change
    // is durable already nothing else is lost), the transaction starts again,
    // and the open datasets keep the rows they have read and fetch no more;
    // re-query them. Throws DatabaseError when the new connection fails; it
    // is then tried again by the next statement. Until one succeeds, a server
    // that cannot be reached is said as serverUnreachableError() says it.
    void reconnect();
    // Drops the connected database and its file.
    void dropDatabase();

    Transaction& defaultTransaction() { return *m_transaction; }
    void setDefaultTransaction(Transaction* transaction) { m_transaction = transaction; }
    Firebird::IAttachment* handle() const { return m_attachment.get(); }

    // A context variable of the session (USER_SESSION), such as the account
    // that the journal records: set now when a transaction runs, and again
    // after every connect. An empty value clears it.
    void setSessionContext(const QByteArray& name, const QString& value);
    // Whether the catalogue keeps a journal (older catalogues and bare test
    // databases do not); asked once per connection.
    bool hasJournal(Firebird::ITransaction* transaction);

    // Datasets register themselves so that the transaction end and the
    // disconnect can reach them.
    void registerDataset(Dataset* dataset);
    void unregisterDataset(Dataset* dataset);
    const QList<Dataset*>& datasets() const { return m_datasets; }

private:
    void attach(bool create);
    // The attachment itself, without the watch that follows it.
    void attachNow(bool create);
    // Detaches, or releases an attachment that cannot detach (its server gone).
    void detach();
    friend class Transaction;
    void applySessionContext(Firebird::ITransaction* transaction);

    QString m_name;
    QString m_databaseName;
    QString m_userName;
    QString m_password;
    int m_timeout = defaultTimeout;
    QString m_roleName;
    FbOwned<Firebird::IAttachment> m_attachment;
    Transaction* m_transaction = nullptr;
    QList<Dataset*> m_datasets;
    std::function<void()> m_beforeConnect;
    QList<std::pair<QByteArray, QString>> m_context;
    bool m_contextPending = false;
    std::optional<bool> m_hasJournal;
    // Left by reconnect() and not connected again since.
    bool m_lost = false;
};

} // namespace tarvela
