#pragma once

#include <firebird/Interface.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tarvela {

class Dataset;
class Connection;

// The one transaction in which every dataset of a connection works. It starts
// with an empty parameter block (the server's defaults: snapshot, read-write,
// waiting on locks) when the first dataset opens, and ends only when the
// connection is closed or the transaction destroyed, by a commit; a failed
// commit is rolled back.
class Transaction
{
public:
    Transaction(QString name, Connection& connection);
    ~Transaction();

    const QString& name() const { return m_name; }
    bool isActive() const { return m_transaction != nullptr; }
    Firebird::ITransaction* handle() const { return m_transaction; }

    // Starts the transaction when it is not running (connects first when needed).
    void ensureStarted();

    // The forced end by the default action: every dataset still open is closed
    // (with after-close notifications when notify is true), then the commit is
    // sent; if it fails, a rollback is sent instead. Returns the commit's error
    // message, if any; an error from an after-close handler is rethrown after
    // the transaction has ended.
    std::optional<QString> end(bool notify);

private:
    QString m_name;
    Connection& m_connection;
    Firebird::ITransaction* m_transaction = nullptr;
};

// A connection to one Firebird database: a file path (embedded engine) or
// host:path (a server). Text travels as bytes: no connection character set.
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

    // The name handed to the client library: a local path with native separators;
    // a name with a host part is passed unchanged.
    QByteArray attachName() const;

    // Runs before every connect (the data module reads its settings there).
    void setBeforeConnect(std::function<void()> hook) { m_beforeConnect = std::move(hook); }

    bool isConnected() const { return m_attachment != nullptr; }
    // Connects; does nothing when connected. Throws DatabaseError.
    void connect();
    // Creates the database (SQL dialect 3, no default character set) and stays connected.
    void create();
    // Ends the transaction (commit), drops every prepared statement and detaches.
    void disconnect();
    // Drops the connected database and its file.
    void dropDatabase();

    Transaction& defaultTransaction() { return *m_transaction; }
    void setDefaultTransaction(Transaction* transaction) { m_transaction = transaction; }
    Firebird::IAttachment* handle() const { return m_attachment; }

    // Datasets register themselves so that the transaction end and the
    // disconnect can reach them.
    void registerDataset(Dataset* dataset);
    void unregisterDataset(Dataset* dataset);
    const QList<Dataset*>& datasets() const { return m_datasets; }

private:
    void attach(bool create);

    QString m_name;
    QString m_databaseName;
    QString m_userName;
    QString m_password;
    Firebird::IAttachment* m_attachment = nullptr;
    Transaction* m_transaction = nullptr;
    QList<Dataset*> m_datasets;
    std::function<void()> m_beforeConnect;
};

} // namespace tarvela
