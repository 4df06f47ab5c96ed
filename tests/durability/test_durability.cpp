// What the administrator types is stored or plainly refused, never dropped:
// a post the server refuses stays in the grid when another command comes,
// with the whole program on a catalogue of 2,500 mechanisms (IDs 1 to 2500).
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "core/Codec.h"
#include "data/DataUnit.h"
#include "support/AppHarness.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "support/Typing.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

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
};

TARVELA_DB_TEST_MAIN(TestDurability)
#include "test_durability.moc"
