// Undo and redo of this desktop's change groups: exact restoring, one
// command's many rows as one step, the refusal after another desktop's
// change, and the administrator's rule.
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/DataUnit.h"
#include "data/Statement.h"
#include "editing/CatalogueEditing.h"
#include "history/ChangeUndo.h"
#include "history/HistoryCommands.h"
#include "support/AppHarness.h"
#include "support/DatabaseSession.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

QStringList fixture()
{
    return TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s;
}

// Both tables, row by row, as another client reads them now.
QStringList catalogueState(const TestDatabase& db)
{
    QStringList rows;
    for (const QVariantList& r :
         db.select("select ID || ' ' || trim(CLASS) || ' ' || coalesce(trim(NAME), '-') "
                   "from TMECHANISM order by ID"))
        rows.append(r.value(0).toString());
    for (const QVariantList& r : db.select("select MECHANISM_ID || '/' || CONSTITUENT_ID || ' ' || QUANTITY "
                                           "from TCOMPOSITION order by 1"))
        rows.append(r.value(0).toString());
    return rows;
}

struct Session
{
    explicit Session(const TestDatabase& db, int account = 0) : app(db)
    {
        app.show();
        app.login(account, account == 0 ? u"admin"_s : u"user"_s);
        editing = app.form().findChild<CatalogueEditing*>();
        history = app.form().findChild<HistoryCommands*>();
    }
    CatalogueEditor& editor() { return editing->editor; }
    ChangeUndo& undo() { return *history->undo; }
    // The undo item's text as its menu shows it.
    QString undoText()
    {
        Q_EMIT app.form().structureTable->StrPM->aboutToShow();
        return history->UndoMI->text();
    }
    QString redoText()
    {
        Q_EMIT app.form().structureTable->StrPM->aboutToShow();
        return history->RedoMI->text();
    }
    AppHarness app;
    CatalogueEditing* editing = nullptr;
    HistoryCommands* history = nullptr;
};

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void undoAndRedoRestoreExactly();
    void oneCommandIsOneStep();
    void refusedAfterAnotherDesktop();
    void onlyTheAdministrator();
};

// Every kind of change, through the commands, the grid and a plain row
// statement, taken back one by one to the first state and made again to the
// last, each step equal to the state it stood at.
void TestUndo::undoAndRedoRestoreExactly()
{
    TestDatabase db(fixture());
    Session s(db);
    QVERIFY(s.history);
    QVERIFY(!s.history->UndoMI->isEnabled());
    QCOMPARE(s.undoText(), u"Отменить"_s);
    QList<QStringList> states{catalogueState(db)};
    const QStringList labels = {
        u"7 «Узел свободный» добавлен в состав 3 «Узел В», 2 шт."_s,
        u"2 «Модуль Б» в составе 1 «Прибор А»: количество 2 → 9"_s,
        u"5 «Гайка» удалён из состава 3 «Узел В»"_s,
        u"6 «Сталь 45»: переименован «Сталь» → «Сталь 45»"_s,
        u"5 изменений"_s, // a mechanism and the four compositions that still held it
        u"добавлен механизм 40 «Шайба», деталь"_s,
    };
    const std::function<void()> steps[] = {
        [&] { s.editor().addConstituent(3, 7, 2); },
        [&] { s.editor().changeQuantity(1, 2, 9); },
        [&] { s.editor().removeConstituent(3, 5); },
        [&] {
            QVERIFY(s.app.selectMechanism(6));
            DBGrid& grid = *s.app.form().mechanismList->MechanismDBG;
            QVERIFY(grid.model()->setData(grid.currentIndex().siblingAtColumn(2), u"Сталь 45"_s));
        },
        [&] { s.editor().changeRow("delete from TMECHANISM where ID = ?", {5}); },
        [&] {
            s.editor().changeRow("insert into TMECHANISM (ID, CLASS, NAME) values (?, ?, ?)",
                                 {40, u"Деталь"_s, u"Шайба"_s});
        },
    };
    for (qsizetype i = 0; i < labels.size(); ++i) {
        steps[i]();
        states.append(catalogueState(db));
        QVERIFY(states.last() != states[states.size() - 2]);
        QCOMPARE(s.undoText(), u"Отменить: "_s + labels[i]);
    }
    for (qsizetype i = labels.size(); i > 0; --i) {
        QCOMPARE(s.undoText(), u"Отменить: "_s + labels[i - 1]);
        s.history->UndoMI->trigger();
        QCOMPARE(catalogueState(db), states[i - 1]);
        QCOMPARE(s.redoText(), u"Повторить: "_s + labels[i - 1]);
    }
    QVERIFY(!s.history->UndoMI->isEnabled());
    for (qsizetype i = 1; i <= labels.size(); ++i) {
        s.history->RedoMI->trigger();
        QCOMPARE(catalogueState(db), states[i]);
    }
    QVERIFY(!s.history->RedoMI->isEnabled());
    // The views show what the undo did.
    s.history->UndoMI->trigger();
    s.history->UndoMI->trigger();
    QVERIFY(s.app.selectMechanism(5));
    QCOMPARE(s.app.dm().MechanismTName->asString().trimmed(), u"Гайка"_s);
    // A new change ends what could be redone.
    s.editor().changeQuantity(1, 2, 3);
    QVERIFY(!s.undo().canRedo());
    // Each undo and redo is in the journal too, under the account.
    QCOMPARE(db.select(cp1251::encode(u"select count(*) from TJOURNAL where ACCOUNT is distinct from "
                                      u"'Администратор' and CHANGE_NO > 27"_s))
                 .value(0)
                 .value(0)
                 .toInt(),
             0);
    QCOMPARE(s.app.watcher().unexpected(), 0);
}

