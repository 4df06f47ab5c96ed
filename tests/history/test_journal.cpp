// The change journal in the database: what its triggers record for any
// client, that a refused change leaves nothing, that a desktop's role can only
// read it, the program's account and change groups, and the trim script.
#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "support/CatalogueUser.h"
#include "support/DatabaseSession.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

QStringList fixture()
{
    return TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s;
}

// Statement text as the catalogue stores it.
QByteArray sql(const QString& text)
{
    return cp1251::encode(text);
}

qint64 lastChange(const TestDatabase& db)
{
    return db.select("select coalesce(max(CHANGE_NO), 0) from TJOURNAL").value(0).value(0).toLongLong();
}

// The journal's rows after a change number, each as "TABLE KIND key old→new".
QStringList changesAfter(const TestDatabase& db, qint64 after)
{
    QStringList rows;
    for (const QVariantList& r :
         db.select("select TABLE_NAME || ' ' || KIND || ' ' || coalesce(MECHANISM_ID, '-') || '/' || "
                   "coalesce(CONSTITUENT_ID, '-') || ' ' || coalesce(OLD_MECHANISM_ID, '-') || '/' || "
                   "coalesce(OLD_CONSTITUENT_ID, '-') || ' ' || coalesce(OLD_QUANTITY, '-') || '>' || "
                   "coalesce(NEW_QUANTITY, '-') || ' ' || coalesce(trim(OLD_NAME), '-') || '>' || "
                   "coalesce(trim(NEW_NAME), '-') from TJOURNAL where CHANGE_NO > " +
                   QByteArray::number(after) + " order by CHANGE_NO"))
        rows.append(r.value(0).toString());
    return rows;
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainSqlIsJournaled();
    void refusedChangeLeavesNoRow();
    void clientRoleOnlyReads();
    void programCarriesAccountAndGroups();
    void trimScript();
};

// Statements of another client (no program, no context variables): one row per
// row changed, cascades included, with the server's user and no account.
void TestJournal::plainSqlIsJournaled()
{
    TestDatabase db(fixture());
    // The fixture's own rows are there from the start.
    QCOMPARE(db.select("select count(*) from TJOURNAL where KIND = 'I'").value(0).value(0).toInt(), 13 + 14);
    const qint64 start = lastChange(db);
    db.execute(sql(u"insert into TMECHANISM (ID, CLASS, NAME) values (40, 'Деталь', 'Шайба')"_s));
    db.execute(sql(u"update TMECHANISM set NAME = 'Шайба 6' where ID = 40"_s));
    db.execute("update TMECHANISM set NAME = NAME where ID = 40"); // nothing changes: nothing recorded
    db.execute("insert into TCOMPOSITION values (3, 40, 2)");
    db.execute(
        "update TCOMPOSITION set QUANTITY = QUANTITY + 1 where CONSTITUENT_ID = 5 and MECHANISM_ID < 12");
    db.execute("delete from TMECHANISM where ID = 40");
    QCOMPARE(changesAfter(db, start), (QStringList{
                                          u"TMECHANISM I 40/- -/- ->- ->Шайба"_s,
                                          u"TMECHANISM U 40/- 40/- ->- Шайба>Шайба 6"_s,
                                          u"TCOMPOSITION I 3/40 -/- ->2 ->-"_s,
                                          u"TCOMPOSITION U 3/5 3/5 1>2 ->-"_s,
                                          u"TCOMPOSITION U 7/5 7/5 2>3 ->-"_s,
                                          u"TCOMPOSITION U 11/5 11/5 2>3 ->-"_s,
                                          u"TMECHANISM D 40/- 40/- ->- Шайба 6>-"_s,
                                          u"TCOMPOSITION D 3/40 3/40 2>- ->-"_s,
                                      }));
    const QList<QVariantList> who =
        db.select("select distinct trim(DB_USER), ACCOUNT, GROUP_NO, TRANSACTION_NO, "
                  "iif(CHANGED_AT between dateadd(-1 hour to current_timestamp) and current_timestamp, 1, 0) "
                  "from TJOURNAL where CHANGE_NO > " +
                  QByteArray::number(start) + " and KIND = 'U' and TABLE_NAME = 'TCOMPOSITION'");
    QCOMPARE(who.size(), 1); // one statement: one transaction, one time
    QCOMPARE(who[0][0].toString(), db.user().toUpper());
    QVERIFY(who[0][1].isNull());
    QVERIFY(who[0][2].isNull());
    QCOMPARE(who[0][4].toInt(), 1);
    if (TestDatabase::serverMode()) {
        const QList<QVariantList> client =
            db.select("select CLIENT_ADDRESS, CLIENT_PROCESS from TJOURNAL where "
                      "CHANGE_NO = " +
                      QByteArray::number(start + 1));
        QVERIFY(!client[0][0].toString().isEmpty());
        QVERIFY(!client[0][1].toString().isEmpty());
    }
}

