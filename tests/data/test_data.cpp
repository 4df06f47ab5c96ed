// The data layer against real embedded databases made from the project's SQL.
#include "core/Codec.h"
#include "core/Error.h"
#include "data/DataUnit.h"
#include "data/DatasetModel.h"
#include "data/FbClient.h"
#include "data/Statement.h"
#include "support/ModalWatcher.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace tarvela;

namespace {

// The mechanism grid's columns: ID, class, and the name, which can be edited.
QList<GridColumn> mechanismColumns()
{
    // The tests address these columns by number: column 0 gives the ID, and column 2 is the one
    // that setData() can edit. Changing the order here changes what those indexes mean.
    QList<GridColumn> columns(3);
    columns[0].fieldName = QStringLiteral("ID");
    columns[1].fieldName = QStringLiteral("Class");
    columns[2].fieldName = QStringLiteral("Name");
    columns[2].readOnly = false;
    return columns;
}

// Takes the first argument of each recorded signal as a DataEvent and counts those equal to the
// wanted one. The spy keeps every event since it was created, so callers compare running totals: 1
// after one re-query, 2 after the next.
int countEvents(const QSignalSpy& spy, DataEvent event)
{
    int n = 0;
    for (const auto& args : spy)
        n += args.at(0).value<DataEvent>() == event ? 1 : 0;
    return n;
}

} // namespace

