// What the administrator types is stored or plainly refused, never dropped:
// a post the server refuses stays in the grid when another command comes,
// with the whole program on a catalogue of 2,500 mechanisms (IDs 1 to 2500).
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTree.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "data/DataUnit.h"
#include "data/Statement.h"
#include "support/AppHarness.h"
#include "support/CatalogueUser.h"
#include "support/GridRows.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "support/Typing.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

// A catalogue whose server refuses names that start with "!".
void refuseExclamationNames(const TestDatabase& db)
{
    db.execute("create exception E_NAME 'Name refused'");
    db.execute("create trigger REFUSE_NAME for TMECHANISM before update as begin "
               "if (new.NAME starting with '!') then exception E_NAME; end");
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

// The whole program logged in as the administrator, its mechanism grid focused.
struct Desktop
{
    explicit Desktop(const TestDatabase& db) : app(db)
    {
        app.show();
        app.login(0, u"admin"_s);
        focusGrid();
    }
    void focusGrid()
    {
        app.form().activateWindow();
        grid().setFocus();
        if (!QTest::qWaitFor([&] { return grid().hasFocus(); }))
            qWarning("the grid has no focus");
    }
    DBGrid& grid() const { return *app.form().mechanismList->MechanismDBG; }
    Table& table() const { return *app.dm().MechanismT; }
    ModalWatcher& watcher() { return app.watcher(); }
    int rowOf(int id) const { return rowOfId(grid(), id); }
    QString nameAt(int row) const
    {
        return grid().model()->data(grid().model()->index(row, 2)).toString().trimmed();
    }
    // Types a name into the current row's cell and presses Enter; returns the
    // text of the box that follows, if one does.
    QString rename(int row, const QString& name)
    {
        grid().setCurrentIndex(grid().model()->index(row, 2));
        QTest::keyClick(&grid(), Qt::Key_F2);
        auto* editor = grid().viewport()->findChild<QLineEdit*>();
        if (!editor)
            return u"no editor"_s;
        editor->selectAll();
        typeText(editor, name);
        const qsizetype before = watcher().seen().size();
        const QPointer<QLineEdit> open = editor;
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor hands its text over once the event loop runs.
        if (!QTest::qWaitFor([&] { return !open || !open->isVisible(); }))
            return u"editor still open"_s;
        if (table().state() == DatasetState::Browse)
            return {};
        // Refused: the box comes once the view is done.
        watcher().then(ModalWatcher::press(QMessageBox::Ok));
        if (!QTest::qWaitFor([&] { return watcher().seen().size() > before; }))
            return u"no box"_s;
        return watcher().seen().last().text;
    }
    void refresh()
    {
        focusGrid();
        QTest::keyClick(&grid(), Qt::Key_F5);
    }

    AppHarness app;
};

// Another desktop on the same catalogue: its own data module, connection and
// transaction, in the working folder of the test.
struct OtherDesktop
{
    OtherDesktop() { dm.MechanismT->open(); }
    void rename(int id, const QString& name)
    {
        while (dm.MechanismTID->asInteger() != id)
            dm.MechanismT->next();
        dm.MechanismT->edit();
        dm.MechanismTName->setAsString(name);
        dm.MechanismT->post();
    }
    TMainDM dm;
};

const QString conflictText =
    u"Изменение не сохранено: эти данные уже изменил или сейчас изменяет другой пользователь"_s;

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
        m_refusing = std::make_unique<TestDatabase>(TestDatabase::rows());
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
        // Boxes of the view come once the event loop runs.
        const int boxes = refused || next == Next::CloseWindow ? 1 : 0;
        if (boxes > 0)
            QTRY_COMPARE(w.pending(), 0);
        else
            ModalWatcher::processPostedEvents(); // a box that must not come
        QCOMPARE(w.pending(), 0);
        QCOMPARE(w.seen().size(), boxesBefore + boxes);
        QVERIFY(f.isVisible());

        if (!refused) {
            QCOMPARE(db.mechanismName(5), name);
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
        QCOMPARE(db.mechanismName(5), u"Механизм 5"_s);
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
        QCOMPARE(db.mechanismName(7), u"Механизм 7"_s);
        QCOMPARE(app.dm().MechanismT->state(), DatasetState::Browse);
        // The typed text is back in the cell's editor, as any refused post keeps it, for the user to mend.
        const auto cellEditor = [&] {
            auto* e = qobject_cast<QLineEdit*>(grid.indexWidget(grid.model()->index(6, 2)));
            return e && e->isVisible() ? e : nullptr;
        };
        QTRY_VERIFY(cellEditor());
        QCOMPARE(cellEditor()->text(), u"Насос Ω-3"_s);
        QCOMPARE(grid.currentIndex(), grid.model()->index(6, 2));
        // Mended, it is stored; the letter the catalogue cannot hold was never stored as "?".
        QLineEdit* editor2 = cellEditor();
        editor2->setFocus();
        editor2->setText(u"Насос О-3"_s);
        QTest::keyClick(editor2, Qt::Key_Return);
        QTRY_COMPARE(db.mechanismName(7), u"Насос О-3"_s);
        QTRY_VERIFY(!cellEditor());

        // Leaving the row with such a text brings the user back to it, the
        // text in the editor; Escape drops it, and the name stays as stored.
        QTest::keyClick(&grid, Qt::Key_F2);
        editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        typeText(editor, u"Ω"_s);
        w.then(ModalWatcher::press(QMessageBox::Ok));
        QTest::keyClick(editor, Qt::Key_Down);
        QTRY_COMPARE(w.pending(), 0);
        QTRY_VERIFY(cellEditor());
        QCOMPARE(cellEditor()->text(), u"Ω"_s);
        QCOMPARE(app.dm().MechanismT->currentRow(), 6);
        QTest::keyClick(cellEditor(), Qt::Key_Escape);
        QTRY_VERIFY(!cellEditor());
        QCOMPARE(grid.model()->data(grid.model()->index(6, 2)).toString().trimmed(), u"Насос О-3"_s);
        QCOMPARE(db.mechanismName(7), u"Насос О-3"_s);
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
            ModalWatcher::processPostedEvents();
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

        // Exactly these rights: reading the three tables and the journal, changing mechanisms
        // and compositions, every procedure and exception of the catalogue.
        QSet<QString> expected;
        for (const char* table : {"TMECHANISM", "TACCOUNT", "TCOMPOSITION", "TJOURNAL", "TJOURNAL_SINCE"})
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

    // A name typed and not posted across "Переподключиться" (in the open
    // editor, or refused for a conflict and kept in the row) meets the
    // catalogue as it is now, whose snapshot no longer conflicts with
    // another desktop's change made since the row was read. A row changed
    // since is told with what it holds now, the typing is kept and Enter then
    // stores it over the name only; a row deleted since is told with the
    // name typed, which goes on no other row; a row nobody changed takes the
    // typing back without a word.
    void typingAcrossReconnectMeetsOthersChanges_data()
    {
        QTest::addColumn<bool>("refused"); // refused for a conflict, kept in the row; else in the open editor
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<bool>("classChanged");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("open editor, nobody's change") << false << false << false << false;
        QTest::newRow("open editor, renamed") << false << true << false << false;
        QTest::newRow("open editor, class changed") << false << false << true << false;
        QTest::newRow("open editor, deleted") << false << false << false << true;
        QTest::newRow("refused, renamed") << true << true << false << false;
        QTest::newRow("refused, renamed and class changed") << true << true << true << false;
        QTest::newRow("refused, renamed and deleted") << true << true << false << true;
    }
    void typingAcrossReconnectMeetsOthersChanges()
    {
        QFETCH(bool, refused);
        QFETCH(bool, renamed);
        QFETCH(bool, classChanged);
        QFETCH(bool, deleted);
        TestDatabase db(TestDatabase::rows());
        Desktop mine(db);
        const QString classOf5 = u"Прибор"_s;
        const auto storedClass = [&] {
            return db.select("select CLASS from TMECHANISM where ID = 5")
                .value(0)
                .value(0)
                .toString()
                .trimmed();
        };
        const QString firstName = mine.nameAt(0);
        const int row = mine.rowOf(5);
        const QString typed = u"Моё имя"_s;
        OtherDesktop other;
        if (refused) {
            other.rename(5, u"Имя другого"_s);
            const QString text = mine.rename(row, typed);
            QVERIFY2(text.startsWith(conflictText), qPrintable(text));
            QCOMPARE(mine.table().state(), DatasetState::Edit);
        } else {
            mine.grid().setCurrentIndex(mine.grid().model()->index(row, 2));
            QTest::keyClick(&mine.grid(), Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(mine.grid().indexWidget(mine.grid().currentIndex()));
            QVERIFY(editor);
            editor->selectAll();
            typeText(editor, typed);
            if (renamed)
                other.rename(5, u"Имя другого"_s);
        }
        if (classChanged)
            db.execute(cp1251::encode(u"update TMECHANISM set CLASS = 'Деталь' where ID = 5"_s));
        if (deleted)
            db.execute("delete from TMECHANISM where ID = 5");
        const QString otherName = renamed ? u"Имя другого"_s : u"Механизм 5"_s;
        const QString otherClass = classChanged ? u"Деталь"_s : classOf5;

        const qsizetype before = mine.watcher().seen().size();
        const bool told = renamed || classChanged || deleted;
        if (told)
            mine.watcher().then(ModalWatcher::press(QMessageBox::Ok));
        mine.app.form().mechanismList->Mech_ReconnectMI->trigger();
        ModalWatcher::processPostedEvents();
        QCOMPARE(mine.watcher().seen().size() - before, qsizetype(told ? 1 : 0));
        auto* editor = qobject_cast<QLineEdit*>(mine.grid().indexWidget(mine.grid().currentIndex()));
        if (deleted) {
            const QString box = mine.watcher().seen().last().text;
            QVERIFY2(box.contains(u"удалил другой пользователь каталога"_s) &&
                         box.contains(u"Ваше изменение не сохранено: Название «Моё имя»"_s),
                     qPrintable(box));
            // Nothing typed lands on another row.
            QVERIFY(!editor);
            QCOMPARE(mine.table().state(), DatasetState::Browse);
            QCOMPARE(mine.nameAt(0), firstName);
            QCOMPARE(db.mechanismName(1), firstName);
            QVERIFY(db.select("select 1 from TMECHANISM where ID = 5").isEmpty());
            QCOMPARE(mine.watcher().unexpected(), 0);
            return;
        }
        if (told) {
            const QString box = mine.watcher().seen().last().text;
            QVERIFY2(box.contains(u"изменил другой пользователь каталога; теперь в ней: ID 5, Класс «%1», "
                                  u"Название «%2»"_s.arg(otherClass, otherName)),
                     qPrintable(box));
        }
        // Nothing is lost yet: the other's row is stored, the typing is kept.
        QCOMPARE(db.mechanismName(5), otherName);
        QCOMPARE(storedClass(), otherClass);
        QCOMPARE(mine.app.dm().MechanismTID->asInteger(), 5);
        if (refused) {
            QVERIFY(!editor);
            QCOMPARE(mine.table().state(), DatasetState::Edit);
            QCOMPARE(mine.nameAt(mine.table().currentRow()), typed);
            QCOMPARE(mine.grid().model()->index(mine.table().currentRow(), 1).data().toString().trimmed(),
                     otherClass);
            mine.grid().submitEdit();
        } else {
            QVERIFY(editor);
            QCOMPARE(editor->text(), typed);
            QTest::keyClick(editor, Qt::Key_Return);
            ModalWatcher::processPostedEvents();
        }
        // Told, the user stores the typing: over the name only.
        QCOMPARE(mine.table().state(), DatasetState::Browse);
        QCOMPARE(db.mechanismName(5), typed);
        QCOMPARE(storedClass(), otherClass);
        QCOMPARE(mine.watcher().unexpected(), 0);
    }

    void twoDesktopsRenameDifferentMechanisms()
    {
        TestDatabase db(TestDatabase::rows());
        Desktop mine(db);
        OtherDesktop other;
        other.rename(5, u"Имя с другого рабочего места"_s);
        QCOMPARE(mine.rename(mine.rowOf(6), u"Моё имя"_s), QString());
        QCOMPARE(db.mechanismName(5), u"Имя с другого рабочего места"_s);
        QCOMPARE(db.mechanismName(6), u"Моё имя"_s);
        // The own rename committed and went on with the same snapshot: a rename
        // of the row the other desktop changed still gets the conflict.
        const QString text = mine.rename(mine.rowOf(5), u"Моё второе имя"_s);
        QVERIFY2(text.startsWith(conflictText), qPrintable(text));
        QTest::keyClick(&mine.grid(), Qt::Key_Escape);
        QCOMPARE(db.mechanismName(5), u"Имя с другого рабочего места"_s);
        QCOMPARE(mine.app.watcher().unexpected(), 0);
    }

    void secondRenameOfTheSameMechanismGetsTheConflict()
    {
        TestDatabase db(TestDatabase::rows());
        Desktop mine(db);
        const int row = mine.rowOf(5);
        mine.grid().setCurrentIndex(mine.grid().model()->index(row, 2));
        OtherDesktop other;
        other.rename(5, u"Первое имя"_s);

        // The second desktop, whose snapshot is older, gets the server's update
        // conflict in words it can act on; its row keeps its value.
        const QString text = mine.rename(row, u"Второе имя"_s);
        QVERIFY2(text.startsWith(conflictText) && text.contains(u"update conflicts with concurrent update"_s),
                 qPrintable(text));
        QCOMPARE(mine.table().state(), DatasetState::Edit);
        QCOMPARE(mine.nameAt(row), u"Второе имя"_s);
        QCOMPARE(db.mechanismName(5), u"Первое имя"_s);

        // F5 with the refused row still there: it is posted first, refused
        // again, and nothing else happens.
        const qsizetype before = mine.watcher().seen().size();
        mine.watcher().then(ModalWatcher::press(QMessageBox::Ok));
        mine.refresh();
        QTRY_COMPARE(mine.watcher().pending(), 0);
        QCOMPARE(mine.watcher().seen().size(), before + 1);
        QVERIFY(mine.watcher().seen().last().text.startsWith(conflictText));
        QCOMPARE(mine.table().state(), DatasetState::Edit);
        QCOMPARE(mine.nameAt(row), u"Второе имя"_s);

        // Escape drops it; F5 then shows the first desktop's name, on the same row.
        QTest::keyClick(&mine.grid(), Qt::Key_Escape);
        QCOMPARE(mine.nameAt(row), u"Механизм 5"_s);
        mine.refresh();
        QCOMPARE(mine.table().state(), DatasetState::Browse);
        QCOMPARE(mine.app.dm().MechanismTID->asInteger(), 5);
        QCOMPARE(mine.nameAt(mine.table().currentRow()), u"Первое имя"_s);
        // Now the snapshot is new: a rename goes through.
        QCOMPARE(mine.rename(mine.table().currentRow(), u"Второе имя"_s), QString());
        QCOMPARE(db.mechanismName(5), u"Второе имя"_s);
        QCOMPARE(mine.watcher().unexpected(), 0);
    }

    void rowLockedByAnotherDesktopIsAConflictNotAFreeze()
    {
        TestDatabase db(TestDatabase::rows());
        Desktop mine(db);
        const int row = mine.rowOf(5);
        // Another connection changes the row and holds it: not committed.
        Connection holder(u"HolderDB"_s);
        holder.setDatabaseName(db.name());
        holder.setUserName(db.user());
        holder.setPassword(db.password());
        Transaction holding(u"HolderTr"_s, holder);
        holding.ensureStarted();
        executeStatement(holder, holding.handle(), "savepoint HOLD");
        executeStatement(holder, holding.handle(), "update TMECHANISM set NAME = 'held' where ID = 5");
        // Without a lock timeout the rename would wait for as long as the row is
        // held; the holder lets go after 30 s, or as soon as the rename is done,
        // by taking its change back.
        std::mutex mutex;
        std::condition_variable done;
        bool renamed = false;
        std::thread release([&] {
            std::unique_lock lock(mutex);
            done.wait_for(lock, std::chrono::seconds(30), [&] { return renamed; });
            executeStatement(holder, holding.handle(), "rollback to savepoint HOLD");
            holding.end(false);
        });
        QElapsedTimer waited;
        waited.start();
        const QString text = mine.rename(row, u"Моё имя"_s);
        qInfo("the rename of a held row ended after %lld ms", waited.elapsed());
        {
            std::lock_guard lock(mutex);
            renamed = true;
        }
        done.notify_one();
        release.join();
        QVERIFY2(text.startsWith(conflictText), qPrintable(text));
        QCOMPARE(mine.table().state(), DatasetState::Edit);
        QCOMPARE(mine.nameAt(row), u"Моё имя"_s);
        holder.disconnect();
        QCOMPARE(db.mechanismName(5), u"Механизм 5"_s);
    }

    void refreshShowsWhatOthersCommittedInEveryView()
    {
        TestDatabase db(TestDatabase::catalogue() << u"db/demo.sql"_s);
        const int constituent =
            db.select("select min(CONSTITUENT_ID) from TCOMPOSITION where MECHANISM_ID = 101")
                .at(0)
                .at(0)
                .toInt();
        Desktop mine(db);
        TMainForm& f = mine.app.form();
        QCOMPARE(mine.app.dm().MechanismTID->asInteger(), 101);
        // The views as they stand: the list, the structure table, the tree.
        const auto listName = [&] { return mine.nameAt(mine.rowOf(constituent)); };
        const auto tableName = [&] {
            Query& q = *mine.app.dm().StructureQ;
            for (q.first(); !q.eof(); q.next())
                if (mine.app.dm().StructureQID->asInteger() == constituent)
                    return mine.app.dm().StructureQName->asString().trimmed();
            return QString();
        };
        const auto treeName = [&] {
            const StructureTree& tree = f.structureTree->model->tree();
            for (int i = 0; i < tree.size(); ++i)
                if (tree.node(i).data.ID == constituent)
                    return tree.node(i).data.Name;
            return QString();
        };
        const QString old = listName();
        mine.grid().setCurrentIndex(mine.grid().model()->index(0, 2));
        QCOMPARE(tableName(), old);
        QCOMPARE(treeName(), old);

        OtherDesktop other;
        other.rename(constituent, u"Модуль с другого места"_s);
        db.execute("delete from TMECHANISM where ID = 103");
        // Until the refresh this desktop sees the catalogue as at its login.
        mine.grid().setCurrentIndex(mine.grid().model()->index(0, 2));
        QCOMPARE(tableName(), old);
        QVERIFY(mine.rowOf(103) >= 0);

        // F5 in the list, and the item of its menu, do the same.
        mine.refresh();
        QCOMPARE(mine.app.dm().MechanismTID->asInteger(), 101);
        QCOMPARE(mine.grid().currentIndex().row(), mine.table().currentRow());
        QCOMPARE(tableName(), u"Модуль с другого места"_s);
        QCOMPARE(treeName(), u"Модуль с другого места"_s);
        QCOMPARE(listName(), u"Модуль с другого места"_s);
        QCOMPARE(mine.rowOf(103), -1);

        other.rename(constituent, u"Ещё одно имя"_s);
        mine.grid().setCurrentIndex(mine.grid().model()->index(0, 2));
        f.mechanismList->Mech_RefreshMI->trigger();
        QCOMPARE(mine.app.dm().MechanismTID->asInteger(), 101);
        QCOMPARE(tableName(), u"Ещё одно имя"_s);
        QCOMPARE(treeName(), u"Ещё одно имя"_s);
        QCOMPARE(mine.watcher().unexpected(), 0);
    }
};

TARVELA_DB_TEST_MAIN(TestDurability)
#include "test_durability.moc"