// A statement the database refuses leaves no journal row, whichever rule refused it.
void TestJournal::refusedChangeLeavesNoRow()
{
    TestDatabase db(fixture());
    const qint64 start = lastChange(db);
    const QByteArray refused[] = {
        "insert into TCOMPOSITION values (4, 1, 1)",                    // a cycle
        "update TCOMPOSITION set QUANTITY = 0 where MECHANISM_ID = 3",  // a quantity below 1, after one row
        "insert into TCOMPOSITION values (1, 2, 5)",                    // there already
        sql(u"insert into TMECHANISM values (1, 'Деталь', 'Дубль')"_s), // an ID that is taken
        sql(u"insert into TMECHANISM values (41, 'Нечто', 'Без класса')"_s), // no class word
        "update TMECHANISM set ID = 2 where ID = 1", // an ID that is taken, after cascades
    };
    for (const QByteArray& sql : refused) {
        bool failed = false;
        try {
            db.execute(sql);
        } catch (const Error&) {
            failed = true;
        }
        QVERIFY2(failed, sql.constData());
    }
    QCOMPARE(changesAfter(db, start), QStringList());
}

// A desktop's user with nothing but TARVELA_CLIENT reads the journal, and its
// changes are recorded under its name, but it cannot write, change or erase a
// journal row, switch the journal off or move its start.
void TestJournal::clientRoleOnlyReads()
{
    TestDatabase db(fixture() << u"db/roles.sql"_s);
    CatalogueUser desk(db, u"TARVELA_T_JOURNAL"_s);
    desk.grant(u"TARVELA_CLIENT"_s);
    const qint64 start = lastChange(db);
    desk.withConnection(u"TARVELA_CLIENT"_s, [&](Connection& c, Transaction& t) {
        executeStatement(c, t.handle(), "update TCOMPOSITION set QUANTITY = 7 where MECHANISM_ID = 1");
        QCOMPARE(selectRows(c, t.handle(), "select count(*) from TJOURNAL").value(0).value(0).toLongLong(),
                 start + 1);
        const QByteArray forbidden[] = {
            "insert into TJOURNAL (CHANGE_NO, CHANGED_AT, TRANSACTION_NO, TABLE_NAME, KIND) "
            "values (-1, current_timestamp, 0, 'TMECHANISM', 'I')",
            "update TJOURNAL set DB_USER = 'SOMEONE' where CHANGE_NO = 1",
            "delete from TJOURNAL",
            "update TJOURNAL_SINCE set SINCE = current_timestamp",
            "delete from TJOURNAL_SINCE",
            "alter trigger TCOMPOSITION_JOURNAL inactive",
            "drop table TJOURNAL",
            "select gen_id(GEN_TJOURNAL, 1000) from RDB$DATABASE",
        };
        for (const QByteArray& sql : forbidden) {
            // A refused statement is undone back to where it began; the transaction goes on.
            bool refused = false;
            try {
                if (sql.startsWith("select"))
                    selectRows(c, t.handle(), sql);
                else
                    executeStatement(c, t.handle(), sql);
            } catch (const DatabaseError& e) {
                refused = e.hasCode(isc_no_priv) || e.message().contains(u"no permission"_s);
                if (!refused)
                    qWarning() << e.message();
            }
            QVERIFY2(refused, sql.constData());
        }
    });
    QCOMPARE(changesAfter(db, start), QStringList{u"TCOMPOSITION U 1/2 1/2 2>7 ->-"_s});
    QCOMPARE(db.select("select trim(DB_USER) from TJOURNAL where CHANGE_NO > " + QByteArray::number(start))
                 .value(0)
                 .value(0)
                 .toString(),
             u"TARVELA_T_JOURNAL"_s);
    QCOMPARE(db.select("select count(*) from TJOURNAL").value(0).value(0).toLongLong(), start + 1);
    QCOMPARE(db.select("select count(*) from TJOURNAL_SINCE").value(0).value(0).toInt(), 1);
}