// Runs the data module against real databases. Before each test, and each row of a data-driven
// one, init() builds a fresh module on the shared database, and cleanup() takes it down again. A
// test that changes data must make a TestDatabase of its own and move the module to it, in most
// cases through openTableOn(), because the other tests count on the shared one holding IDs 1 to
// 2500 with their original names. Rows are addressed from 0, so row n of the unfiltered table
// holds ID n + 1.
class TestData : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db; // shared, left unchanged by the tests that use it
    // Owns the folder on disk: resetting it deletes the folder together with its database.ini.
    std::unique_ptr<QTemporaryDir> m_work;
    // Taken once, before any test changes the current folder; cleanup() returns here each time.
    QString m_oldDir;
    std::unique_ptr<TMainDM> m_dm;

    // A data module on a database, in a working folder with its database.ini.
    void startModule(const TestDatabase& db)
    {
        // The order matters. TMainDM is given no database; it finds one through database.ini in
        // the current folder, so the file must be written and the folder made current before the
        // module is constructed.
        m_work = std::make_unique<QTemporaryDir>();
        db.writeConnectionSettings(m_work->path());
        QDir::setCurrent(m_work->path());
        m_dm = std::make_unique<TMainDM>();
    }

    // A data module of its own on a database that the test changes, its table open.
    Table& openTableOn(const TestDatabase& db)
    {
        // init() has already put a module on the shared database. It has to go first, together
        // with its folder, or the test would change rows that other tests read.
        cleanup();
        startModule(db);
        m_dm->MechanismT->open();
        return *m_dm->MechanismT;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The signal's argument has to be a registered type for QSignalSpy to record it and
        // countEvents() to read it back.
        qRegisterMetaType<DataEvent>();
        m_oldDir = QDir::currentPath();
        m_db = std::make_unique<TestDatabase>(TestDatabase::rows());
    }

    // Nothing is connected yet after this: the connection comes with the first open() or an
    // explicit connect(). Tests can therefore still alter the settings.
    void init() { startModule(*m_db); }

    void cleanup()
    {
        // The module goes first, while its working folder still exists; then the process leaves
        // the folder, and only then is it deleted. Tests that change data call this in the middle
        // as well, and some have already reset the module, so it must work when there is nothing
        // left to release.
        m_dm.reset();
        QDir::setCurrent(m_oldDir);
        m_work.reset();
    }

    void missingClientLibrary()
    {
        // The library is loaded once per process; the message names the library looked for.
        QCOMPARE(FbClient::missingLibraryMessage(QStringLiteral("libfbclient.so.2")),
                 QStringLiteral("InterBase library libfbclient.so.2 not found in the path. "
                                "Please install InterBase to use this functionality"));
    }

    void connectionFailureCarriesServerMessage()
    {
        // With a server the failure would come from the server's side and its text could differ
        // from the one compared below.
        if (TestDatabase::serverMode())
            QSKIP("a missing local file is an embedded case");
        // With an empty handler nothing of the module's own runs before the attach, so the name
        // set next is the one that is tried.
        m_dm->TarvelaDB->setBeforeConnect({});
        m_dm->TarvelaDB->setDatabaseName(QDir(m_work->path()).filePath(QStringLiteral("missing.gdb")));
        try {
            m_dm->TarvelaDB->connect();
            QFAIL("connected to a missing file");
        } catch (const DatabaseError& e) {
            // Three things are checked about the form of the text: it begins with the server's own
            // first line, it has more than one line, and its final full stop has been removed.
            QVERIFY2(e.message().startsWith(QStringLiteral("I/O error during \"open\" operation for file")),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains(u'\n'));
            QVERIFY(!e.message().endsWith(u'.'));
        }
        // A failed attach must leave no half-open state: neither the connection nor its
        // transaction may count as started.
        QVERIFY(!m_dm->TarvelaDB->isConnected());
        QVERIFY(!m_dm->TarvelaTr->isActive());
    }

    void databaseNameUsesNativeSeparators()
    {
        // This connection is never opened; attachName() works from the name alone. A local path
        // gets forward slashes, while a name with a host in front keeps its backslashes, since
        // that path is read on the other machine.
        Connection c(QStringLiteral("C"));
        c.setDatabaseName(QStringLiteral("database\\Tarvela.gdb"));
        QCOMPARE(c.attachName(), QByteArray("database/Tarvela.gdb"));
        c.setDatabaseName(QStringLiteral("localhost:C:\\db\\x.gdb"));
        QCOMPARE(c.attachName(), QByteArray("localhost:C:\\db\\x.gdb"));
    }

    void openingConnectsAndStartsTheTransaction()
    {
        // Constructing the module must not touch the database; the open() below is what connects
        // and starts the transaction, in one call.
        QVERIFY(!m_dm->TarvelaDB->isConnected());
        m_dm->MechanismT->open();
        QVERIFY(m_dm->TarvelaDB->isConnected());
        QVERIFY(m_dm->TarvelaTr->isActive());
        // The module adds RDB$DB_KEY, Firebird's own address of a row, to the three fields it
        // declares. Names are quoted, so they must be in the upper case in which the catalogue
        // stores them.
        const QByteArray select = m_dm->MechanismT->selectText();
        QCOMPARE(
            select,
            QByteArray("select \"ID\", \"CLASS\", \"NAME\", RDB$DB_KEY from \"TMECHANISM\" order by \"ID\""));
        QVERIFY(m_dm->MechanismT->canModify());
    }

    void textFieldsArePaddedToTheirSize()
    {
        m_dm->MechanismT->open();
        m_dm->MechanismT->moveTo(1); // ID 2: 'Узел'
        QCOMPARE(m_dm->MechanismTID->asInteger(), 2);
        // The fields have fixed sizes, 20 for the class and 80 for the name, and their text comes
        // back filled with spaces. This is why other tests trim a name before comparing it, except
        // where it fills all 80 places.
        QCOMPARE(m_dm->MechanismTClass->asString(), QStringLiteral("Узел").leftJustified(20, u' '));
        QCOMPARE(m_dm->MechanismTName->asString(), QStringLiteral("Механизм 2").leftJustified(80, u' '));
    }

    void filterIsTheServersCondition_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstId");
        QTest::newRow("parts") << QStringLiteral("(Class = 'Деталь')") << 500 << 3;
        QTest::newRow("devices or materials")
            << QStringLiteral("(Class = 'Прибор') OR (Class = 'Материал')") << 1000 << 4;
        // No row can match, so there is no first ID; the -1 only fills the column, as the test
        // returns before it would be compared.
        QTest::newRow("nothing") << QStringLiteral("(0=1)") << 0 << -1;
        // The filter is free SQL, not only a choice of classes. IDs 2491 to 2500 pass, which makes
        // 10 rows.
        QTest::newRow("any condition") << QStringLiteral("ID > 2490") << 10 << 2491;
    }

    void filterIsTheServersCondition()
    {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        QFETCH(int, firstId);
        Table& t = *m_dm->MechanismT;
        t.open();
        t.setFilter(filter);
        // The filter goes into the statement word for word, encoded as cp1251, between the select
        // and its ordering. The server judges it, not the program.
        QVERIFY(t.selectText().endsWith(" where " + cp1251::encode(filter) + " order by \"ID\""));
        // rowCount() counts only the rows fetched so far, so the total is known only after this.
        t.fetchAll();
        QCOMPARE(t.rowCount(), rows);
        if (rows == 0) {
            QVERIFY(!t.hasCurrentRow());
            return;
        }
        QCOMPARE(m_dm->MechanismTID->asInteger(), firstId);
        // Ordered by ID ascending.
        int previous = -1;
        // Walks from the first row to the end. The start value of -1 is below every ID, so the
        // first row passes too, and a repeated or misplaced ID fails the strict comparison.
        for (t.first(); !t.eof(); t.next()) {
            QVERIFY(m_dm->MechanismTID->asInteger() > previous);
            previous = m_dm->MechanismTID->asInteger();
        }
    }

    void requeryKeepsTheCurrentRowByKey()
    {
        Table& t = *m_dm->MechanismT;
        t.open();
        // RowsChanged stands for one re-query here, so its count shows whether setFilter() really
        // went to the server.
        QSignalSpy events(&t, &Dataset::dataEvent);
        t.setFilter(QString()); // the text in force: nothing happens
        QCOMPARE(countEvents(events, DataEvent::RowsChanged), 0);

        t.moveTo(1502); // ID 1503, a part
        QCOMPARE(m_dm->MechanismTID->asInteger(), 1503);
        t.setFilter(QStringLiteral("(Class = 'Деталь') OR (Class = 'Узел')"));
        QCOMPARE(countEvents(events, DataEvent::RowsChanged), 1);
        QCOMPARE(m_dm->MechanismTID->asInteger(), 1503); // still admitted: still current
        // The same text again, now with a filter that is not empty: the count must stay at 1.
        t.setFilter(QStringLiteral("(Class = 'Деталь') OR (Class = 'Узел')"));
        QCOMPARE(countEvents(events, DataEvent::RowsChanged), 1);

        t.setFilter(QStringLiteral("(Class = 'Прибор')"));
        QCOMPARE(countEvents(events, DataEvent::RowsChanged), 2);
        QCOMPARE(m_dm->MechanismTID->asInteger(), 5); // gone: the first row
        t.setFilter(QStringLiteral("(0=1)"));
        // With no rows there is no current row, and a field reads as null instead of keeping the
        // last value it showed.
        QVERIFY(!t.hasCurrentRow());
        QVERIFY(m_dm->MechanismTID->isNull());
    }

    void filterOnAClosedTable()
    {
        // setFilter() stores the text before it tries to re-query. On a closed table it therefore
        // throws and still keeps the filter, which the next open() uses.
        Table& t = *m_dm->MechanismT;
        try {
            t.setFilter(QStringLiteral("(Class = 'Узел')"));
            QFAIL("re-queried a closed table");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("MechanismT: Cannot perform this operation on a closed dataset"));
        }
        QCOMPARE(t.filter(), QStringLiteral("(Class = 'Узел')"));
        t.open(); // the stored text takes effect now
        t.fetchAll();
        QCOMPARE(t.rowCount(), 500);
    }

    void rowsAreFetchedLazily()
    {
        Table& t = *m_dm->MechanismT;
        t.open();
        // open() fetches a single row, enough to have a current one. The rest waits until somebody
        // asks.
        QCOMPARE(t.rowCount(), 1);
        QVERIFY(!t.allFetched());
        DatasetModel model(m_dm->MechanismDSrc.get(), mechanismColumns());
        QVERIFY(model.canFetchMore({}));
        // One call brings up to 1000 rows: 1 + 1000 = 1001, then 2001, and the third call finds
        // only the remaining 499 and ends at 2500. Row 1000 is then the last of the first batch
        // and holds ID 1001.
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 1001);
        QCOMPARE(model.data(model.index(1000, 0)).toString(), QStringLiteral("1001"));
        model.fetchMore({});
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 2500);
        QVERIFY(!model.canFetchMore({}));
        // The model's signals stay consistent through re-queries and moves.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Backwards through the buffer.
        t.moveTo(2499);
        t.prior();
        QCOMPARE(m_dm->MechanismTID->asInteger(), 2499);
        t.setFilter(QStringLiteral("(Class = 'Прибор')"));
        // After a re-query the model must agree with what the table has fetched by then, not with
        // the full number of matches.
        QCOMPARE(model.rowCount(), t.rowCount());
        t.close();
        QCOMPARE(model.rowCount(), 0);
    }

    // What the grid asks of the server shows the wait cursor while it lasts:
    // the next rows as the user scrolls, and the post of an edited cell.
    void gridServerWorkShowsTheWaitCursor()
    {
        // The edit below is posted, so this test needs a database of its own. It does not use
        // openTableOn() because the model is attached here before the table opens.
        TestDatabase db(TestDatabase::rows());
        cleanup();
        startModule(db);
        DatasetModel model(m_dm->MechanismDSrc.get(), mechanismColumns());
        m_dm->MechanismT->open();
        QList<int> shapes;
        // Notes the cursor shape at the moment of a signal, or -1 if no override cursor is set. A
        // look after the call would come too late, as the cursor is restored by then.
        const auto cursorNow = [&] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            shapes.append(cursor ? int(cursor->shape()) : -1);
        };
        connect(&model, &QAbstractItemModel::rowsInserted, this, cursorNow);
        connect(m_dm->MechanismDSrc.get(), &DataSource::dataEvent, this, [&](DataEvent event) {
            if (event == DataEvent::Posted)
                cursorNow();
        });
        // The batch arrives as one rowsInserted signal and the edit as one Posted event, which
        // gives exactly two entries. Row 5 can be edited only because this call has already
        // brought it in.
        model.fetchMore({});
        QVERIFY(model.setData(model.index(5, 2), QStringLiteral("Насос"), Qt::EditRole));
        QCOMPARE(shapes, (QList<int>{Qt::WaitCursor, Qt::WaitCursor}));
        // Each override must be taken off again, or the program would stay under the wait cursor.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The connection's timeout in database.ini: whole seconds, 15 unless a
    // positive number is given.
    void timeoutSetting_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("seconds");
        QTest::newRow("none") << QByteArray() << 15;
        QTest::newRow("5") << QByteArray("Timeout=5\r\n") << 5;
        // Zero and negative numbers count as not given, and so does text that is no number; all of
        // them fall back to 15.
        QTest::newRow("0") << QByteArray("Timeout=0\r\n") << 15;
        QTest::newRow("negative") << QByteArray("Timeout=-3\r\n") << 15;
        QTest::newRow("not a number") << QByteArray("Timeout=soon\r\n") << 15;
    }

    void timeoutSetting()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, seconds);
        // The relative name works because startModule() has made the working folder the current
        // one.
        QFile file(QStringLiteral("database.ini"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The line goes directly under the section's heading so that it belongs to that section.
        // The text only grows or stays the same, so writing it over the old content from the start
        // leaves no old tail behind.
        const QByteArray settings = file.readAll().replace("[Connection]\r\n", "[Connection]\r\n" + line);
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(settings), settings.size());
        file.close();
        // The module existed before the file was changed, so the settings have to be read once
        // more.
        m_dm->loadConnectionSettings();
        QCOMPARE(m_dm->TarvelaDB->timeout(), seconds);
    }

    void renamesAreWrittenCutAndReadBack()
    {
        TestDatabase db(TestDatabase::rows());
        Table& t = openTableOn(db);
        t.moveTo(9); // ID 10
        // One character more than the field holds: the 81st must be dropped, both in the field
        // shown after the post and in the database.
        const QString longName = QStringLiteral("Ж").repeated(81);
        t.edit();
        m_dm->MechanismTName->setAsString(longName);
        t.post();
        QCOMPARE(t.state(), DatasetState::Browse);
        QCOMPARE(m_dm->MechanismTName->asString(), QStringLiteral("Ж").repeated(80));
        // Committed at once: another connection sees the new name while the program goes on.
        QCOMPARE(db.select("select NAME from TMECHANISM where ID = 10").at(0).at(0).toString(),
                 QStringLiteral("Ж").repeated(80));
        QVERIFY(m_dm->TarvelaTr->isActive());
        // The commit made by the post must not close the cursor: the next row, ID 11, can still be
        // reached.
        t.next();
        QCOMPARE(m_dm->MechanismTID->asInteger(), 11);
        // Ending the module must not undo or alter what the post has already stored, so the same
        // value is read again.
        m_dm.reset();
        QCOMPARE(db.select("select NAME from TMECHANISM where ID = 10").at(0).at(0).toString(),
                 QStringLiteral("Ж").repeated(80));
    }

    void committingKeepsTheSnapshotAndTheCursor()
    {
        TestDatabase db(TestDatabase::rows());
        Table& t = openTableOn(db);
        // Only the first row has been fetched, so row 2000 will be read after the other
        // connection's commit. Had it been in the buffer already, its old name below would prove
        // nothing about the snapshot.
        QCOMPARE(t.rowCount(), 1);
        // Another connection commits after this one has started.
        db.execute("update TMECHANISM set NAME = 'elsewhere' where ID = 2000");
        t.edit();
        m_dm->MechanismTName->setAsString(QStringLiteral("Первый"));
        t.post();
        // The open cursor goes on after the commit, and shows the catalogue as
        // at its start plus this connection's own change.
        t.fetchAll();
        QCOMPARE(t.rowCount(), 2500);
        t.moveTo(1999);
        QCOMPARE(m_dm->MechanismTName->asString().trimmed(), QStringLiteral("Механизм 2000"));
        t.first();
        QCOMPARE(m_dm->MechanismTName->asString().trimmed(), QStringLiteral("Первый"));
    }

    void deleteRemovesTheRowOnTheServer()
    {
        TestDatabase db(TestDatabase::rows());
        Table& t = openTableOn(db);
        // Row 2 holds ID 3. After the deletion the following row moves into its place and becomes
        // current, hence ID 4.
        t.moveTo(2);
        t.deleteRecord();
        QCOMPARE(m_dm->MechanismTID->asInteger(), 4);
        // Read over another connection while the module is still open: the deletion is committed
        // at once, not at the end of the program.
        QCOMPARE(db.select("select count(*) from TMECHANISM where ID = 3").at(0).at(0).toInt(), 0);
        m_dm.reset();
        QCOMPARE(db.select("select count(*) from TMECHANISM").at(0).at(0).toInt(), 2499);
    }

    void pendingRowIsPostedBeforeItIsLeft_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("refused");
        // Every way of leaving a row that is being edited, once with a post that the server
        // accepts and once with one it refuses: eight cases.
        for (const char* action : {"filter", "requery", "close", "delete"}) {
            QTest::addRow("%s, accepted", action) << QString::fromLatin1(action) << false;
            QTest::addRow("%s, refused", action) << QString::fromLatin1(action) << true;
        }
    }

    void pendingRowIsPostedBeforeItIsLeft()
    {
        QFETCH(QString, action);
        QFETCH(bool, refused);
        TestDatabase db(TestDatabase::rows());
        // The trigger refers to the exception by name, so the exception has to be created first.
        // It refuses any update whose new name begins with an exclamation mark, which lets the
        // test choose the outcome by the text it types.
        db.execute("create exception E_NAME 'Name refused'");
        db.execute("create trigger REFUSE_NAME for TMECHANISM before update as begin "
                   "if (new.NAME starting with '!') then exception E_NAME; end");
        Table& t = openTableOn(db);
        t.moveTo(4); // ID 5
        const QString typed = refused ? QStringLiteral("!Отказ") : QStringLiteral("Принят");
        t.edit();
        m_dm->MechanismTName->setAsString(typed);
        // Each of these calls must post the pending row before doing its own work. None of them is
        // told to; the edit made above is still open when they start.
        const auto run = [&] {
            if (action == QStringLiteral("filter"))
                t.setFilter(QStringLiteral("(Class = 'Прибор')"));
            else if (action == QStringLiteral("requery"))
                t.requery();
            else if (action == QStringLiteral("close"))
                t.close();
            else
                t.deleteRecord();
        };
        if (!refused) {
            run();
            // The deleted row takes the posted name with it, so here only its absence can be
            // checked. In the other cases the stored name shows that the post took place.
            if (action == QStringLiteral("delete")) {
                QCOMPARE(db.select("select count(*) from TMECHANISM where ID = 5").at(0).at(0).toInt(), 0);
            } else {
                QCOMPARE(db.mechanismName(5), typed);
            }
            return;
        }
        try {
            run();
            QFAIL("the refused row was dropped");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Name refused")), qPrintable(e.message()));
        }
        // Nothing else happened: the row is still being edited with the typed
        // value, the table is open with its rows and filter.
        QVERIFY(t.isActive());
        QCOMPARE(t.state(), DatasetState::Edit);
        QCOMPARE(m_dm->MechanismTID->asInteger(), 5);
        QCOMPARE(m_dm->MechanismTName->asString().trimmed(), typed);
        // The refusal came before the new filter was stored. A closed table differs: there the
        // text is kept although the call fails.
        QCOMPARE(t.filter(), QString());
        QCOMPARE(db.mechanismName(5), QStringLiteral("Механизм 5"));
    }

    void textTheCatalogueCannotHoldIsRefused()
    {
        TestDatabase db(TestDatabase::rows());
        Table& t = openTableOn(db);
        t.edit();
        // A field refuses the value and keeps the one it had.
        QVERIFY_THROWS_EXCEPTION(Error, m_dm->MechanismTName->setAsString(QStringLiteral("Насос Ω")));
        QCOMPARE(m_dm->MechanismTName->asString().trimmed(), QStringLiteral("Механизм 1"));
        // A character past the field's size is cut off, not refused.
        m_dm->MechanismTName->setAsString(QStringLiteral("Ж").repeated(80) + QStringLiteral("Ω"));
        t.post();
        QCOMPARE(db.select("select NAME from TMECHANISM where ID = 1").at(0).at(0).toString(),
                 QStringLiteral("Ж").repeated(80));
        // So does a parameter of any statement.
        QVERIFY_THROWS_EXCEPTION(Error, executeStatement(*m_dm->TarvelaDB, m_dm->TarvelaTr->handle(),
                                                         "update TMECHANISM set NAME = ? where ID = 2",
                                                         {QStringLiteral("Узел \U0001F600")}));
        // Ending the module commits what its transaction still holds. A half-made update of row 2
        // would become visible after that, so the check comes last.
        m_dm.reset();
        QCOMPARE(db.select("select NAME from TMECHANISM where ID = 2").at(0).at(0).toString().trimmed(),
                 QStringLiteral("Механизм 2"));
    }

    void newRowWithoutIdIsRefused()
    {
        // The shared database is enough here, since the new row is never accepted and never leaves
        // the program.
        Table& t = *m_dm->MechanismT;
        t.open();
        t.insert();
        QCOMPARE(t.state(), DatasetState::Insert);
        QVERIFY(m_dm->MechanismTID->isNull());
        m_dm->MechanismTName->setAsString(QStringLiteral("Новый"));
        try {
            t.post();
            QFAIL("posted a row without ID");
        } catch (const Error& e) {
            // The check is made on the field before anything is sent, so the message names the
            // field instead of carrying a server text.
            QCOMPARE(e.message(), QStringLiteral("Field 'ID' must have a value"));
        }
        // A refused post leaves the row open for correction, with what was typed. Only cancel()
        // drops it, and then the row that was current before, ID 1, is current again.
        QCOMPARE(t.state(), DatasetState::Insert);
        QCOMPARE(m_dm->MechanismTName->asString().trimmed(), QStringLiteral("Новый"));
        t.cancel();
        QCOMPARE(t.state(), DatasetState::Browse);
        QCOMPARE(m_dm->MechanismTID->asInteger(), 1);
    }

    void droppingANewRowSurvivesAViewMovingMeanwhile_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("target"); // the row a view moves to while the new row goes
        // In each case the new row is inserted at one position while a view jumps to a
        // neighbouring row in the middle of its removal.
        QTest::newRow("in the middle, the view moves down") << 3 << 4;
        QTest::newRow("at the top, the view moves down") << 0 << 1;
        QTest::newRow("at the top, the view moves up") << 1 << 0;
    }

    void droppingANewRowSurvivesAViewMovingMeanwhile()
    {
        QFETCH(int, position);
        QFETCH(int, target);
        Table& t = *m_dm->MechanismT;
        t.open();
        // The open() gave 1 row and this adds 9, which makes the 10 checked below. The six rows
        // read at the end are therefore all in the buffer.
        t.fetchMore(9);
        t.moveTo(position);
        const int rows = t.rowCount();
        QCOMPARE(rows, 10);
        t.insert();
        // A view whose current index leaves the row being removed moves the cursor.
        QObject view;
        connect(&t, &Dataset::rowAboutToBeRemoved, &view, [&](int) { t.moveTo(target); });
        // cancel() announces the removal, the handler moves the cursor, and only then does the row
        // go. The removal must still take out the new row and no other, and the cursor must end
        // where it was before the insert: for position 3 that is ID 4, although the view had moved
        // elsewhere.
        t.cancel();
        QCOMPARE(t.state(), DatasetState::Browse);
        QCOMPARE(t.rowCount(), rows);
        QList<int> keys;
        for (int row = 0; row < 6; ++row)
            keys.append(m_dm->MechanismTID->valueAt(row).toInt());
        QCOMPARE(keys, (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(m_dm->MechanismTID->asInteger(), position + 1);
    }

    void textLongerThanItsFieldIsASizeMismatch()
    {
        Query& q = *m_dm->StructureQ;
        // Built to fail by one character: the select yields 81, the query's Name field holds 80.
        // Here the excess is an error, while text assigned to a field is cut without complaint.
        q.addSql(QStringLiteral("select 1 as ID, 'Узел' as CLASS, cast('%1' as varchar(100)) as NAME, "
                                "1 as QUANTITY from RDB$DATABASE")
                     .arg(QString(81, u'x')));
        try {
            q.open();
            QFAIL("opened a name of 81 characters into a field of 80");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("Size Mismatch - Field Name size is too small for data"));
        }
        // An open() that fails leaves the query closed, not active with unusable rows.
        QVERIFY(!q.isActive());
    }

    void replacingTheTextClosesOnce()
    {
        Query& q = *m_dm->StructureQ;
        int closes = 0;
        // The callback runs whenever the structure query closes or is refreshed, so the counter
        // shows how often the visible tree would be rebuilt.
        m_dm->setStructureTreeRebuild([&] { ++closes; });
        // The query's :ID parameter takes its value from the current row of this table, so the
        // table must be open before the query is.
        m_dm->MechanismT->open();
        q.clearSql(); // empty already: nothing
        q.addSql(QStringLiteral("select ID, CLASS, NAME, 1 as QUANTITY from TMECHANISM where ID = :ID"));
        QCOMPARE(closes, 0);
        q.open();
        QCOMPARE(m_dm->StructureQID->asInteger(), 1);
        q.clearSql();
        q.addSql(QStringLiteral("select ID, CLASS, NAME, 2 as QUANTITY from TMECHANISM where ID = :ID"));
        QCOMPARE(closes, 1); // the clear closed it; the add found it closed
        q.open();
        QCOMPARE(m_dm->StructureQQuantity->asInteger(), 2);
        m_dm.reset(); // destruction raises no notification
        QCOMPARE(closes, 1);
    }

    void detailFollowsTheMasterRow()
    {
        Query& q = *m_dm->StructureQ;
        Table& t = *m_dm->MechanismT;
        QList<int> rebuildIds;
        // Notes the master row's ID at each rebuild, or -1 if there is none. The list shows both
        // how often the tree is rebuilt and for which row.
        m_dm->setStructureTreeRebuild(
            [&] { rebuildIds.append(m_dm->MechanismTID->isNull() ? -1 : m_dm->MechanismTID->asInteger()); });
        q.addSql(QStringLiteral("select ID, CLASS, NAME, 1 as QUANTITY from TMECHANISM where ID = :ID"));
        t.open();
        t.moveTo(4); // detail closed: stays closed
        QVERIFY(!q.isActive());
        q.open();
        QCOMPARE(m_dm->StructureQID->asInteger(), 5);

        t.moveTo(6); // a move re-opens it for the new row
        QCOMPARE(rebuildIds, QList<int>({7}));
        QCOMPARE(m_dm->StructureQID->asInteger(), 7);

        // The detail is refreshed on each change of the master's state as well as on a move: edit
        // makes 2, cancel 3, and the second edit with its post 5. Setting a field's value adds
        // nothing.
        t.edit(); // entering edit mode
        QCOMPARE(rebuildIds.size(), 2);
        m_dm->MechanismTName->setAsString(QStringLiteral("x")); // a field change is not a refresh
        QCOMPARE(rebuildIds.size(), 2);
        t.cancel();
        QCOMPARE(rebuildIds.size(), 3);
        t.edit();
        m_dm->MechanismTName->setAsString(QStringLiteral("y"));
        t.post();
        QCOMPARE(rebuildIds.size(), 5);

        t.setFilter(QStringLiteral("(0=1)")); // empty list: ID is null
        QCOMPARE(rebuildIds.last(), -1);
        // The query stays open with a null parameter. In SQL a comparison with null is never true,
        // so it returns no rows.
        QVERIFY(q.isActive());
        QVERIFY(q.paramByName(QStringLiteral("ID")).isNull());
        QVERIFY(q.isEmpty());
    }

    void parameterKeepsItsLastValue()
    {
        Query q(QStringLiteral("Q"), *m_dm->TarvelaDB);
        q.addSql(QStringLiteral("select ID from TMECHANISM where ID = :A or ID = :B order by ID"));
        QCOMPARE(q.paramCount(), 2);
        q.param(0).setAsInteger(3);
        q.param(1).setAsInteger(4);
        q.open();
        q.fetchAll();
        QCOMPARE(q.rowCount(), 2);
        q.close();
        // The value is given as text and still compared with a numeric column. Parameter A is
        // deliberately not set again, so the result, IDs 3 and 10 in that order, shows that it
        // kept its value.
        q.param(1).setAsString(QStringLiteral("10"));
        q.open();
        q.next();
        QCOMPARE(q.field(0).asInteger(), 10); // A kept 3, B took 10
        // A new text keeps the values of names that stay.
        q.clearSql();
        // The name is now in lower case and still finds the value of B, so names are matched
        // without regard to case. B was the second parameter and is the first now: the value
        // follows the name, not the position.
        q.addSql(QStringLiteral("select ID from TMECHANISM where ID = :b"));
        QCOMPARE(q.paramCount(), 1);
        QCOMPARE(q.param(0).value().toString(), QStringLiteral("10"));
    }

    void parametersOutsideQuotesOnly()
    {
        // Four of the six colons are not parameters: one in a string, one in a quoted name and two
        // in comments. Only the other two become question marks; their names are listed in the
        // order of the marks and keep their spelling, and the rest of the text is unchanged.
        const ParsedSql p = parseParameters(QStringLiteral(
            "select ':x', \"a:b\" from T where A = :First -- :not\n and B = :second /* :no */"));
        QCOMPARE(p.parameters, QStringList({QStringLiteral("First"), QStringLiteral("second")}));
        QCOMPARE(p.text,
                 QStringLiteral("select ':x', \"a:b\" from T where A = ? -- :not\n and B = ? /* :no */"));
    }

    void refusedLoginSequence()
    {
        Query& a = *m_dm->AccountQ;
        m_dm->TarvelaDB->connect();
        a.close();
        a.param(0).setAsString(QStringLiteral("Администратор"));
        a.param(1).setAsString(QStringLiteral("wrong"));
        a.open();
        // Even a query that finds nothing starts the transaction, so a refused login leaves one
        // running until the disconnect below.
        QVERIFY(m_dm->TarvelaTr->isActive());
        QVERIFY(a.isEmpty());
        // Disconnecting also ends the transaction and closes the open query; neither may survive
        // the connection it belongs to.
        m_dm->TarvelaDB->disconnect();
        QVERIFY(!m_dm->TarvelaDB->isConnected());
        QVERIFY(!m_dm->TarvelaTr->isActive());
        QVERIFY(!a.isActive());
        // The next attempt connects anew and starts a new transaction.
        m_dm->TarvelaDB->connect();
        // Connecting alone starts no transaction; the open() that follows does.
        QVERIFY(!m_dm->TarvelaTr->isActive());
        a.close();
        // Only the second parameter is set. The first keeps its value through the disconnect, as
        // the login compared below shows.
        a.param(1).setAsString(QStringLiteral("admin"));
        a.open();
        QVERIFY(m_dm->TarvelaTr->isActive());
        QVERIFY(!a.isEmpty());
        QCOMPARE(a.fieldByName(QStringLiteral("LOGIN")).asString().trimmed(),
                 QStringLiteral("Администратор"));
    }

    void refusedCommitLeavesTheRowAndTheTransactionClean()
    {
        TestDatabase db(TestDatabase::rows());
        db.execute("create exception E_NO_COMMIT 'Commit refused'");
        // The update itself succeeds; the refusal comes only when the transaction commits and the
        // trigger finds a row with this name. This tests a failure later than the one a trigger on
        // the table would give.
        db.execute(
            "create trigger REFUSE_COMMIT on transaction commit as begin "
            "if (exists(select 1 from TMECHANISM where NAME = 'no commit')) then exception E_NO_COMMIT; end");
        Table& t = openTableOn(db);
        t.edit();
        m_dm->MechanismTName->setAsString(QStringLiteral("no commit"));
        try {
            t.post();
            QFAIL("a refused commit was taken for a post");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("Commit refused")), qPrintable(e.message()));
        }
        // The row stays as the user left it; nothing reached the database.
        QCOMPARE(t.state(), DatasetState::Edit);
        QCOMPARE(m_dm->MechanismTName->asString().trimmed(), QStringLiteral("no commit"));
        QCOMPARE(db.select("select NAME from TMECHANISM where ID = 1").at(0).at(0).toString().trimmed(),
                 QStringLiteral("Механизм 1"));
        // Nothing of the refused change stays in the transaction either: the
        // next change commits.
        t.cancel();
        t.next();
        t.edit();
        m_dm->MechanismTName->setAsString(QStringLiteral("fine"));
        t.post();
        QCOMPARE(db.select("select NAME from TMECHANISM where ID = 2").at(0).at(0).toString().trimmed(),
                 QStringLiteral("fine"));
        QCOMPARE(db.select("select NAME from TMECHANISM where ID = 1").at(0).at(0).toString().trimmed(),
                 QStringLiteral("Механизм 1"));
    }

    void failedCommitAtTheEndIsReported()
    {
        TestDatabase db(TestDatabase::rows());
        db.execute("create exception E_NO_COMMIT 'Commit refused'");
        // The trigger looks at a variable kept with the transaction itself. Only a transaction
        // that has set it is refused, so other connections to this database can commit as usual.
        db.execute(
            "create trigger REFUSE_COMMIT on transaction commit as begin "
            "if (rdb$get_context('USER_TRANSACTION', 'REFUSE') = '1') then exception E_NO_COMMIT; end");
        openTableOn(db);
        // This must run through the module's own transaction handle, as the variable set here is
        // visible in that transaction alone. From now on its commit will fail.
        selectRows(*m_dm->TarvelaDB, m_dm->TarvelaTr->handle(),
                   "select rdb$set_context('USER_TRANSACTION', 'REFUSE', '1') from RDB$DATABASE");
        // The application shows the report as its error box; the data layer only gives it.
        QStringList reported;
        // Has to be set before the module is destroyed, since the last commit happens during the
        // destruction, where an exception could not carry the message out.
        m_dm->setFinalCommitReport([&reported](const QString& message) { reported << message; });
        m_dm.reset(); // the commit fails: rolled back, and said so
        QCOMPARE(reported.size(), 1);
        QVERIFY2(reported.at(0).contains(QStringLiteral("Commit refused")), qPrintable(reported.at(0)));
    }

    void postedChangesSurviveTheEnd_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("stored");
        QTest::newRow("normal end") << QStringLiteral("end") << QStringLiteral("Насос");
        QTest::newRow("killed after the post") << QStringLiteral("kill") << QStringLiteral("Насос");
        QTest::newRow("killed while typed, not posted")
            << QStringLiteral("typed") << QStringLiteral("Механизм 7");
    }

    void postedChangesSurviveTheEnd()
    {
        QFETCH(QString, end);
        QFETCH(QString, stored);
        TestDatabase db(TestDatabase::rows());
        QProcess child;
        child.setWorkingDirectory(m_work->path());
        // Replaces the settings that init() wrote for the shared database, so that the child
        // process opens this test's own one. The parent's module was built earlier.
        db.writeConnectionSettings(m_work->path());
        // The child is this same test program; main() recognises the first argument and does the
        // renaming instead of running the tests.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--rename"), QStringLiteral("7"), QStringLiteral("Насос"), end});
        QVERIFY(child.waitForFinished(60000));
        // QProcess reports a process ended by a signal as a crash, so this confirms that the child
        // was really killed and did not end by itself.
        if (end == QStringLiteral("end"))
            QCOMPARE(child.exitCode(), 0);
        else
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QString name =
            db.select("select NAME from TMECHANISM where ID = 7").at(0).at(0).toString().trimmed();
        QCOMPARE(name, stored);
    }
};

