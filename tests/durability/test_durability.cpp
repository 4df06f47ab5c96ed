// What the administrator types is stored or plainly refused, never dropped:
// a post the server refuses stays in the grid when another command comes,
// with the whole program on a catalogue of 2,500 mechanisms (IDs 1 to 2500).
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "data/DataUnit.h"
#include "data/Statement.h"
#include "support/AppHarness.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "support/Typing.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <functional>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

QStringList rowsDatabase()
{
    return TestDatabase::catalogue() << u"tests/data/rows.sql"_s;
}

// A catalogue whose server refuses names that start with "!".
void refuseExclamationNames(const TestDatabase& db)
{
    db.execute("create exception E_NAME 'Name refused'");
    db.execute("create trigger REFUSE_NAME for TMECHANISM before update as begin "
               "if (new.NAME starting with '!') then exception E_NAME; end");
}

QString storedName(const TestDatabase& db, int id)
{
    return db.select("select NAME from TMECHANISM where ID = " + QByteArray::number(id))
        .value(0)
        .value(0)
        .toString()
        .trimmed();
}

// How the typed name is left when the next command comes.
enum class Typed
{
    Refused,     // Enter, and the server refused it
    OpenRefused, // still in the open editor; the server refuses it
    OpenAccepted // still in the open editor; the server takes it
};

// The command that comes next.
enum class Next
{
    ClassMenu,   // a class item of the grid's menu
    CheckList,   // a tick in the check list under the grid
    NothingMenu, // "Ничего"
    CloseWindow  // closing the main window
};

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
            m_db.execute((u"create user "_s + m_name + u" password '"_s + m_password + u"'"_s).toLatin1());
        }
    }
    ~CatalogueUser()
    {
        if (!TestDatabase::serverMode())
            return;
        try {
            m_db.execute((u"drop user "_s + m_name).toLatin1());
        } catch (const Error&) {
            // The test server's own security database goes with it.
        }
    }
    const QString& name() const { return m_name; }

    void grant(const QString& rights) const
    {
        m_db.execute((u"grant "_s + rights + u" to "_s + m_name).toLatin1());
    }
    // What every session reads: the three tables, every procedure and
    // exception of the catalogue.
    void grantReading() const
    {
        grant(u"select on TMECHANISM"_s);
        grant(u"select on TACCOUNT"_s);
        grant(u"select on TCOMPOSITION"_s);
        for (const QVariantList& row : m_db.select("select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES "
                                                   "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"))
            grant(u"execute on procedure "_s + row.at(0).toString());
        for (const QVariantList& row : m_db.select("select trim(RDB$EXCEPTION_NAME) from RDB$EXCEPTIONS "
                                                   "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"))
            grant(u"usage on exception "_s + row.at(0).toString());
    }

    void writeConnectionSettings(const QString& folder, const QString& role = {}) const
    {
        QFile f(QDir(folder).filePath(u"database.ini"_s));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write database.ini");
        f.write(cp1251::encode(u"[Connection]\r\nDatabase="_s + m_db.name() + u"\r\nUser="_s + m_name +
                               u"\r\nPassword="_s + m_password + u"\r\nRole="_s + role + u"\r\n\r\n"_s));
    }

    // A connection of this user of its own, for statements outside the program.
    void withConnection(const QString& role, const std::function<void(Connection&, Transaction&)>& work) const
    {
        Connection connection(u"UserDB"_s);
        connection.setDatabaseName(m_db.name());
        connection.setUserName(m_name);
        connection.setPassword(m_password);
        connection.setRoleName(role);
        Transaction transaction(u"UserTr"_s, connection);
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

} // namespace

Q_DECLARE_METATYPE(Typed)
Q_DECLARE_METATYPE(Next)

class TestDurability : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_refusing; // refuses names that start with "!"

