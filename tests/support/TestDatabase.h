#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <functional>

namespace tarvela {
class Connection;
class Transaction;
} // namespace tarvela

// A fresh catalogue database for one test, made by the program's own database
// creation from SQL files of the project (paths relative to the source tree).
//
// By default it is a file in a temporary folder, opened by the embedded
// engine. When TARVELA_TEST_DB_PREFIX is set (for example
// "localhost:/var/lib/tarvela-test/"), the database is created on that server
// instead, with TARVELA_TEST_DB_USER and TARVELA_TEST_DB_PASSWORD, and dropped
// at the end.
class TestDatabase
{
public:
    explicit TestDatabase(const QStringList& scripts);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The project's schema and procedures, the usual first two scripts.
    static QStringList catalogue();
    // The catalogue with 2,500 mechanisms (IDs 1 to 2500, "Механизм <ID>").
    static QStringList rows();
    static QString sourcePath(const QString& relative);
    static bool serverMode();
    // Statements for an execute block: quantities at the edge of 64 bits.
    // 6003 is in 6000 9223372036854775807 times (218934409 * 6769801 * 6223),
    // the largest 64-bit number; in 6010 once more than that, in 6020 twice that.
    static QString quantityEdgeRows();

    const QString& name() const { return m_name; }
    const QString& user() const { return m_user; }
    const QString& password() const { return m_password; }

    // Writes database.ini with a [Connection] section for this database into a folder.
    void writeConnectionSettings(const QString& folder) const;

    // Runs a SELECT on a connection of its own, committed at once: what another
    // program would see now.
    QList<QVariantList> select(const QByteArray& sql) const;
    void execute(const QByteArray& sql) const;
    // Every composition row as another program sees it now, ordered by whole
    // and constituent: "whole:constituent×quantity".
    QStringList compositionRows() const;
    // The name stored for a mechanism, without its padding; empty when there is none.
    QString mechanismName(int id) const;

private:
    void withConnection(const std::function<void(tarvela::Connection&, tarvela::Transaction&)>& work) const;

    QTemporaryDir m_dir;
    QString m_name;
    QString m_user;
    QString m_password;
};