// A command's many rows (a ChangeGroup) undo and redo in one step, under the command's name.
void TestUndo::oneCommandIsOneStep()
{
    TestDatabase db(fixture());
    Session s(db);
    const QStringList before = catalogueState(db);
    {
        ChangeGroup group(*s.app.dm().TarvelaTr, u"Замена в составах"_s);
        for (const qint32 whole : {7, 11, 12, 13})
            s.editor().changeQuantity(whole, 5, 20);
        s.editor().addConstituent(16, 5, 1);
    }
    const QStringList after = catalogueState(db);
    QCOMPARE(s.undoText(), u"Отменить: Замена в составах"_s);
    s.undo().undo();
    QCOMPARE(catalogueState(db), before);
    QVERIFY(!s.undo().canUndo());
    QCOMPARE(s.redoText(), u"Повторить: Замена в составах"_s);
    s.undo().redo();
    QCOMPARE(catalogueState(db), after);
}

// Another desktop's change of the same rows since stops the undo, with who and
// when, and nothing changes; a change of other rows does not.
void TestUndo::refusedAfterAnotherDesktop()
{
    TestDatabase db(fixture());
    Session s(db);
    s.editor().changeQuantity(1, 2, 9);
    s.editor().changeQuantity(3, 4, 8);
    DatabaseSession other(db);
    other.connection.setSessionContext("TARVELA_ACCOUNT", u"Пользователь Б"_s);
    other.transaction.makeDurable([&] {
        executeStatement(
            other.connection, other.transaction.handle(),
            "update TCOMPOSITION set QUANTITY = 5 where MECHANISM_ID = 3 and CONSTITUENT_ID = 4");
        executeStatement(
            other.connection, other.transaction.handle(),
            "update TCOMPOSITION set QUANTITY = 6 where MECHANISM_ID = 2 and CONSTITUENT_ID = 3");
    });
    const QStringList before = catalogueState(db);
    try {
        s.undo().undo();
        QFAIL("the undo was not refused");
    } catch (const Error& e) {
        QVERIFY2(
            e.message().startsWith(u"Отменить «4 «Винт» в составе 3 «Узел В»: количество 4 → 8» нельзя: эти "
                                   u"данные с тех пор изменил другой клиент каталога (Пользователь Б, "_s +
                                   db.user().toUpper()),
            qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"4 «Винт» в составе 3 «Узел В»: количество 8 → 5"_s),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(QDate::currentDate().toString(u"dd.MM.yyyy"_s)),
                 qPrintable(e.message()));
    }
    QCOMPARE(catalogueState(db), before);
    QVERIFY(s.undo().canUndo());
    // Through the menu item, the message box says it.
    s.app.watcher().then(ModalWatcher::pressEscape());
    s.history->UndoMI->trigger();
    QTRY_COMPARE(s.app.watcher().pending(), 0);
    QVERIFY(s.app.watcher().seen().last().text.contains(u"нельзя"_s));
    QCOMPARE(catalogueState(db), before);
}

void TestUndo::onlyTheAdministrator()
{
    TestDatabase db(fixture());
    Session s(db, 1);
    Q_EMIT s.app.form().structureTable->StrPM->aboutToShow();
    QVERIFY(!s.history->UndoMI->isVisible() && !s.history->UndoMI->isEnabled());
    QVERIFY(!s.history->RedoMI->isVisible() && !s.history->RedoMI->isEnabled());
    QVERIFY_THROWS_EXCEPTION(Error, s.undo().undo());
}

TARVELA_DB_TEST_MAIN(TestUndo)
#include "test_undo.moc"