private Q_SLOTS:
    void initTestCase()
    {
        m_refusing = std::make_unique<TestDatabase>(rowsDatabase());
        refuseExclamationNames(*m_refusing);
    }

    void typedNameIsStoredOrKeptBeforeTheNextCommand_data()
    {
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<Next>("next");
        const std::pair<const char*, Next> commands[] = {{"class item", Next::ClassMenu},
                                                         {"check list", Next::CheckList},
                                                         {"Ничего", Next::NothingMenu},
                                                         {"close", Next::CloseWindow}};
        for (const auto& [name, next] : commands) {
            QTest::addRow("refused by Enter, then %s", name) << Typed::Refused << next;
            QTest::addRow("refused in the open editor, then %s", name) << Typed::OpenRefused << next;
            QTest::addRow("accepted in the open editor, then %s", name) << Typed::OpenAccepted << next;
        }
    }

    void typedNameIsStoredOrKeptBeforeTheNextCommand()
    {
        QFETCH(Typed, typed);
        QFETCH(Next, next);
        const TestDatabase& db = *m_refusing;
        db.execute(cp1251::encode(u"update TMECHANISM set NAME = 'Механизм 5' where ID = 5"_s));
        AppHarness app(db);
        app.show();
        app.login(0, u"admin"_s);
        app.form().activateWindow();
        TMainForm& f = app.form();
        MechanismList& list = *f.mechanismList;
        DBGrid& grid = *list.MechanismDBG;
        Table& table = *app.dm().MechanismT;
        ModalWatcher& w = app.watcher();
        grid.setFocus();
        QTRY_VERIFY(grid.hasFocus());

        const int row = 4; // ID 5
        grid.setCurrentIndex(grid.model()->index(row, 2));
        const QString name = typed == Typed::OpenAccepted ? u"Принятое имя"_s : u"!Отказ"_s;
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        typeText(editor, name);
        if (typed == Typed::Refused) {
            w.then(ModalWatcher::press(QMessageBox::Ok));
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(w.pending(), 0);
            QCOMPARE(table.state(), DatasetState::Edit);
        }
        const QString filter = table.filter();
        const qsizetype boxesBefore = w.seen().size();

        // The next command: a refusal is shown once and stops it.
        const bool refused = typed != Typed::OpenAccepted;
        if (refused || next == Next::CloseWindow)
            w.then(ModalWatcher::press(refused ? QMessageBox::Ok : QMessageBox::No));
        switch (next) {
        case Next::ClassMenu:
            list.Mech_ShowDevicesMI->trigger();
            break;
        case Next::CheckList:
            list.Mech_ShowCLB->item(0)->setCheckState(Qt::Unchecked);
            break;
        case Next::NothingMenu:
            list.Mech_ShowNothingMI->trigger();
            break;
        case Next::CloseWindow:
            f.close();
            break;
        }
        QTest::qWait(50); // boxes of the view come once the event loop runs
        QCOMPARE(w.pending(), 0);
        QCOMPARE(w.seen().size(), boxesBefore + (refused || next == Next::CloseWindow ? 1 : 0));
        QVERIFY(f.isVisible());

        if (!refused) {
            QCOMPARE(storedName(db, 5), name);
            QCOMPARE(table.state(), DatasetState::Browse);
            if (next == Next::CloseWindow) {
                QCOMPARE(w.seen().last().text, u"Вы действительно хотите завершить работу?"_s);
            } else {
                QVERIFY(table.filter() != filter);
            }
            return;
        }
        QVERIFY2(w.seen().last().text.contains(u"Name refused"_s), qPrintable(w.seen().last().text));
        // Nothing else happened: the typed name is still in the row being
        // edited, the list and the class choice are as they were.
        QCOMPARE(table.state(), DatasetState::Edit);
        QCOMPARE(table.currentRow(), row);
        QCOMPARE(grid.model()->data(grid.model()->index(row, 2), Qt::EditRole).toString(), name);
        QCOMPARE(table.filter(), filter);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(list.classItem(i)->isChecked());
            QCOMPARE(list.Mech_ShowCLB->item(i)->checkState(), Qt::Checked);
        }
        QVERIFY(list.ShowDevices);
        QCOMPARE(storedName(db, 5), u"Механизм 5"_s);
        QCOMPARE(w.unexpected(), 0);
    }

    void nameTheCatalogueCannotHoldIsRefused()
    {
        const TestDatabase& db = *m_refusing;
        AppHarness app(db);
        app.show();
        app.login(0, u"admin"_s);
        app.form().activateWindow();
        DBGrid& grid = *app.form().mechanismList->MechanismDBG;
        ModalWatcher& w = app.watcher();
        grid.setFocus();
        QTRY_VERIFY(grid.hasFocus());
        grid.setCurrentIndex(grid.model()->index(6, 2)); // ID 7
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        typeText(editor, u"Насос Ω-3"_s);
        w.then(ModalWatcher::press(QMessageBox::Ok));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(w.pending(), 0);
        QVERIFY2(w.seen().last().text.contains(u"«Ω»"_s), qPrintable(w.seen().last().text));
        QCOMPARE(w.seen().last().icon, QMessageBox::Critical);
        QCOMPARE(storedName(db, 7), u"Механизм 7"_s);
        QCOMPARE(grid.model()->data(grid.model()->index(6, 2)).toString().trimmed(), u"Механизм 7"_s);
        QCOMPARE(w.unexpected(), 0);
    }

    void gridStartsNoChangeItCannotPost_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("rights"); // of UPDATE, INSERT, DELETE on TMECHANISM
        QTest::newRow("without UPDATE") << u"TARVELA_T_NOUPD"_s << QStringList{u"INSERT"_s, u"DELETE"_s};
        QTest::newRow("without INSERT") << u"TARVELA_T_NOINS"_s << QStringList{u"UPDATE"_s, u"DELETE"_s};
        QTest::newRow("without DELETE") << u"TARVELA_T_NODEL"_s << QStringList{u"UPDATE"_s, u"INSERT"_s};
        QTest::newRow("SELECT only") << u"TARVELA_T_READ"_s << QStringList{};
    }

    void gridStartsNoChangeItCannotPost()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, rights);
        const TestDatabase& db = *m_refusing;
        CatalogueUser reader(db, user);
        reader.grantReading();
        if (!rights.isEmpty())
            reader.grant(rights.join(u", "_s) + u" on TMECHANISM"_s);
        AppHarness app(db);
        reader.writeConnectionSettings(app.folder());
        app.show();
        QCOMPARE(app.login(0, u"admin"_s), QStringList{u"Добро пожаловать в Tarvela, Администратор!"_s});
        app.form().activateWindow();
        DBGrid& grid = *app.form().mechanismList->MechanismDBG;
        Table& table = *app.dm().MechanismT;
        ModalWatcher& w = app.watcher();
        grid.setFocus();
        QTRY_VERIFY(grid.hasFocus());
        grid.setCurrentIndex(grid.model()->index(4, 2));

        // Each way into a change either works or says which right it lacks.
        const auto refusedWith = [&](const QString& right, const std::function<void()>& keys) {
            const qsizetype before = w.seen().size();
            w.then(ModalWatcher::press(QMessageBox::Ok));
            keys();
            QTRY_COMPARE(w.pending(), 0);
            QCOMPARE(w.seen().size(), before + 1);
            const QString text = w.seen().last().text;
            QVERIFY2(text.contains(u"нет права "_s + right + u" на таблицу TMECHANISM"_s) &&
                         text.contains(user) && !text.contains(u"read-only"_s),
                     qPrintable(text));
            QCOMPARE(table.state(), DatasetState::Browse);
        };
        const auto editor = [&] {
            QLineEdit* e = grid.viewport()->findChild<QLineEdit*>();
            return e && e->isVisible() ? e : nullptr;
        };

        if (rights.contains(u"UPDATE"_s)) {
            QTest::keyClick(&grid, Qt::Key_F2);
            QVERIFY(editor());
            QTest::keyClick(editor(), Qt::Key_Escape);
            QTRY_VERIFY(!editor());
        } else {
            refusedWith(u"UPDATE"_s, [&] { QTest::keyClick(&grid, Qt::Key_F2); });
            QVERIFY(!editor());
            refusedWith(u"UPDATE"_s, [&] { typeText(&grid, u"Н"_s); });
            QVERIFY(!editor());
        }

        if (rights.contains(u"INSERT"_s)) {
            QTest::keyClick(&grid, Qt::Key_Insert);
            QCOMPARE(table.state(), DatasetState::Insert);
            QTest::keyClick(&grid, Qt::Key_Escape);
            QCOMPARE(table.state(), DatasetState::Browse);
        } else {
            refusedWith(u"INSERT"_s, [&] { QTest::keyClick(&grid, Qt::Key_Insert); });
            // The arrow past the last row stays a move.
            const int rows = int(table.rowCount());
            table.fetchAll();
            grid.setCurrentIndex(grid.model()->index(int(table.rowCount()) - 1, 2));
            const qsizetype before = w.seen().size();
            QTest::keyClick(&grid, Qt::Key_Down);
            QTest::qWait(50);
            QCOMPARE(w.seen().size(), before);
            QCOMPARE(table.state(), DatasetState::Browse);
            QVERIFY(table.rowCount() >= rows);
            grid.setCurrentIndex(grid.model()->index(4, 2));
        }

        if (rights.contains(u"DELETE"_s)) {
            // The question comes, and Cancel deletes nothing.
            w.then(ModalWatcher::press(QMessageBox::Cancel));
            QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
            QTRY_COMPARE(w.pending(), 0);
            QCOMPARE(w.seen().last().icon, QMessageBox::Question);
        } else {
            refusedWith(u"DELETE"_s, [&] { QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier); });
        }
        QCOMPARE(db.select("select count(*) from TMECHANISM").at(0).at(0).toInt(), 2500);
        QCOMPARE(w.unexpected(), 0);
    }

    void roleGivesWhatTheProgramNeeds()
    {
        TestDatabase db(TestDatabase::catalogue() << u"db/roles.sql"_s << u"db/demo.sql"_s);
        CatalogueUser desk(db, u"TARVELA_T_DESK"_s);
        desk.grant(u"TARVELA_CLIENT"_s); // a role is granted like a right
        const QString role = u"TARVELA_CLIENT"_s;

        // Exactly these rights: reading the three tables, changing mechanisms
        // and compositions, every procedure and exception of the catalogue.
        QSet<QString> expected;
        for (const char* table : {"TMECHANISM", "TACCOUNT", "TCOMPOSITION"})
            expected << u"S "_s + QLatin1StringView(table);
        for (const char* table : {"TMECHANISM", "TCOMPOSITION"})
            for (const char* right : {"U", "I", "D"})
                expected << QLatin1StringView(right) + u' ' + QLatin1StringView(table);
        for (const QVariantList& row : db.select("select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where "
                                                 "coalesce(RDB$SYSTEM_FLAG, 0) = 0"))
            expected << u"X "_s + row.at(0).toString();
        for (const QVariantList& row : db.select("select trim(RDB$EXCEPTION_NAME) from RDB$EXCEPTIONS where "
                                                 "coalesce(RDB$SYSTEM_FLAG, 0) = 0"))
            expected << u"G "_s + row.at(0).toString();
        QSet<QString> granted;
        for (const QVariantList& row :
             db.select("select trim(RDB$PRIVILEGE) || ' ' || trim(RDB$RELATION_NAME) "
                       "from RDB$USER_PRIVILEGES where RDB$USER = 'TARVELA_CLIENT'"))
            granted << row.at(0).toString();
        QCOMPARE(granted, expected);

        // A session in the role: every view, a rename, a delete and a
        // composition row, without one error.
        {
            AppHarness app(db);
            desk.writeConnectionSettings(app.folder(), role);
            app.show();
            QCOMPARE(app.login(0, u"admin"_s), QStringList{u"Добро пожаловать в Tarvela, Администратор!"_s});
            TMainForm& f = app.form();
            ModalWatcher& w = app.watcher();
            for (QAction* item :
                 {f.structureTable->Str_TypeInDirectMI, f.structureTable->Str_TypeFullMI,
                  f.structureTable->Str_ModeComponentsMI, f.structureTree->Tree_QuantityRelativeMI})
                item->trigger();
            w.then(ModalWatcher::pressEscape());
            f.StatB->click();
            DBGrid& grid = *f.mechanismList->MechanismDBG;
            QVERIFY(grid.model()->setData(grid.model()->index(0, 2), u"Осциллограф"_s));
            QCOMPARE(db.select("select trim(NAME) from TMECHANISM where ID = 101").at(0).at(0).toString(),
                     u"Осциллограф"_s);
            app.form().activateWindow();
            grid.setFocus();
            grid.setCurrentIndex(grid.model()->index(1, 2));
            const int deleted = app.dm().MechanismTID->asInteger();
            w.then(ModalWatcher::press(QMessageBox::Ok));
            QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(db.select("select count(*) from TMECHANISM where ID = " + QByteArray::number(deleted))
                         .at(0)
                         .at(0)
                         .toInt(),
                     0);
            QCOMPARE(w.seen().size(), 4); // the login, the welcome, the statistics, the question
            for (const ModalWatcher::Seen& seen : w.seen())
                QVERIFY2(seen.icon != QMessageBox::Critical, qPrintable(seen.text));
        }
        desk.withConnection(role, [](Connection& c, Transaction& t) {
            executeStatement(
                c, t.handle(),
                "insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (301, 501, 2)");
            executeStatement(c, t.handle(),
                             "delete from TCOMPOSITION where MECHANISM_ID = 301 and CONSTITUENT_ID = 501");
            // And no more: the accounts cannot be changed.
            try {
                executeStatement(c, t.handle(), "update TACCOUNT set PWORD = 'x'");
                QFAIL("the role changed an account");
            } catch (const DatabaseError& e) {
                QVERIFY(e.hasCode(isc_no_priv));
            }
        });

        // Without the role named the connection reads nothing.
        AppHarness app(db);
        desk.writeConnectionSettings(app.folder());
        app.show();
        const QStringList boxes = app.login(0, u"admin"_s);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(u"no permission for SELECT access to TABLE TACCOUNT"_s),
                 qPrintable(boxes.first()));
    }
};

TARVELA_DB_TEST_MAIN(TestDurability)
#include "test_durability.moc"
