/*
 * Creates a database under a unique name, lets a test query and change it, and removes it at the
 * end. The constructor settles the name and the credentials, and everything later uses those.
 * select() and execute() both go through withConnection(), which opens a new connection and
 * transaction for each call; mechanismName() and compositionRows() build on select(). The mode is
 * read from the environment each time, so the prefix variable must not change while an object
 * lives, or the destructor would take the wrong branch.
 */
#include "support/TestDatabase.h"

#include "core/Codec.h"
#include "data/Connection.h"
#include "data/DatabaseCreator.h"
#include "data/FbClient.h"
#include "data/Statement.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

QByteArray iniLine(const char* key, const QString& value)
{
    return QByteArray(key) + '=' + tarvela::cp1251::encode(value) + "\r\n";
}

} // namespace

bool TestDatabase::serverMode()
{
    // A variable that is set but empty counts as not set, which selects the embedded engine.
    return !qEnvironmentVariableIsEmpty("TARVELA_TEST_DB_PREFIX");
}

QStringList TestDatabase::catalogue()
{
    return {QStringLiteral("db/schema.sql"), QStringLiteral("db/procedures.sql")};
}

QStringList TestDatabase::rows()
{
    return catalogue() << QStringLiteral("tests/data/rows.sql");
}

QString TestDatabase::sourcePath(const QString& relative)
{
    return QStringLiteral(TARVELA_TEST_SOURCE_DIR "/") + relative;
}

TestDatabase::TestDatabase(const QStringList& scripts)
{
    // Id128 gives 32 hex digits without braces or dashes; the first 12 keep the names of separate
    // tests and runs apart on a shared server.
    const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (serverMode()) {
        // The prefix is joined as it stands, so a folder must end with its separator:
        // "localhost:/db/" gives "localhost:/db/t_<12 digits>.fdb".
        m_name = qEnvironmentVariable("TARVELA_TEST_DB_PREFIX") + QStringLiteral("t_%1.fdb").arg(unique);
        m_user = qEnvironmentVariable("TARVELA_TEST_DB_USER", QStringLiteral("SYSDBA"));
        m_password = qEnvironmentVariable("TARVELA_TEST_DB_PASSWORD");
    } else {
        m_name = m_dir.filePath(QStringLiteral("test_%1.gdb").arg(unique));
        m_user = QStringLiteral("SYSDBA");
    }
    QStringList files;
    for (const QString& s : scripts)
        files.append(QDir::isAbsolutePath(s) ? s : sourcePath(s));
    tarvela::createDatabase(m_name, m_user, m_password, files);
}

TestDatabase::~TestDatabase()
{
    if (!serverMode())
        return; // the temporary folder goes with its files
    // An exception that leaves a destructor ends the program, so a tarvela::Error from connecting
    // or dropping stops here.
    try {
        tarvela::Connection connection(QStringLiteral("DropDB"));
        connection.setDatabaseName(m_name);
        connection.setUserName(m_user);
        connection.setPassword(m_password);
        connection.connect();
        connection.dropDatabase();
    } catch (const tarvela::Error&) {
        // A database that cannot be dropped stays on the test server.
    }
}

void TestDatabase::writeConnectionSettings(const QString& folder) const
{
    QFile f(QDir(folder).filePath(QStringLiteral("database.ini")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write database.ini");
    f.write("[Connection]\r\n");
    f.write(iniLine("Database", m_name));
    f.write(iniLine("User", m_user));
    f.write(iniLine("Password", m_password));
    f.write("\r\n");
}

void TestDatabase::withConnection(
    const std::function<void(tarvela::Connection&, tarvela::Transaction&)>& work) const
{
    tarvela::Connection connection(QStringLiteral("CheckDB"));
    connection.setDatabaseName(m_name);
    connection.setUserName(m_user);
    connection.setPassword(m_password);
    // Declared after the connection, the transaction is destroyed before it, also when work throws
    // and the lines below are skipped.
    tarvela::Transaction transaction(QStringLiteral("CheckTr"), connection);
    transaction.ensureStarted();
    work(connection, transaction);
    // end() hands its error back as a value; throwing it keeps a failed end from looking like
    // success to the caller.
    if (auto error = transaction.end(false))
        throw tarvela::DatabaseError(*error);
    connection.disconnect();
}

QString TestDatabase::mechanismName(int id) const
{
    // value(0) on an empty result gives an empty row, and on that an invalid QVariant, whose text
    // is empty; so an unknown ID needs no check.
    return select("select NAME from TMECHANISM where ID = " + QByteArray::number(id))
        .value(0)
        .value(0)
        .toString()
        .trimmed();
}

QList<QVariantList> TestDatabase::select(const QByteArray& sql) const
{
    QList<QVariantList> rows;
    withConnection([&](tarvela::Connection& c, tarvela::Transaction& t) {
        rows = tarvela::selectRows(c, t.handle(), sql);
    });
    return rows;
}

QString TestDatabase::quantityEdgeRows()
{
    // In 6010 each path fits by itself (9223372036854775807 through 6000, and 1 directly) and only
    // their sum, 9223372036854775808, is out of range. In 6020 the single path already is: 2 *
    // 9223372036854775807.
    return QStringLiteral(R"(
  insert into TMECHANISM (ID, CLASS, NAME) values (6000, 'Прибор', 'Прибор большой');
  insert into TMECHANISM (ID, CLASS, NAME) values (6001, 'Модуль', 'Модуль большой');
  insert into TMECHANISM (ID, CLASS, NAME) values (6002, 'Узел', 'Узел большой');
  insert into TMECHANISM (ID, CLASS, NAME) values (6003, 'Деталь', 'Деталь большая');
  insert into TMECHANISM (ID, CLASS, NAME) values (6010, 'Прибор', 'Прибор с добавкой');
  insert into TMECHANISM (ID, CLASS, NAME) values (6020, 'Прибор', 'Прибор двойной');
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (6000, 6001, 218934409);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (6001, 6002, 6769801);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (6002, 6003, 6223);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (6010, 6000, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (6010, 6003, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (6020, 6000, 2);
)");
}

QStringList TestDatabase::compositionRows() const
{
    QStringList rows;
    // Sorting by both IDs gives a fixed order, so tests can compare whole lists; a row reads like
    // "6000:6001×218934409".
    for (const QVariantList& r :
         select("select MECHANISM_ID, CONSTITUENT_ID, QUANTITY from TCOMPOSITION order by 1, 2"))
        rows.append(QStringLiteral("%1:%2×%3")
                        .arg(r.value(0).toLongLong())
                        .arg(r.value(1).toLongLong())
                        .arg(r.value(2).toLongLong()));
    return rows;
}

void TestDatabase::execute(const QByteArray& sql) const
{
    withConnection([&](tarvela::Connection& c, tarvela::Transaction& t) {
        tarvela::executeStatement(c, t.handle(), sql);
    });
}