// The program's session: the account of its login, and one group number for
// the changes of one command; a change outside a group is a group of its own.
void TestJournal::programCarriesAccountAndGroups()
{
    TestDatabase db(fixture());
    const qint64 start = lastChange(db);
    DatabaseSession s(db);
    QList<Transaction::Group> closed;
    s.transaction.setGroupClosedHandler([&](const Transaction::Group& g) { closed.append(g); });
    s.connection.setSessionContext("TARVELA_ACCOUNT", u"Администратор"_s);
    const auto change = [&](const QByteArray& sql) {
        s.transaction.makeDurable([&] { executeStatement(s.connection, s.transaction.handle(), sql); });
    };
    {
        ChangeGroup group(s.transaction, u"Замена"_s);
        change("update TCOMPOSITION set QUANTITY = 5 where MECHANISM_ID = 1 and CONSTITUENT_ID = 2");
        {
            ChangeGroup inner(s.transaction, u"Внутри"_s); // joins the outer one
            change("update TCOMPOSITION set QUANTITY = 6 where MECHANISM_ID = 2 and CONSTITUENT_ID = 3");
        }
        try {
            change("insert into TCOMPOSITION values (4, 1, 1)"); // refused: nothing of it recorded
            QFAIL("the cycle was not refused");
        } catch (const Error&) {
        }
        QVERIFY(closed.isEmpty());
    }
    change("update TCOMPOSITION set QUANTITY = 7 where MECHANISM_ID = 1 and CONSTITUENT_ID = 2");
    {
        ChangeGroup nothing(s.transaction, u"Ничего"_s); // no change: no group closed, no number taken
    }
    // A reconnect keeps the account.
    s.connection.disconnect();
    change("update TCOMPOSITION set QUANTITY = 8 where MECHANISM_ID = 1 and CONSTITUENT_ID = 2");
    // Outside makeDurable, with the account cleared: as another client.
    s.connection.setSessionContext("TARVELA_ACCOUNT", QString());
    executeStatement(s.connection, s.transaction.handle(),
                     "update TCOMPOSITION set QUANTITY = 9 where MECHANISM_ID = 1 and CONSTITUENT_ID = 2");
    s.transaction.commitRetaining();

    QCOMPARE(closed.size(), 3);
    QCOMPARE(closed[0].label, u"Замена"_s);
    QVERIFY(closed[1].label.isEmpty());
    QVERIFY(closed[0].number < closed[1].number && closed[1].number < closed[2].number);
    const QList<QVariantList> rows =
        db.select("select GROUP_NO, ACCOUNT, NEW_QUANTITY from TJOURNAL where CHANGE_NO > " +
                  QByteArray::number(start) + " order by CHANGE_NO");
    QCOMPARE(rows.size(), 5);
    const QList<QVariant> groups = {closed[0].number, closed[0].number, closed[1].number, closed[2].number,
                                    QVariant()};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i][0], groups[i]);
        QCOMPARE(rows[i][1].toString(), i < 4 ? u"Администратор"_s : QString());
        QCOMPARE(rows[i][2].toInt(), 5 + i);
    }
}

// The administrator's script removes the rows older than the date written in
// it and moves the journal's start there; as shipped it removes nothing.
void TestJournal::trimScript()
{
    const QString isql = QStandardPaths::findExecutable(u"isql-fb"_s);
    QVERIFY2(!isql.isEmpty(), "isql-fb (firebird3.0-utils) is not installed");
    TestDatabase db(fixture());
    db.execute("update TJOURNAL set CHANGED_AT = '2026-03-01 12:00' where CHANGE_NO <= 10");
    db.execute("update TJOURNAL_SINCE set SINCE = '2026-02-01'");
    const qint64 total = lastChange(db);

    QFile source(TestDatabase::sourcePath(u"db/trim-journal.sql"_s));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray script = source.readAll();
    const auto run = [&](const QByteArray& text) {
        QTemporaryDir dir;
        QFile file(dir.filePath(u"trim.sql"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QStringList arguments{u"-q"_s, u"-user"_s, db.user(), u"-i"_s, file.fileName()};
        if (!db.password().isEmpty())
            arguments << u"-password"_s << db.password();
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(isql, arguments << db.name());
        QVERIFY(process.waitForFinished(60000));
    };
    run(script);
    QCOMPARE(db.select("select count(*) from TJOURNAL").value(0).value(0).toLongLong(), total);
    run(QByteArray(script).replace("KEEP_FROM", "2026-03-02"));
    QCOMPARE(db.select("select count(*), min(CHANGE_NO) from TJOURNAL").value(0),
             (QVariantList{total - 10, 11}));
    QCOMPARE(db.select("select cast(SINCE as varchar(24)) from TJOURNAL_SINCE").value(0).value(0).toString(),
             u"2026-03-02 00:00:00.0000"_s);
}

TARVELA_DB_TEST_MAIN(TestJournal)
#include "test_journal.moc"
