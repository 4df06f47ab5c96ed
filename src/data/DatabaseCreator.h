#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvela {

class Connection;

// Splits an SQL script as isql reads it: statements end at the terminator
// (";" until a "SET TERM" changes it), quotes and comments are respected,
// comments are dropped, and isql's own SET commands are left out. COMMIT
// statements stay in the list.
QList<QByteArray> splitSqlScript(const QByteArray& script);

// Runs the statements of a script on a connected database, each data
// definition committed at once (as isql's autoddl does), COMMIT honoured, and
// everything committed at the end. Throws DatabaseError naming the statement.
void runSqlScript(Connection& connection, const QByteArray& script);

// Creates a database (a local file for the embedded engine, or host:path on a
// server) and runs the given script files, Windows-1251 text, in order. This
// is the one way the program, the tests and the benchmarks make a database.
void createDatabase(const QString& databaseName, const QString& user, const QString& password,
                    const QStringList& scriptFiles);

} // namespace tarvela
