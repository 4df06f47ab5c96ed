#pragma once

#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QUuid>

#include <functional>

// A user of the catalogue other than its owner, with the rights a test grants
// it. A server knows the user for the object's life; the embedded engine takes
// any user name without a password and applies its rights all the same.
class CatalogueUser
{
public:
    CatalogueUser(const TestDatabase& db, const QString& name) : m_db(db), m_name(name)
    {
        if (TestDatabase::serverMode()) {
            m_password = QUuid::createUuid().toString(QUuid::Id128).left(16);
            m_db.execute((QStringLiteral("create user ") + m_name + QStringLiteral(" password '") +
                          m_password + QStringLiteral("'"))
                             .toLatin1());
        }
    }
    ~CatalogueUser()
    {
        if (!TestDatabase::serverMode())
            return;
        try {
            m_db.execute((QStringLiteral("drop user ") + m_name).toLatin1());
        } catch (const tarvela::Error&) {
            // The test server's own security database goes with it.
        }
    }
    const QString& name() const { return m_name; }

    void grant(const QString& rights) const
    {
        m_db.execute((QStringLiteral("grant ") + rights + QStringLiteral(" to ") + m_name).toLatin1());
    }
    // What every session reads: the three tables, every procedure and
    // exception of the catalogue.
    void grantReading() const
    {
        grant(QStringLiteral("select on TMECHANISM"));
        grant(QStringLiteral("select on TACCOUNT"));
        grant(QStringLiteral("select on TCOMPOSITION"));
        for (const QVariantList& row : m_db.select("select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES "
                                                   "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"))
            grant(QStringLiteral("execute on procedure ") + row.at(0).toString());
        for (const QVariantList& row : m_db.select("select trim(RDB$EXCEPTION_NAME) from RDB$EXCEPTIONS "
                                                   "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"))
            grant(QStringLiteral("usage on exception ") + row.at(0).toString());
    }

    void writeConnectionSettings(const QString& folder, const QString& role = {}) const
    {
        QFile f(QDir(folder).filePath(QStringLiteral("database.ini")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write database.ini");
        f.write(tarvela::cp1251::encode(QStringLiteral("[Connection]\r\nDatabase=") + m_db.name() +
                                        QStringLiteral("\r\nUser=") + m_name +
                                        QStringLiteral("\r\nPassword=") + m_password +
                                        QStringLiteral("\r\nRole=") + role + QStringLiteral("\r\n\r\n")));
    }

    // A connection of this user of its own, for statements outside the program.
    void withConnection(const QString& role,
                        const std::function<void(tarvela::Connection&, tarvela::Transaction&)>& work) const
    {
        tarvela::Connection connection(QStringLiteral("UserDB"));
        connection.setDatabaseName(m_db.name());
        connection.setUserName(m_name);
        connection.setPassword(m_password);
        connection.setRoleName(role);
        tarvela::Transaction transaction(QStringLiteral("UserTr"), connection);
        transaction.ensureStarted();
        work(connection, transaction);
        transaction.end(false);
        connection.disconnect();
    }

private:
    const TestDatabase& m_db;
    QString m_name;
    QString m_password;
};
