// Every command that changes what contains what, on a desktop whose snapshot
// is older than another client's structural change: the cycle guard refuses
// its first try, the program refreshes and tries once more, and the user sees
// the change made, with no box.
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "data/DataUnit.h"
#include "data/Statement.h"
#include "editing/CatalogueEditing.h"
#include "editing/CatalogueEditor.h"
#include "engineering/CopyDialog.h"
#include "engineering/EngineeringCommands.h"
#include "engineering/ReplacementDialog.h"
#include "history/ChangeUndo.h"
#include "history/HistoryCommands.h"
#include "import/ImportCommands.h"
#include "support/AppHarness.h"
#include "support/DatabaseSession.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

void pressOk(QWidget* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    QVERIFY2(ok, qPrintable(dialog->objectName()));
    ok->click();
}

// The program with the editing tests' catalogue, logged in as the administrator.
struct Session
{
    explicit Session(const TestDatabase& db) : app(db)
    {
        app.show();
        app.login(0, u"admin"_s);
        editing = app.form().findChild<CatalogueEditing*>();
        history = app.form().findChild<HistoryCommands*>();
        engineering = app.form().findChild<EngineeringCommands*>();
        import = app.form().findChild<ImportCommands*>();
    }
    AppHarness app;
    CatalogueEditing* editing = nullptr;
    HistoryCommands* history = nullptr;
    EngineeringCommands* engineering = nullptr;
    ImportCommands* import = nullptr;
    QTemporaryDir files;
};

// A file that adds a screw and steel to the link 14.
QString pairsFile(Session& s)
{
    const QString file = s.files.filePath(u"pairs.csv"_s);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file));
    out.write(cp1251::encode(u"ID механизма;ID составляющей;Кол-во\n14;4;3\n14;6;1\n"_s));
    return file;
}

// A command: what this desktop does before the other client's change, then
// the command itself, and the rows it adds and removes.
struct Case
{
    const char* name;
    std::function<void(Session&)> before;
    std::function<void(Session&)> command;
    QStringList added;
    QStringList removed;
};

const QList<Case>& cases()
{
    static const QList<Case> all = {
        {"add a constituent",
         {},
         [](Session& s) { s.editing->editor.addConstituent(16, 4, 2); },
         {u"16:4×2"_s},
         {}},
        {"undo of a removal",
         [](Session& s) { s.editing->editor.removeConstituent(3, 5); },
         [](Session& s) { s.history->UndoMI->trigger(); },
         {u"3:5×1"_s},
         {}},
        {"redo of an addition",
         [](Session& s) {
             s.editing->editor.addConstituent(7, 4, 3);
             s.history->UndoMI->trigger();
         },
         [](Session& s) { s.history->RedoMI->trigger(); },
         {u"7:4×3"_s},
         {}},
        {"replace in every composition",
         [](Session& s) { QVERIFY(s.app.selectMechanism(5)); },
         [](Session& s) {
             s.app.watcher().then([](QWidget* w) {
                 auto* dialog = qobject_cast<ReplacementDialog*>(w);
                 QVERIFY(dialog);
                 dialog->chooseReplacement({6, u"Материал"_s, u"Сталь"_s});
                 pressOk(dialog);
             });
             s.engineering->ReplaceMI->trigger();
         },
         {u"3:6×1"_s, u"7:6×2"_s, u"11:6×2"_s, u"12:6×2"_s, u"13:6×2"_s},
         {u"3:5×1"_s, u"7:5×2"_s, u"11:5×2"_s, u"12:5×2"_s, u"13:5×2"_s}},
        {"copy",
         [](Session& s) { QVERIFY(s.app.selectMechanism(3)); },
         [](Session& s) {
             s.app.watcher().then([](QWidget* w) {
                 QVERIFY(qobject_cast<CopyDialog*>(w));
                 pressOk(w);
             });
             s.engineering->CopyMI->trigger();
         },
         {u"17:4×4"_s, u"17:5×1"_s},
         {}},
        {"import",
         {},
         [](Session& s) {
             s.app.watcher().then(pressOk).then(pressOk).then(ModalWatcher::press(QMessageBox::Ok));
             QVERIFY(s.import->importFile(pairsFile(s)));
         },
         {u"14:4×3"_s, u"14:6×1"_s},
         {}},
        {"delete a mechanism",
         [](Session& s) { QVERIFY(s.app.selectMechanism(7)); },
         [](Session& s) {
             s.app.watcher().then(ModalWatcher::press(QMessageBox::Ok));
             s.editing->Mech_DeleteMI->trigger();
         },
         {},
         {u"7:5×2"_s}},
    };
    return all;
}

} // namespace

class TestStaleSnapshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandOnAStaleSnapshot_data();
    void commandOnAStaleSnapshot();
    void undoRefusedForTheSameRowsAfterTheRetry();
    void importRefusedWhenItsCompositionChanged();
};

void TestStaleSnapshot::commandOnAStaleSnapshot_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases().size(); ++i)
        QTest::newRow(cases()[i].name) << i;
}

void TestStaleSnapshot::commandOnAStaleSnapshot()
{
    QFETCH(int, index);
    const Case& c = cases()[index];
    TestDatabase db(TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s);
    Session s(db);
    QVERIFY(s.editing && s.history && s.engineering && s.import);
    if (c.before)
        c.before(s);
    if (QTest::currentTestFailed())
        return;
    // Another client's structural change, committed after this desktop's snapshot began.
    db.execute("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (15, 6, 7)");
    QStringList expected = db.compositionRows();
    const int boxes = int(s.app.watcher().seen().size());
    QString error;
    try {
        c.command(s);
    } catch (const Error& e) {
        error = e.message();
    }
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(error, QString());
    QTRY_COMPARE(s.app.watcher().pending(), 0);
    QCOMPARE(s.app.watcher().unexpected(), 0);
    for (const ModalWatcher::Seen& seen : s.app.watcher().seen().mid(boxes))
        QVERIFY2(seen.icon != QMessageBox::Critical && seen.icon != QMessageBox::Warning,
                 qPrintable(seen.text));
    for (const QString& row : c.removed)
        QVERIFY2(expected.removeOne(row), qPrintable(row));
    expected += c.added;
    expected.sort();
    QStringList stored = db.compositionRows();
    stored.sort();
    QCOMPARE(stored, expected);
}

// Another client puts back the row this desktop removed while the undo runs:
// the undo waits for its structural change, meets the guard's conflict, and
// on the fresh snapshot checks the rows again, so that it is refused in the
// catalogue's words, with nothing changed, rather than tried blindly.
void TestStaleSnapshot::undoRefusedForTheSameRowsAfterTheRetry()
{
    TestDatabase db(TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s);
    Session s(db);
    s.editing->editor.removeConstituent(3, 5);
    DatabaseSession other(db);
    other.transaction.ensureStarted();
    executeStatement(other.connection, other.transaction.handle(),
                     "insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (3, 5, 4)");
    // Committed while the undo waits for the guard row that the insert holds.
    std::thread commit([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        other.transaction.commitRetaining();
    });
    QString error;
    try {
        s.history->undo->undo();
    } catch (const Error& e) {
        error = e.message();
    }
    commit.join();
    QVERIFY2(error.startsWith(u"Отменить «5 «Гайка» удалён из состава 3 «Узел В»» нельзя: эти данные с тех "
                              u"пор изменил другой клиент каталога"_s),
             qPrintable(error));
    QVERIFY(db.compositionRows().contains(u"3:5×4"_s));
    QVERIFY(s.history->undo->canUndo());
}

// The import's plan was made on the old snapshot; another client has since
// put steel into the same composition. The second try finds the composition
// no longer as planned and stores nothing, naming it.
void TestStaleSnapshot::importRefusedWhenItsCompositionChanged()
{
    TestDatabase db(TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s);
    Session s(db);
    const QString file = pairsFile(s);
    s.app.watcher().then(pressOk).then([&](QWidget* preview) {
        db.execute("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (14, 6, 5)");
        pressOk(preview);
    });
    const QStringList before = [&] {
        QStringList r = db.compositionRows();
        r.append(u"14:6×5"_s);
        r.sort();
        return r;
    }();
    QString error;
    try {
        s.import->importFile(file);
    } catch (const Error& e) {
        error = e.message();
    }
    QVERIFY2(
        error.contains(u"Состав механизма 14 «Звено 4» с тех пор изменил другой пользователь каталога"_s),
        qPrintable(error));
    QStringList after = db.compositionRows();
    after.sort();
    QCOMPARE(after, before);
}

TARVELA_DB_TEST_MAIN(TestStaleSnapshot)
#include "test_stalesnapshot.moc"
