#pragma once

#include "data/Connection.h"
#include "support/TestDatabase.h"

#include <QString>

// A connection of the program's kind (one transaction) to a test database.
struct DatabaseSession
{
    explicit DatabaseSession(const TestDatabase& db)
    {
        connection.setDatabaseName(db.name());
        connection.setUserName(db.user());
        connection.setPassword(db.password());
    }
    tarvela::Connection connection{QStringLiteral("TestDB")};
    tarvela::Transaction transaction{QStringLiteral("TestTr"), connection};
};
