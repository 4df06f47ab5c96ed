/*
 * Cuts SQL script text into statements and runs them in order over one connection, which is how a
 * new database gets its contents. The script files are read first, then the database is created,
 * and each script is split completely before its first statement runs. Errors travel as
 * exceptions, so the first failing statement ends the run, while data definitions committed before
 * it stay committed.
 */
#include "data/DatabaseCreator.h"

#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/FbClient.h"
#include "data/Statement.h"

#include <QFile>

namespace tarvela {

namespace {

// isql commands that are not SQL; SET TERM is handled by the splitter.
bool isIsqlCommand(const QByteArray& upper)
{
    static const char* const commands[] = {
        "SET SQL DIALECT", "SET NAMES",    "SET AUTODDL", "SET ECHO",          "SET LIST",     "SET BAIL",
        "SET STATS",       "SET COUNT",    "SET HEADING", "SET PLAN",          "SET WARNINGS", "SET BLOB",
        "SET TIME",        "SET ROWCOUNT", "SET WIDTH",   "SET SQLDA_DISPLAY", "SET PLANONLY", "SET EXPLAIN"};
    // Only the beginning is compared, so arguments do not matter: SET NAMES WIN1251 matches SET
    // NAMES. The text must already be upper case with single blanks between words.
    for (const char* c : commands)
        if (upper.startsWith(c))
            return true;
    return false;
}

} // namespace

QList<QByteArray> splitSqlScript(const QByteArray& script)
{
    QList<QByteArray> statements;
    QByteArray terminator = ";";
    QByteArray current;
    const qsizetype n = script.size();

    // Closes the statement gathered so far; empty text is dropped, so two terminators in a row add
    // nothing.
    auto finish = [&] {
        const QByteArray text = current.trimmed();
        current.clear();
        if (text.isEmpty())
            return;
        const QByteArray upper = text.simplified().toUpper();
        if (upper.startsWith("SET TERM ")) {
            // "SET TERM ^ ;" arrives here as "SET TERM ^", and skipping nine characters leaves
            // "^". It is cut from the text as written, because upper-casing could change a
            // terminator made of letters.
            terminator = text.simplified().mid(9).trimmed();
            return;
        }
        if (isIsqlCommand(upper))
            return;
        statements.append(text);
    };

    for (qsizetype i = 0; i < n;) {
        const char c = script[i];
        if (c == '\'' || c == '"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    // A doubled quote is part of the literal, so 'it''s;' is copied whole and its
                    // semicolon ends nothing.
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            current += script.mid(i, j - i);
            i = j;
        } else if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            // Stops before the line break, which is then copied as ordinary text and keeps the
            // words on both sides apart.
            while (i < n && script[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            const qsizetype end = script.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
            current += ' ';
        } else if (QByteArrayView(script).sliced(i).startsWith(terminator)) {
            finish();
            i += terminator.size();
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement may lack a terminator.
    finish();
    return statements;
}

void runSqlScript(Connection& connection, const QByteArray& script)
{
    Transaction& transaction = connection.defaultTransaction();
    for (const QByteArray& statement : splitSqlScript(script)) {
        const QByteArray upper = statement.simplified().toUpper();
        if (upper == "COMMIT" || upper == "COMMIT WORK") {
            if (auto error = transaction.end(false))
                throw DatabaseError(*error);
            continue;
        }
        transaction.ensureStarted();
        try {
            Statement prepared(connection, transaction.handle(), statement);
            prepared.execute(transaction.handle(), nullptr, nullptr);
            // Firebird carries out data definitions at commit, so later statements can use a new
            // table only after this.
            if (prepared.type() == isc_info_sql_stmt_ddl) {
                if (auto error = transaction.end(false))
                    throw DatabaseError(*error);
            }
        } catch (const DatabaseError& e) {
            throw DatabaseError(e.message() + QStringLiteral("\nStatement: ") +
                                cp1251::decode(statement.left(200)));
        }
    }
    if (auto error = transaction.end(false))
        throw DatabaseError(*error);
}

void createDatabase(const QString& databaseName, const QString& user, const QString& password,
                    const QStringList& scriptFiles)
{
    // Reading every file before creating anything means that an unreadable script leaves no
    // half-made database.
    QList<QByteArray> scripts;
    for (const QString& file : scriptFiles) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(file, f.errorString()));
        scripts.append(f.readAll());
    }

    Connection connection(QStringLiteral("CreateDB"));
    connection.setDatabaseName(databaseName);
    connection.setUserName(user);
    connection.setPassword(password);
    Transaction transaction(QStringLiteral("CreateTr"), connection);
    connection.create();
    for (const QByteArray& script : std::as_const(scripts))
        runSqlScript(connection, script);
    connection.disconnect();
}

} // namespace tarvela