// A second process for the commit test: renames a mechanism through the data
// module of its working folder, then ends normally ("end") or is killed after
// the post ("kill") or before it ("typed").
static int renameAndEnd(int id, const QString& name, const QString& end)
{
    // This path does not go through the test runner, so the client library is loaded here, before
    // the first connection.
    FbClient::load();
    {
        TMainDM dm;
        dm.MechanismT->open();
        // The search ends only at the wanted row, so the ID must exist. For ID 7 it takes six
        // steps, each fetching rows as needed.
        while (dm.MechanismTID->asInteger() != id)
            dm.MechanismT->next();
        dm.MechanismT->edit();
        dm.MechanismTName->setAsString(name);
        // SIGKILL cannot be caught: no destructor runs and nothing is committed or rolled back by
        // the program. What the database holds afterwards is only what was committed before this
        // point.
        if (end == QStringLiteral("typed"))
            std::raise(SIGKILL);
        dm.MechanismT->post();
        if (end == QStringLiteral("kill"))
            std::raise(SIGKILL);
    }
    // The block above has ended by now, so the module has committed and disconnected before the
    // library is shut down.
    FbClient::get().shutdown();
    return 0;
}

int main(int argc, char** argv)
{
    // Five arguments are the program, the switch, the ID, the new name and the way to end. This
    // has to be checked first, or the child would run the whole test suite, including the test
    // that started it.
    if (argc == 5 && qstrcmp(argv[1], "--rename") == 0) {
        TApplication app(argc, argv);
        // Taken from Qt rather than from argv, because the name is Cyrillic and arrives here
        // already decoded to a QString.
        const QStringList args = QCoreApplication::arguments();
        return renameAndEnd(args[2].toInt(), args[3], args[4]);
    }
    return testmain::run<TestData>(argc, argv, true);
}

#include "test_data.moc"
