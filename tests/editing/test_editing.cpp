// The administrator's changes of the catalogue: the database's cycle guard,
// the composition commands of the structure table and the tree, the question
// before a mechanism is deleted, and the rights of the two accounts.
#include "app/MainUnit.h"
#include "browser/ClassFilter.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditing.h"
#include "editing/QuantityDialog.h"
#include "search/MechanismPicker.h"
#include "support/AppHarness.h"
#include "support/CatalogueUser.h"
#include "support/DatabaseSession.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "support/Typing.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// Hands TestDatabase the catalogue's own scripts with the fixture's rows after them; the order
// matters, as the rows need the tables. cycleGuardUnderTheClientRole appends db/roles.sql to the
// same list.
QStringList fixture()
{
    return TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s;
}

// Compared as a whole with the message of the five editor calls in userCannotChange, so a change
// of wording in the program has to be made here too.
const QString userRefusal = u"Изменять каталог может только администратор"_s;

// The program with the fixture's catalogue, logged in.
struct Session
{
    // user: the database user of the connection, instead of the test database's owner.
    explicit Session(const TestDatabase& db, int account = 0, const CatalogueUser* user = nullptr) : app(db)
    {
        if (user)
            user->writeConnectionSettings(app.folder());
        app.show();
        app.login(account, account == 0 ? u"admin"_s : u"user"_s);
        editing = app.form().findChild<CatalogueEditing*>();
    }

    TMainDM& dm() const { return app.dm(); }
    TMainForm& form() const { return app.form(); }
    ModalWatcher& watcher() { return app.watcher(); }

    // The composition rows of a mechanism as the program's transaction holds them: "constituent×quantity".
    QStringList composition(qint32 id) const
    {
        QStringList rows;
        // The read below uses the handle of the program's own transaction, so that transaction has
        // to be running first.
        dm().TarvelaTr->ensureStarted();
        for (const QVariantList& r : selectRows(
                 *dm().TarvelaDB, dm().TarvelaTr->handle(),
                 "select CONSTITUENT_ID, QUANTITY from TCOMPOSITION where MECHANISM_ID = ? order by 1", {id}))
            rows.append(u"%1×%2"_s.arg(r.value(0).toLongLong()).arg(r.value(1).toLongLong()));
        return rows;
    }

    // The structure table's rows, "ID×quantity", the current one marked with *.
    QStringList tableRows() const
    {
        Query& q = *dm().StructureQ;
        QStringList rows;
        // A query that is not open gives an empty list, which a test can compare like any other
        // result.
        if (!q.isActive())
            return rows;
        // The rows are all fetched before rowCount serves as the bound of the loop, so a partly
        // read result can't pass for a shorter composition.
        q.fetchAll();
        for (int row = 0; row < q.rowCount(); ++row)
            rows.append(u"%1%2×%3"_s.arg(row == q.currentRow() ? u"*"_s : QString(),
                                         dm().StructureQID->asStringAt(row),
                                         dm().StructureQQuantity->asStringAt(row)));
        return rows;
    }

    // The tree's captions, two blanks a level; the current node marked with *.
    QStringList treeLines() const
    {
        QStringList lines;
        const StructureTreeModel& model = *form().structureTree->model;
        const QModelIndex current = form().structureTree->StructureTV->currentIndex();
        // A std::function, because the lambda calls itself and needs a name with a known type to
        // capture. It goes depth first: a node's line comes before those of its constituents, and
        // these come before its next sibling.
        std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex index = model.index(row, 0, parent);
                // The blanks come before the star, so the current node at depth 1 reads "  *Гайка
                // (1)". Expected lines have to be written in that order.
                lines.append(QString(2 * depth, u' ') + (index == current ? u"*"_s : QString()) +
                             model.data(index).toString());
                walk(index, depth + 1);
            }
        };
        walk({}, 0);
        return lines;
    }

    // The tree node of a path of identifiers from the root.
    QModelIndex treeNode(const QList<qint32>& path) const
    {
        const StructureTreeModel& model = *form().structureTree->model;
        QModelIndex parent;
        QModelIndex found;
        // A path is needed because one mechanism can stand at several places in the tree. Each
        // step searches the children of the node found before it: {1, 2, 3, 4} goes from the root
        // 1 through 2 and 3 to the screw 4.
        for (qint32 id : path) {
            found = {};
            for (int row = 0; row < model.rowCount(parent) && !found.isValid(); ++row)
                if (model.record(model.index(row, 0, parent))->ID == id)
                    found = model.index(row, 0, parent);
            // A missing step gives an invalid index instead of the last node that was found, so a
            // command can't act on an ancestor by mistake. An empty path ends with an invalid
            // index as well.
            if (!found.isValid())
                return {};
            parent = found;
        }
        return found;
    }

    // Gives a view the focus on its page, so that its keys reach it.
    void focus(QWidget* view)
    {
        // Climbs from the view to the ancestor that is a page of StructurePC. For a view outside
        // those pages the climb ends at null, and no page is switched.
        QWidget* page = view->parentWidget();
        while (page && form().StructurePC->indexOf(page) < 0)
            page = page->parentWidget();
        if (page)
            form().StructurePC->setCurrentWidget(page);
        form().activateWindow();
        // The window has to be active before the focus is set, since hasFocus stays false in an
        // inactive window. A failed QVERIFY here records the failure and returns from this helper,
        // not from the test that called it.
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        view->setFocus();
        QVERIFY(QTest::qWaitFor([view] { return view->hasFocus(); }));
    }

    // A key on a view, as the user presses it there. The view takes the focus
    // first: on the offscreen platform a closed dialog leaves no window active.
    void press(QWidget* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        focus(view);
        QTest::keyClick(view, key, modifiers);
    }

    // What the next picker does: searches for a text, sets the quantity and takes the first match.
    void pick(const QString& text, int quantity)
    {
        // The handler runs later, while the picker is open, so it captures its values by copy.
        // Call pick before the key or action that opens the picker: that call doesn't return until
        // the dialog is closed.
        watcher().then([text, quantity](QWidget* w) {
            auto* picker = qobject_cast<MechanismPicker*>(w);
            // Some other window came up instead. It is closed so that the program goes on, and the
            // test then fails on its comparisons instead of hanging.
            if (!picker) {
                w->close();
                return;
            }
            picker->setSearchText(text);
            // The quantity is set before Return is pressed in the search field, as Return takes
            // the match and ends the picker.
            picker->findChild<QSpinBox*>(u"QuantityE"_s)->setValue(quantity);
            QTest::keyClick(picker->SearchE, Qt::Key_Return);
        });
    }

    // What the next quantity dialog does: the quantity typed over the one shown, then Enter.
    void typeQuantity(int quantity, QString* shown = nullptr)
    {
        // The pointer shown is written while the dialog is open, so the string it points to must
        // live until then; the tests pass a local of their own.
        watcher().then([quantity, shown](QWidget* w) {
            auto* dialog = qobject_cast<QuantityDialog*>(w);
            if (!dialog) {
                w->close();
                return;
            }
            // Read before the typing below replaces it. The quantity and the row's description are
            // joined with a bar, as in "7|6 «Сталь» в составе 3 «Узел В»".
            if (shown)
                *shown = dialog->QuantityE->text() + u'|' + dialog->RowL->text();
            // The old number is selected so that the digits replace it; otherwise 12 typed at a
            // shown 4 would be joined to it.
            dialog->QuantityE->selectAll();
            QTest::keyClicks(dialog->QuantityE, QString::number(quantity));
            QTest::keyClick(dialog->QuantityE, Qt::Key_Return);
        });
    }

    // The texts of the boxes shown since a point of the watcher's record.
    QStringList boxesSince(qsizetype from)
    {
        // The tests take seen().size() before an action and pass it here, so boxes from the login
        // or from earlier steps don't count. A window without a text is listed by its class name,
        // which is how the picker shows up as "tarvela::MechanismPicker".
        QStringList texts;
        for (qsizetype i = from; i < watcher().seen().size(); ++i)
            texts.append(watcher().seen()[i].text.isEmpty() ? watcher().seen()[i].className
                                                            : watcher().seen()[i].text);
        return texts;
    }

    DBGrid& grid() const { return *form().mechanismList->MechanismDBG; }

    // Opens the editor of a cell of the grid's current row with F2.
    QWidget* openCell(int column)
    {
        DBGrid& g = grid();
        // The row comes from the dataset, not from the view, so the cell belongs to the record the
        // program is working on, such as a new row.
        g.setCurrentIndex(g.model()->index(dm().MechanismT->currentRow(), column));
        press(&g, Qt::Key_F2);
        // Null when F2 opened no editor. The callers cast the result to the editor they expect and
        // check it, so a wrong kind of editor fails there too.
        return g.indexWidget(g.currentIndex());
    }

    // Types into a cell of the new row and presses Enter; the editor commits once the event loop runs.
    void typeCell(int column, const QString& text)
    {
        auto* editor = qobject_cast<QLineEdit*>(openCell(column));
        QVERIFY(editor);
        // Replaces the proposed or earlier value instead of adding to it.
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // Waits until the editor is gone, that is, until its value has been committed. Without the
        // wait the next cell would be opened, or the row checked, while the text is still on its
        // way to the dataset.
        QTRY_VERIFY(!grid().indexWidget(grid().model()->index(dm().MechanismT->currentRow(), column)));
    }

    // Chooses a class of the new row from the drop-down, with the arrows and Enter.
    void chooseClass(int index)
    {
        auto* list = qobject_cast<QComboBox*>(openCell(1));
        QVERIFY(list);
        QStringList words;
        for (int i = 0; i < list->count(); ++i)
            words.append(list->itemText(i));
        QCOMPARE(words, (QStringList{u"Прибор"_s, u"Модуль"_s, u"Узел"_s, u"Деталь"_s, u"Материал"_s}));
        QVERIFY(!list->isEditable());
        // The list is open with the editor: the keys go to it.
        QTRY_VERIFY(list->view()->isVisible());
        list->view()->setCurrentIndex(list->model()->index(0, 0));
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!grid().indexWidget(grid().model()->index(dm().MechanismT->currentRow(), 1)));
    }

    AppHarness app;
    CatalogueEditing* editing = nullptr;
};

// The tree of device 1 in the fixture, captions of name and absolute quantity.
const QStringList deviceTree = {
    u"Прибор А (1)"_s,    u"  Модуль Б (2)"_s,      u"    Узел В (6)"_s,
    u"      Винт (24)"_s, u"        Сталь (240)"_s, u"      Гайка (6)"_s,
};

} // namespace

class TestEditing : public QObject
{
    Q_OBJECT

    // The fixture for the tests that change nothing, and a fresh one for each test that does.
    std::unique_ptr<TestDatabase> m_shared;
    std::unique_ptr<TestDatabase> m_fresh;

    // Replaces the database of an earlier call, so a reference from that call is no longer valid.
    // The tests call it once, before they build their Session on it.
    TestDatabase& fresh()
    {
        m_fresh = std::make_unique<TestDatabase>(fixture());
        return *m_fresh;
    }

private Q_SLOTS:
    void initTestCase() { m_shared = std::make_unique<TestDatabase>(fixture()); }
    void cleanupTestCase() { m_shared.reset(); }
    // Qt Test calls this after each test function and after each of its data rows, so every row of
    // nextFreeId or addingPresentConstituent begins with an untouched fixture. The Session is a
    // local of the test and is gone by then.
    void cleanup() { m_fresh.reset(); }

    void cycleGuard_data();
    void cycleGuard();
    void cycleGuardAtAnyDepth();
    void cycleGuardHoldsInIsql();
    void cycleGuardUnderTheClientRole();
    void cycleGuardAcrossTransactions_data();
    void cycleGuardAcrossTransactions();
    void cycleGuardForAStaleDesktop_data();
    void cycleGuardForAStaleDesktop();
    void cycleGuardLetsADesktopAloneWork();
    void userCannotChange();
    void rightsBeforeDialogs_data();
    void rightsBeforeDialogs();
    void quantityAtTheRangesEdge();
    void quantityField_data();
    void quantityField();
    void tableCommands();
    void treeCommands();
    void addingPresentConstituent_data();
    void addingPresentConstituent();
    void cycleRefusedInProgram_data();
    void cycleRefusedInProgram();
    void editorRefusals_data();
    void editorRefusals();
    void deleteQuestion_data();
    void deleteQuestion();
    void listMenuCommands();
    void classListOpensWithTheEditor();
    void nextFreeId_data();
    void nextFreeId();
    void newMechanismRow();
    void secondKeysOfInsert();
    void newMechanismRefused_data();
    void newMechanismRefused();
    void newRowKeptOverANewConnection();
};

// The values of an insert are the whole, the constituent and the quantity. The refusal is a part
// of the expected error, not the whole of it, since the database adds text of its own.
void TestEditing::cycleGuard_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<QString>("undo");    // what takes an accepted change back
    QTest::newRow("itself") << u"insert into TCOMPOSITION values (4, 4, 1)"_s
                            << u"Механизм 4 «Винт» не может входить в собственный состав"_s << QString();
    // The fixture already has 3 in the composition of 2, so putting 2 into 3 would close a ring of
    // two.
    QTest::newRow("depth 1")
        << u"insert into TCOMPOSITION values (3, 2, 1)"_s
        << u"Механизм 2 «Модуль Б» не может входить в состав механизма 3 «Узел В», так как сам "
           u"содержит его"_s
        << QString();
    // Mechanisms 11 to 16 form a chain, «Звено 1» to «Звено 6». The guard has to follow five links
    // down from 11 before it meets 16.
    QTest::newRow("depth 5")
        << u"insert into TCOMPOSITION values (16, 11, 1)"_s
        << u"Механизм 11 «Звено 1» не может входить в состав механизма 16 «Звено 6», так как "
           u"сам содержит его"_s
        << QString();
    // Steel 6 lies under device 1 by way of 2, 3 and 4, with quantities above 1 on the way. The
    // quantities must not matter to the search.
    QTest::newRow("quantity above 1")
        << u"insert into TCOMPOSITION values (6, 1, 3)"_s
        << u"Механизм 1 «Прибор А» не может входить в состав механизма 6 «Сталь», так "
           u"как сам содержит его"_s
        << QString();
    // An update can close a cycle as well as an insert. Here the nut 5 in the composition of 3 is
    // exchanged for device 1, which contains 3.
    QTest::newRow("new constituent")
        << u"update TCOMPOSITION set CONSTITUENT_ID = 1 where MECHANISM_ID = 3 and "
           u"CONSTITUENT_ID = 5"_s
        << u"Механизм 1 «Прибор А» не может входить в состав механизма 3 «Узел В», так "
           u"как сам содержит его"_s
        << QString();
    // The other half of the key changes: module 2 is moved from device 1 into steel 6, which lies
    // below 2 through 3 and 4.
    QTest::newRow("new whole")
        << u"update TCOMPOSITION set MECHANISM_ID = 6 where MECHANISM_ID = 1"_s
        << u"Механизм 2 «Модуль Б» не может входить в состав механизма 6 «Сталь», так как сам "
           u"содержит его"_s
        << QString();
    // Two paths to one mechanism are no cycle.
    QTest::newRow("second path")
        << u"insert into TCOMPOSITION values (1, 3, 1)"_s << QString()
        << u"delete from TCOMPOSITION where MECHANISM_ID = 1 and CONSTITUENT_ID = 3"_s;
    // The nut 5 is already in the composition of 11, at the head of the chain. Adding it to 16, at
    // the end, makes it reachable twice but leads back to nothing.
    QTest::newRow("shared part")
        << u"insert into TCOMPOSITION values (16, 5, 1)"_s << QString()
        << u"delete from TCOMPOSITION where MECHANISM_ID = 16 and CONSTITUENT_ID = 5"_s;
    // Neither end of the link changes, so the guard has nothing to refuse. The undo sets the
    // quantity back to the fixture's 1.
    QTest::newRow("new quantity") << u"update TCOMPOSITION set QUANTITY = 7 where MECHANISM_ID = 15"_s
                                  << QString()
                                  << u"update TCOMPOSITION set QUANTITY = 1 where MECHANISM_ID = 15"_s;
    // Refused by a check constraint and not by the cycle guard, so the constraint's name is what
    // the error is searched for.
    QTest::newRow("quantity 0") << u"insert into TCOMPOSITION values (7, 6, 0)"_s
                                << u"CK_TCOMPOSITION_QUANTITY"_s << QString();
    QTest::newRow("negative quantity") << u"update TCOMPOSITION set QUANTITY = -1 where MECHANISM_ID = 15"_s
                                       << u"CK_TCOMPOSITION_QUANTITY"_s << QString();
}

// Plain statements, as any other client sends them.
void TestEditing::cycleGuard()
{
    QFETCH(QString, statement);
    QFETCH(QString, refusal);
    QFETCH(QString, undo);
    // The whole table is kept, in a fixed order, because the last comparison has to prove that
    // neither a refused statement nor an undone one left a trace for the next data row.
    const auto before = m_shared->select("select * from TCOMPOSITION order by 1, 2");
    QString error;
    try {
        // The statements are Unicode strings here, and the database takes them as cp1251 bytes.
        m_shared->execute(cp1251::encode(statement));
    } catch (const Error& e) {
        error = e.message();
    }
    if (refusal.isEmpty()) {
        QCOMPARE(error, QString());
        // An accepted statement must have changed something; one that matched no row would
        // otherwise pass as accepted.
        QVERIFY(m_shared->select("select * from TCOMPOSITION order by 1, 2") != before);
        m_shared->execute(cp1251::encode(undo));
    } else {
        QVERIFY2(error.contains(refusal), qPrintable(error));
    }
    QCOMPARE(m_shared->select("select * from TCOMPOSITION order by 1, 2"), before);
}

void TestEditing::cycleGuardAtAnyDepth()
{
    TestDatabase& db = fresh();
    // A chain deeper than a recursive query or nested calls can follow.
    db.execute(cp1251::encode(uR"(execute block as
declare i integer = 1001;
begin
  while (i <= 2500) do
  begin
    insert into TMECHANISM (ID, CLASS, NAME) values (:i, 'Узел', 'Звено ' || :i);
    if (i > 1001) then
      insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (:i - 1, :i, 2);
    i = i + 1;
  end
end)"_s));
    QString error;
    try {
        // The block above made 1500 mechanisms, 1001 to 2500, each holding the next one. This row
        // would tie the last to the first, so the guard has to walk all 1499 links before it can
        // refuse.
        db.execute("insert into TCOMPOSITION values (2500, 1001, 3)");
    } catch (const Error& e) {
        error = e.message();
    }
    QVERIFY2(
        error.contains(u"Механизм 1001 «Звено 1001» не может входить в состав механизма 2500 «Звено 2500»"_s),
        qPrintable(error));
    // The same chain takes a constituent that closes no cycle.
    db.execute("insert into TCOMPOSITION values (2500, 5, 3)");
    // Mechanism 2500 ended the chain and had no composition. A count of 1 therefore means that the
    // row with 5 was stored and the refused one was not.
    QCOMPARE(
        db.select("select count(*) from TCOMPOSITION where MECHANISM_ID = 2500").value(0).value(0).toInt(),
        1);
}

// The schema as isql runs it holds an isql session too.
void TestEditing::cycleGuardHoldsInIsql()
{
    // The test needs the isql program of the system and fails, instead of being skipped, where it
    // isn't found.
    const QString isql = QStandardPaths::findExecutable(u"isql-fb"_s);
    QVERIFY2(!isql.isEmpty(), "isql-fb (firebird3.0-utils) is not installed");
    QTemporaryDir dir;
    const QString database = dir.filePath(u"isql.fdb"_s);
    QFile file(dir.filePath(u"run.sql"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script makes a database of its own in the temporary directory and reads the schema into
    // it, so nothing that TestDatabase does when it sets up a catalogue can have a part in the
    // result.
    file.write("create database '" + QFile::encodeName(database) + "' user 'SYSDBA';\n");
    file.write("input '" + QFile::encodeName(TestDatabase::sourcePath(u"db/schema.sql"_s)) + "';\n");
    file.write(cp1251::encode(u"insert into TMECHANISM values (1, 'Узел', 'Узел А');\n"
                              u"insert into TMECHANISM values (2, 'Деталь', 'Деталь Б');\n"
                              u"insert into TCOMPOSITION values (1, 2, 1);\n"
                              u"insert into TCOMPOSITION values (2, 1, 1);\n"
                              u"commit;\n"
                              u"select count(*) from TCOMPOSITION;\n"_s));
    // Closing writes the buffered text out; isql opens the file by its name and has to find all of
    // it.
    file.close();
    QProcess process;
    // Error texts and query results can come on different channels. Merged, both are found in one
    // output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // isql isn't told to stop at errors, so after the refused insert it still runs the commit and
    // the count that the last check reads.
    process.start(isql, {u"-q"_s, u"-user"_s, u"SYSDBA"_s, u"-i"_s, file.fileName()});
    QVERIFY(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAll());
    QVERIFY2(output.contains(u"E_COMPOSITION_CYCLE"_s), qPrintable(output));
    QVERIFY2(output.contains(u"Механизм 1 «Узел А» не может входить в состав механизма 2 «Деталь Б»"_s),
             qPrintable(output));
    // The first row is kept, the second refused.
    QVERIFY2(output.simplified().endsWith(u"COUNT ===================== 1"_s), qPrintable(output));
}

// A desktop's user with nothing but the client role: the guard reads and
// writes what it needs with rights of its own, and its refusal comes through.
void TestEditing::cycleGuardUnderTheClientRole()
{
    // This test doesn't use fresh(), because it needs the roles script on top of the fixture. The
    // desk's user is granted TARVELA_CLIENT and connects under that role.
    TestDatabase db(fixture() << u"db/roles.sql"_s);
    CatalogueUser desk(db, u"TARVELA_T_EDITOR"_s);
    desk.grant(u"TARVELA_CLIENT"_s);
    QString refusal;
    desk.withConnection(u"TARVELA_CLIENT"_s, [&](Connection& c, Transaction& t) {
        // A constituent with a breakdown of its own: the guard walks it.
        executeStatement(c, t.handle(), "insert into TCOMPOSITION values (7, 11, 1)");
        // Caught inside the callback, so that the refusal is an expected result and withConnection
        // ends in the normal way, with the first insert in place.
        try {
            executeStatement(c, t.handle(), "insert into TCOMPOSITION values (16, 11, 1)");
        } catch (const Error& e) {
            refusal = e.message();
        }
    });
    QVERIFY2(refusal.contains(u"Механизм 11 «Звено 1» не может входить в состав механизма 16 «Звено 6»"_s),
             qPrintable(refusal));
    // One row is the fixture's own, the nut 5, and the other is the 11 added above. The count is
    // read outside the desk's connection, so it also shows that the desk's insert was committed.
    QCOMPARE(db.select("select count(*) from TCOMPOSITION where MECHANISM_ID = 7").value(0).value(0).toInt(),
             2);
}

void TestEditing::cycleGuardAcrossTransactions_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("concurrent"); // the first not committed yet when the second runs
    // 7 holds only a nut; 3 is an assembly of the device; 11 to 16 a chain.
    const QByteArray depth1[] = {"insert into TCOMPOSITION values (7, 3, 1)",
                                 "insert into TCOMPOSITION values (3, 7, 1)"};
    const QByteArray depth3[] = {"insert into TCOMPOSITION values (14, 7, 1)",
                                 "insert into TCOMPOSITION values (7, 11, 1)"};
    QTest::newRow("depth 1, committed first") << depth1[0] << depth1[1] << false;
    QTest::newRow("depth 1, at the same time") << depth1[0] << depth1[1] << true;
    QTest::newRow("depth 3, committed first") << depth3[0] << depth3[1] << false;
    QTest::newRow("depth 3, at the same time") << depth3[0] << depth3[1] << true;
}

// Two snapshot transactions, each adding one half of a cycle: whatever the
// order of their statements and commits, one of the two rows at most is
// stored, and the other transaction, once its snapshot is new, is refused for
// the cycle.
void TestEditing::cycleGuardAcrossTransactions()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, concurrent);
    TestDatabase& db = fresh();
    DatabaseSession one(db);
    DatabaseSession two(db);
    one.transaction.ensureStarted();
    two.transaction.ensureStarted();
    executeStatement(one.connection, one.transaction.handle(), first);
    if (!concurrent)
        one.transaction.commitRetaining();
    QString refusal;
    try {
        executeStatement(two.connection, two.transaction.handle(), second);
    } catch (const DatabaseError& e) {
        QVERIFY2(isConcurrentChangeError(e), qPrintable(e.message()));
        refusal = e.message();
    }
    QVERIFY2(!refusal.isEmpty(), "the second half of the cycle went through");
    one.transaction.commitRetaining();
    two.transaction.commitRetaining();
    two.transaction.restart();
    try {
        executeStatement(two.connection, two.transaction.handle(), second);
        refusal.clear();
    } catch (const Error& e) {
        refusal = e.message();
    }
    QVERIFY2(refusal.contains(u"E_COMPOSITION_CYCLE"_s), qPrintable(refusal));
    const QList<QVariantList> stored = db.select("select count(*) from TCOMPOSITION where MECHANISM_ID = 7");
    QCOMPARE(stored.value(0).value(0).toInt(), first.contains("(7,") ? 2 : 1);
}

void TestEditing::cycleGuardForAStaleDesktop_data()
{
    QTest::addColumn<QByteArray>("other"); // committed by another program after the login
    QTest::addColumn<int>("whole");        // then the desktop adds a constituent to this
    QTest::addColumn<int>("constituent");
    QTest::addColumn<QString>("refusal"); // empty: stored
    QTest::newRow("cycle")
        << QByteArray("insert into TCOMPOSITION values (7, 3, 1)") << 3 << 7
        << u"Механизм 7 «Узел свободный» не может входить в состав механизма 3 «Узел В», так как сам "
           u"содержит его"_s;
    QTest::newRow("no cycle") << QByteArray("insert into TCOMPOSITION values (7, 3, 1)") << 16 << 4
                              << QString();
}

// A desktop whose snapshot is older than another client's structural change:
// its change is checked against the catalogue as it is now, without a word
// when it closes no cycle, and it sees the other's change afterwards.
void TestEditing::cycleGuardForAStaleDesktop()
{
    QFETCH(QByteArray, other);
    QFETCH(int, whole);
    QFETCH(int, constituent);
    QFETCH(QString, refusal);
    TestDatabase& db = fresh();
    Session s(db);
    QVERIFY(s.app.selectMechanism(whole));
    const QStringList before = s.composition(whole);
    db.execute(other);
    QCOMPARE(s.composition(7), QStringList{u"5×2"_s});
    QString error;
    try {
        s.editing->editor.addConstituent(whole, constituent, 2);
    } catch (const Error& e) {
        error = e.message();
    }
    QCOMPARE(error, refusal);
    QStringList after = before;
    if (refusal.isEmpty())
        after.append(u"%1×2"_s.arg(constituent));
    QCOMPARE(s.composition(whole), after);
    QCOMPARE(s.composition(7), (QStringList{u"3×1"_s, u"5×2"_s}));
    QCOMPARE(db.select("select count(*) from TCOMPOSITION where MECHANISM_ID = " + QByteArray::number(whole))
                 .value(0)
                 .value(0)
                 .toInt(),
             after.size());
}

// One desktop alone never meets the guard's conflict: its own structural
// changes, each committed at once, follow one another without a refresh.
void TestEditing::cycleGuardLetsADesktopAloneWork()
{
    TestDatabase& db = fresh();
    db.execute(cp1251::encode(uR"(execute block as
declare i integer = 1001;
begin
  while (i <= 2000) do
  begin
    insert into TMECHANISM (ID, CLASS, NAME) values (:i, 'Деталь', 'Деталь ' || :i);
    i = i + 1;
  end
end)"_s));
    Session s(db);
    // A quantity that another program changes after the login stays unseen: no refresh came between.
    db.execute("update TCOMPOSITION set QUANTITY = 9 where MECHANISM_ID = 15");
    for (qint32 part = 1001; part <= 2000; ++part)
        s.editing->editor.addConstituent(7, part, 1);
    QCOMPARE(s.composition(7).size(), 1001);
    QCOMPARE(s.composition(15), QStringList{u"16×1"_s});
    QCOMPARE(db.select("select count(*) from TCOMPOSITION where MECHANISM_ID = 7").value(0).value(0).toInt(),
             1001);
}

// The largest quantity a field takes is stored, and the tree shows the
// products it leads to as they are, up to the largest 64-bit number; one
// beyond is the catalogue's message naming the device, and the tree shows
// what it could read.
void TestEditing::quantityAtTheRangesEdge()
{
    TestDatabase& db = fresh();
    Session s(db);
    QVERIFY(s.app.selectMechanism(1));
    QTreeView* tree = s.form().structureTree->StructureTV;
    s.focus(tree);
    tree->setCurrentIndex(s.treeNode({1, 2, 3}));
    s.typeQuantity(std::numeric_limits<qint32>::max());
    s.press(tree, Qt::Key_F2);
    QCOMPARE(s.composition(2), QStringList{u"3×2147483647"_s});
    QCOMPARE(s.treeLines(), (QStringList{u"Прибор А (1)"_s, u"  Модуль Б (2)"_s,
                                         u"    *Узел В (4294967294)"_s, u"      Винт (17179869176)"_s,
                                         u"        Сталь (171798691760)"_s, u"      Гайка (4294967294)"_s}));

    tree->setCurrentIndex(s.treeNode({1, 2, 3, 4}));
    const qsizetype before = s.watcher().seen().size();
    s.typeQuantity(std::numeric_limits<qint32>::max());
    s.watcher().then(ModalWatcher::press(QMessageBox::Ok));
    s.press(tree, Qt::Key_F2);
    QCOMPARE(s.composition(3), (QStringList{u"4×2147483647"_s, u"5×1"_s}));
    const QStringList boxes = s.boxesSince(before);
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.last().contains(u"Количество механизма 6 «Сталь» в составе механизма 1 «Прибор А» больше "
                                   u"9223372036854775807"_s),
             qPrintable(boxes.last()));
    QVERIFY2(!boxes.last().contains(u"overflow"_s), qPrintable(boxes.last()));
    // What could be read is shown: the rows before the failing one.
    QCOMPARE(s.treeLines(), (QStringList{u"Прибор А (1)"_s, u"  Модуль Б (2)"_s, u"    Узел В (4294967294)"_s,
                                         u"      Винт (9223372028264841218)"_s}));
}

void TestEditing::quantityField_data()
{
    QTest::addColumn<bool>("picker"); // else the quantity dialog of F2
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<int>("stored"); // 0: refused
    for (bool picker : {false, true}) {
        const char* where = picker ? "picker" : "dialog";
        QTest::addRow("%s: 0", where) << picker << u"0"_s << false << 0;
        QTest::addRow("%s: 3.5", where) << picker << u"3.5"_s << false << 0;
        QTest::addRow("%s: 1e3", where) << picker << u"1e3"_s << false << 0;
        QTest::addRow("%s: letters", where) << picker << u"пять"_s << false << 0;
        QTest::addRow("%s: beyond 32 bits", where) << picker << u"2147483648"_s << false << 0;
        QTest::addRow("%s: 1e3 pasted", where) << picker << u"1e3"_s << true << 0;
        QTest::addRow("%s: 12 pasted", where) << picker << u"12"_s << true << 12;
        QTest::addRow("%s: 7", where) << picker << u"7"_s << false << 7;
    }
}

// After a valid number, a text the field cannot take is refused with the
// rule and stays in the open dialog; what is stored is exactly what was typed.
void TestEditing::quantityField()
{
    QFETCH(bool, picker);
    QFETCH(QString, typed);
    QFETCH(bool, paste);
    QFETCH(int, stored);
    TestDatabase& db = fresh();
    Session s(db);
    QVERIFY(s.app.selectMechanism(3));
    QWidget* table = s.form().structureTable->StructureDBG;
    s.focus(table);
    bool open = false;
    QString shown;
    s.watcher().then([&](QWidget* w) {
        auto* dialog = qobject_cast<QDialog*>(w);
        QSpinBox* field = dialog ? dialog->findChild<QSpinBox*>(u"QuantityE"_s) : nullptr;
        if (!field) {
            w->close();
            return;
        }
        if (auto* p = qobject_cast<MechanismPicker*>(w))
            p->setSearchText(u"Сталь"_s);
        auto* edit = field->findChild<QLineEdit*>();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, u"35"_s);
        edit->selectAll();
        if (paste) {
            QGuiApplication::clipboard()->setText(typed);
            edit->paste();
        } else {
            typeText(edit, typed);
        }
        QTest::keyClick(edit, Qt::Key_Return);
        open = dialog->isVisible();
        shown = edit->text();
        if (open)
            dialog->reject();
    });
    if (stored == 0)
        s.watcher().then(ModalWatcher::press(QMessageBox::Ok));
    const qsizetype before = s.watcher().seen().size();
    s.press(table, picker ? Qt::Key_Insert : Qt::Key_F2);
    QCOMPARE(shown, typed);
    QCOMPARE(open, stored == 0);
    const QStringList boxes = s.boxesSince(before);
    const QString row = picker ? u"6×%1"_s.arg(stored) : u"4×%1"_s.arg(stored);
    if (stored == 0) {
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.last(), u"Количество должно быть целым числом от 1 до 2147483647"_s);
        QCOMPARE(s.composition(3), (QStringList{u"4×4"_s, u"5×1"_s}));
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(s.composition(3),
                 picker ? (QStringList{u"4×4"_s, u"5×1"_s, row}) : (QStringList{row, u"5×1"_s}));
    }
}

void TestEditing::userCannotChange()
{
    TestDatabase& db = fresh();
    Session s(db, 1);
    QVERIFY(s.editing);
    QVERIFY(!s.dm().catalogueEditable());
    QVERIFY(s.app.selectMechanism(3));
    const QList<QAction*> commands = {s.editing->Str_AddConstituentMI,
                                      s.editing->Str_ChangeQuantityMI,
                                      s.editing->Str_RemoveConstituentMI,
                                      s.editing->Tree_AddConstituentMI,
                                      s.editing->Tree_ChangeQuantityMI,
                                      s.editing->Tree_RemoveConstituentMI,
                                      s.editing->Mech_NewMI};
    Q_EMIT s.form().structureTable->StrPM->aboutToShow();
    Q_EMIT s.form().structureTree->TreePM->aboutToShow();
    for (QAction* command : commands)
        QVERIFY2(!command->isVisible() && !command->isEnabled(), qPrintable(command->objectName()));
    // The keys do nothing: no dialog opens, nothing changes.
    const qsizetype before = s.watcher().seen().size();
    QWidget* table = s.form().structureTable->StructureDBG;
    QTreeView* tree = s.form().structureTree->StructureTV;
    tree->setCurrentIndex(s.treeNode({3, 4}));
    for (QWidget* view : {table, static_cast<QWidget*>(tree)})
        for (Qt::Key key : {Qt::Key_Insert, Qt::Key_F2, Qt::Key_Return, Qt::Key_Delete})
            s.press(view, key);
    QCOMPARE(s.boxesSince(before), QStringList());
    // The editor refuses as well.
    CatalogueEditor& editor = s.editing->editor;
    const std::function<void()> calls[] = {
        [&] { editor.addConstituent(3, 6, 1); },
        [&] { editor.addToQuantity(3, 4, 1); },
        [&] { editor.changeQuantity(3, 4, 9); },
        [&] { editor.removeConstituent(3, 4); },
        [&] { editor.nextFreeId(); },
    };
    for (const auto& call : calls) {
        QString error;
        try {
            call();
        } catch (const Error& e) {
            error = e.message();
        }
        QCOMPARE(error, userRefusal);
    }
    QCOMPARE(s.composition(3), (QStringList{u"4×4"_s, u"5×1"_s}));
}

void TestEditing::rightsBeforeDialogs_data()
{
    QTest::addColumn<QString>("missing"); // the right on TCOMPOSITION the database user lacks
    QTest::newRow("without INSERT") << u"INSERT"_s;
    QTest::newRow("without UPDATE") << u"UPDATE"_s;
    QTest::newRow("without DELETE") << u"DELETE"_s;
}

// A database user without one right on the composition, logged in as the
// administrator: each composition command that needs the right says which
// right it lacks, in Russian, before any dialog or question, and changes
// nothing; the others open their dialog as before.
void TestEditing::rightsBeforeDialogs()
{
    QFETCH(QString, missing);
    TestDatabase& db = fresh();
    CatalogueUser desk(db, u"TARVELA_T_RIGHTS"_s);
    desk.grantReading();
    desk.grant(u"update, insert, delete on TMECHANISM"_s);
    QStringList rights{u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s};
    rights.removeAll(missing);
    desk.grant(rights.join(u", "_s) + u" on TCOMPOSITION"_s);
    Session s(db, 0, &desk);
    QVERIFY(s.dm().catalogueEditable());
    QVERIFY(s.app.selectMechanism(3));
    QWidget* table = s.form().structureTable->StructureDBG;
    QTreeView* tree = s.form().structureTree->StructureTV;
    // The main window's commands, each from the object that makes it.
    const auto item = [&](const char* owner, const char* name) {
        return s.form()
            .findChild<QObject*>(QLatin1StringView(owner))
            ->findChild<QAction*>(QLatin1StringView(name));
    };

    struct Command
    {
        const char* name;
        QStringList needs; // the rights on TCOMPOSITION the command needs
        std::function<void()> run;
    };
    const Command commands[] = {
        {"table: add", {u"INSERT"_s}, [&] { s.focus(table), s.press(table, Qt::Key_Insert); }},
        {"table: quantity", {u"UPDATE"_s}, [&] { s.focus(table), s.press(table, Qt::Key_F2); }},
        {"table: remove", {u"DELETE"_s}, [&] { s.focus(table), s.press(table, Qt::Key_Delete); }},
        {"tree: add",
         {u"INSERT"_s},
         [&] {
             s.focus(tree);
             tree->setCurrentIndex(s.treeNode({3, 4}));
             s.press(tree, Qt::Key_Insert);
         }},
        {"tree: quantity",
         {u"UPDATE"_s},
         [&] {
             s.focus(tree);
             tree->setCurrentIndex(s.treeNode({3, 4}));
             s.press(tree, Qt::Key_F2);
         }},
        {"tree: remove",
         {u"DELETE"_s},
         [&] {
             s.focus(tree);
             tree->setCurrentIndex(s.treeNode({3, 4}));
             s.press(tree, Qt::Key_Delete);
         }},
        {"replace", {u"UPDATE"_s, u"DELETE"_s}, [&] { item("EngineeringCommands", "ReplaceMI")->trigger(); }},
        {"copy", {u"INSERT"_s}, [&] { item("EngineeringCommands", "CopyMI")->trigger(); }},
        {"import", {u"INSERT"_s}, [&] { item("ImportCommands", "ImportMI")->trigger(); }},
    };
    for (const Command& command : commands) {
        // Mechanism 4 is held by 3: every command has something to act on.
        QVERIFY(s.app.selectMechanism(command.name == std::string_view("replace") ? 4 : 3));
        const qsizetype before = s.watcher().seen().size();
        const bool refused = command.needs.contains(missing);
        // A refusal is answered; a dialog that opens is recorded and closed by the watcher.
        if (refused)
            s.watcher().then(ModalWatcher::press(QMessageBox::Ok));
        command.run();
        ModalWatcher::processPostedEvents();
        QCOMPARE(s.watcher().pending(), 0);
        const QList<ModalWatcher::Seen> seen = s.watcher().seen().mid(before);
        QVERIFY2(seen.size() == 1, command.name);
        if (refused) {
            const QString text = seen.first().text;
            QCOMPARE(seen.first().icon, QMessageBox::Critical);
            QVERIFY2(text.contains(u"у пользователя базы данных «TARVELA_T_RIGHTS» нет права "_s + missing +
                                   u" на таблицу TCOMPOSITION"_s),
                     qPrintable(u"%1: %2"_s.arg(QLatin1StringView(command.name), text)));
            QVERIFY2(!text.contains(u"permission"_s), qPrintable(text));
        } else {
            QVERIFY2(seen.first().className != u"QMessageBox"_s || seen.first().icon == QMessageBox::Question,
                     qPrintable(u"%1: %2"_s.arg(QLatin1StringView(command.name), seen.first().text)));
        }
    }
    QCOMPARE(s.composition(3), (QStringList{u"4×4"_s, u"5×1"_s}));
    QCOMPARE(db.select("select count(*) from TMECHANISM").value(0).value(0).toInt(),
             m_shared->select("select count(*) from TMECHANISM").value(0).value(0).toInt());
}

void TestEditing::tableCommands()
{
    TestDatabase& db = fresh();
    Session s(db);
    QVERIFY(s.dm().catalogueEditable());
    QVERIFY(s.app.selectMechanism(3));
    QWidget* table = s.form().structureTable->StructureDBG;
    s.focus(table);
    // The tree keeps the node chosen in it.
    QTreeView* tree = s.form().structureTree->StructureTV;
    tree->setCurrentIndex(s.treeNode({3, 5}));
    QCOMPARE(s.tableRows(), (QStringList{u"*4×4"_s, u"5×1"_s}));

    // Insert: a constituent found by its ID, with its quantity.
    s.pick(u"6"_s, 7);
    s.press(table, Qt::Key_Insert);
    QCOMPARE(s.composition(3), (QStringList{u"4×4"_s, u"5×1"_s, u"6×7"_s}));
    // Committed at once: another connection sees it.
    QCOMPARE(db.select("select QUANTITY from TCOMPOSITION where MECHANISM_ID = 3 and CONSTITUENT_ID = 6"),
             QList<QVariantList>{{QVariant(qint64(7))}});
    // The row just added becomes the current one, while the tree stays on its node 5. The two
    // views keep their positions apart.
    QCOMPARE(s.tableRows(), (QStringList{u"4×4"_s, u"5×1"_s, u"*6×7"_s}));
    QCOMPARE(s.treeLines(), (QStringList{u"Узел В (1)"_s, u"  Винт (4)"_s, u"    Сталь (40)"_s,
                                         u"  *Гайка (1)"_s, u"  Сталь (7)"_s}));

    // F2 and Enter: the quantity of the current row, shown as it is.
    QString shown;
    // The quantity shown must be the 7 stored a moment ago, which proves that the table was read
    // again after the insert.
    s.typeQuantity(9, &shown);
    s.press(table, Qt::Key_F2);
    QCOMPARE(shown, u"7|6 «Сталь» в составе 3 «Узел В»"_s);
    QCOMPARE(s.composition(3), (QStringList{u"4×4"_s, u"5×1"_s, u"6×9"_s}));
    QCOMPARE(s.tableRows(), (QStringList{u"4×4"_s, u"5×1"_s, u"*6×9"_s}));
    QCOMPARE(s.treeLines().last(), u"  Сталь (9)"_s);
    // Moves to the row of the screw 4, so that Enter acts on a row other than the one changed
    // last.
    s.form().structureTable->StructureDBG->setCurrentIndex(
        s.form().structureTable->StructureDBG->model()->index(0, 0));
    s.typeQuantity(12);
    s.press(table, Qt::Key_Return);
    QCOMPARE(s.composition(3), (QStringList{u"4×12"_s, u"5×1"_s, u"6×9"_s}));
    QCOMPARE(s.tableRows(), (QStringList{u"*4×12"_s, u"5×1"_s, u"6×9"_s}));
    // The tree multiplies down the path: 12 screws with 10 of steel in each make 120.
    QCOMPARE(s.treeLines().mid(1, 2), (QStringList{u"  Винт (12)"_s, u"    Сталь (120)"_s}));

    // Delete, after the question: the next row takes the place; No changes nothing.
    qsizetype before = s.watcher().seen().size();
    s.watcher().then(ModalWatcher::press(QMessageBox::No));
    s.press(table, Qt::Key_Delete);
    QCOMPARE(s.boxesSince(before), QStringList{u"Удалить 4 «Винт» из состава 3 «Узел В»?"_s});
    // The answer No leaves three rows: 4, 5 and 6.
    QCOMPARE(s.composition(3).size(), 3);
    s.watcher().then(ModalWatcher::press(QMessageBox::Yes));
    s.press(table, Qt::Key_Delete);
    QCOMPARE(s.composition(3), (QStringList{u"5×1"_s, u"6×9"_s}));
    QCOMPARE(s.tableRows(), (QStringList{u"*5×1"_s, u"6×9"_s}));
    QCOMPARE(s.treeLines(), (QStringList{u"Узел В (1)"_s, u"  *Гайка (1)"_s, u"  Сталь (9)"_s}));
    QCOMPARE(s.watcher().unexpected(), 0);
}

void TestEditing::treeCommands()
{
    TestDatabase& db = fresh();
    Session s(db);
    QVERIFY(s.app.selectMechanism(1));
    QTreeView* tree = s.form().structureTree->StructureTV;
    QCOMPARE(s.treeLines(), deviceTree);

    // Enter on a node: its own row in its parent's composition, whatever the tree shows.
    tree->setCurrentIndex(s.treeNode({1, 2, 3, 4}));
    QString shown;
    s.typeQuantity(5, &shown);
    s.press(tree, Qt::Key_Return);
    // The dialog shows 4, the quantity stored in the composition of 3, and not the 24 in the tree,
    // which is 2×3×4 for the whole device. Editing the tree's figure would store a wrong quantity.
    QCOMPARE(shown, u"4|4 «Винт» в составе 3 «Узел В»"_s);
    QCOMPARE(s.composition(3), (QStringList{u"4×5"_s, u"5×1"_s}));
    // With 5 stored the path gives 2×3×5 = 30 screws, and 30×10 = 300 of steel.
    QCOMPARE(s.treeLines().mid(3, 2), (QStringList{u"      *Винт (30)"_s, u"        Сталь (300)"_s}));

    // Delete: the node's parent is selected after it.
    s.watcher().then(ModalWatcher::press(QMessageBox::Yes));
    tree->setCurrentIndex(s.treeNode({1, 2, 3, 5}));
    s.press(tree, Qt::Key_Delete);
    QCOMPARE(s.composition(3), QStringList{u"4×5"_s});
    QCOMPARE(s.treeLines(), (QStringList{u"Прибор А (1)"_s, u"  Модуль Б (2)"_s, u"    *Узел В (6)"_s,
                                         u"      Винт (30)"_s, u"        Сталь (300)"_s}));

    // Insert on a node: into its composition; the new node is selected.
    tree->setCurrentIndex(s.treeNode({1, 2}));
    // Part of the name, in small letters, is enough for the picker to find «Узел свободный».
    s.pick(u"свобод"_s, 2);
    s.press(tree, Qt::Key_Insert);
    QCOMPARE(s.composition(2), (QStringList{u"3×3"_s, u"7×2"_s}));
    // Device 1 holds 2 of module 2, which now holds 2 of mechanism 7, so 4 are shown; the 2 nuts
    // in each make 8. The new node brings its own constituents with it.
    QCOMPARE(s.treeLines().mid(5), (QStringList{u"    *Узел свободный (4)"_s, u"      Гайка (8)"_s}));
    // The table of the device shows its direct composition; it did not change.
    QCOMPARE(s.tableRows(), QStringList{u"*2×2"_s});

    // The root has no row of its own: only adding works on it.
    tree->setCurrentIndex(s.treeNode({1}));
    // Checked right after the node is chosen, with no menu opened, so the commands have to follow
    // the current node by themselves.
    QVERIFY(s.editing->Tree_AddConstituentMI->isEnabled());
    QVERIFY(!s.editing->Tree_ChangeQuantityMI->isEnabled());
    QVERIFY(!s.editing->Tree_RemoveConstituentMI->isEnabled());
    QCOMPARE(s.watcher().unexpected(), 0);
}

void TestEditing::addingPresentConstituent_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("composition");
    // The fixture has 4 screws in 3; Yes adds the picked 3 to them and gives 7 in the same row,
    // not a second row.
    QTest::newRow("added to") << true << QStringList{u"4×7"_s, u"5×1"_s};
    QTest::newRow("left") << false << QStringList{u"4×4"_s, u"5×1"_s};
}

void TestEditing::addingPresentConstituent()
{
    TestDatabase& db = fresh();
    QFETCH(bool, yes);
    QFETCH(QStringList, composition);
    Session s(db);
    QVERIFY(s.app.selectMechanism(3));
    const qsizetype before = s.watcher().seen().size();
    s.pick(u"Винт"_s, 3);
    // The answers are used in the order they were queued: the picker's first, then the one to the
    // question that follows it.
    s.watcher().then(ModalWatcher::press(yes ? QMessageBox::Yes : QMessageBox::No));
    // Runs the command through its action instead of a key, so the test doesn't depend on the
    // focus.
    s.editing->Str_AddConstituentMI->trigger();
    QCOMPARE(
        s.boxesSince(before),
        (QStringList{u"tarvela::MechanismPicker"_s,
                     u"Механизм 4 «Винт» уже входит в состав 3 «Узел В» в количестве 4.\n\nДобавить 3 к его "
                     u"количеству?"_s}));
    QCOMPARE(s.composition(3), composition);
    QCOMPARE(s.tableRows().first(), (yes ? u"*4×7"_s : u"*4×4"_s));
}

// These messages are compared whole and end with a full stop, unlike the database's texts in
// cycleGuard_data, which are searched for inside a longer error.
void TestEditing::cycleRefusedInProgram_data()
{
    QTest::addColumn<int>("whole");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("message");
    QTest::newRow("itself") << 3 << u"Узел В"_s
                            << u"Механизм 3 «Узел В» не может входить в собственный состав."_s;
    QTest::newRow("depth 1")
        << 3 << u"Модуль"_s
        << u"Механизм 2 «Модуль Б» не может входить в состав механизма 3 «Узел В», так как сам "
           u"содержит его."_s;
    // The search text is the name of 11, at the head of the chain, and the whole is its last link,
    // 16.
    QTest::newRow("depth 5")
        << 16 << u"Звено 1"_s
        << u"Механизм 11 «Звено 1» не может входить в состав механизма 16 «Звено 6», так как "
           u"сам содержит его."_s;
}

void TestEditing::cycleRefusedInProgram()
{
    QFETCH(int, whole);
    QFETCH(QString, search);
    QFETCH(QString, message);
    Session s(*m_shared);
    QVERIFY(s.app.selectMechanism(whole));
    const QStringList composition = s.composition(whole);
    const QStringList rows = s.tableRows();
    const QStringList tree = s.treeLines();
    const qsizetype before = s.watcher().seen().size();
    s.pick(search, 2);
    s.watcher().then(ModalWatcher::press(QMessageBox::Ok));
    // The refusal is told once over the picker, which is still there with
    // what was typed, to be put right or closed.
    QString kept;
    s.watcher().then([&kept](QWidget* w) {
        if (auto* picker = qobject_cast<MechanismPicker*>(w))
            kept = picker->SearchE->text() + u'|' + picker->findChild<QSpinBox*>(u"QuantityE"_s)->text() +
                   u'|' + picker->SubjectL->text() + u'|' + picker->windowTitle();
        w->close();
    });
    s.editing->Str_AddConstituentMI->trigger();
    QCOMPARE(s.boxesSince(before),
             (QStringList{u"tarvela::MechanismPicker"_s, message, u"tarvela::MechanismPicker"_s}));
    QCOMPARE(s.watcher().seen().at(before + 1).icon, QMessageBox::Critical);
    QCOMPARE(kept, u"%1|2|В состав механизма %2 «%3»|Добавить в состав"_s.arg(search).arg(whole).arg(
                       s.app.dm().MechanismTName->asString().trimmed()));
    QCOMPARE(s.watcher().unexpected(), 0);
    QCOMPARE(s.composition(whole), composition);
    QCOMPARE(s.tableRows(), rows);
    QCOMPARE(s.treeLines(), tree);
}

// The number is an index into the array of calls in editorRefusals; the two lists have to keep the
// same order.
void TestEditing::editorRefusals_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("message");
    // The editor itself refuses a constituent that is already there. Adding to its quantity is a
    // call of its own, addToQuantity, as the question in addingPresentConstituent allows.
    QTest::newRow("present") << 0 << u"Этот механизм уже входит в этот состав"_s;
    QTest::newRow("missing constituent") << 1 << u"Механизма нет в каталоге: возможно, его уже удалили"_s;
    QTest::newRow("quantity 0") << 2 << u"Количество должно быть целым числом от 1 до 2147483647"_s;
    // The fixture's 4 and the added 2147483644 make 2147483648, one above the largest quantity.
    // The sum has to be checked without wrapping round to a negative number.
    QTest::newRow("sum too large") << 3 << u"Количество должно быть целым числом от 1 до 2147483647"_s;
    QTest::newRow("negative change") << 4 << u"Количество должно быть целым числом от 1 до 2147483647"_s;
}

void TestEditing::editorRefusals()
{
    QFETCH(int, call);
    QFETCH(QString, message);
    Session s(*m_shared);
    CatalogueEditor& editor = s.editing->editor;
    const std::function<void()> calls[] = {
        [&] { editor.addConstituent(3, 4, 1); },
        [&] { editor.addConstituent(3, 999, 1); },
        [&] { editor.addConstituent(3, 6, 0); },
        [&] { editor.addToQuantity(3, 4, std::numeric_limits<qint32>::max() - 3); },
        [&] { editor.changeQuantity(3, 4, -2); },
    };
    QString error;
    try {
        calls[call]();
    } catch (const Error& e) {
        error = e.message();
    }
    QCOMPARE(error, message);
    // Read through the program's transaction, so a change made before the refusal and not taken
    // back would be seen here.
    QCOMPARE(s.composition(3), (QStringList{u"4×4"_s, u"5×1"_s}));
}

// The question names at most three of the mechanisms that hold the one to be deleted and counts
// the rest: 5 users give three names and «ещё 2». The noun also changes with the number, «1
// механизма» but «5 механизмов».
void TestEditing::deleteQuestion_data()
{
    QTest::addColumn<int>("mechanism");
    QTest::addColumn<QString>("question");
    const QString question = u"Удалить выбранный механизм из каталога?"_s;
    // Nothing contains device 1, so the plain question stands without the warning.
    QTest::newRow("used nowhere") << 1 << question;
    QTest::newRow("once")
        << 2
        << u"Механизм 2 «Модуль Б» входит в состав 1 механизма: 1 «Прибор А». Удаление уберёт "
           u"его из их состава.\n\n"_s +
               question;
    QTest::newRow("five times")
        << 5
        << u"Механизм 5 «Гайка» входит в состав 5 механизмов: 3 «Узел В», 7 «Узел свободный», "
           u"11 «Звено 1» и ещё 2. Удаление уберёт его из их состава.\n\n"_s +
               question;
}

void TestEditing::deleteQuestion()
{
    QFETCH(int, mechanism);
    QFETCH(QString, question);
    Session s(*m_shared);
    QVERIFY(s.app.selectMechanism(mechanism));
    DBGrid* grid = s.form().mechanismList->MechanismDBG;
    grid->setFocus();
    const qsizetype before = s.watcher().seen().size();
    // Cancel is what lets this test use the shared database; the mechanism stays both there and as
    // the grid's current row.
    s.watcher().then(ModalWatcher::press(QMessageBox::Cancel));
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(s.boxesSince(before), QStringList{question});
    QCOMPARE(s.dm().MechanismTID->asInteger(), mechanism);
    QCOMPARE(s.watcher().unexpected(), 0);
}

// The list's menu offers the administrator the new row and the deletion that
// Insert and Ctrl+Delete give, after the list's own items; the user sees neither.
void TestEditing::listMenuCommands()
{
    TestDatabase& db = fresh();
    {
        Session s(db);
        QVERIFY(s.app.selectMechanism(5));
        MechanismList& list = *s.form().mechanismList;
        Q_EMIT list.MechPM->aboutToShow();
        const QList<QAction*> items = list.MechPM->actions();
        for (QAction* item : {s.editing->Mech_NewMI, s.editing->Mech_DeleteMI}) {
            QVERIFY2(item->isVisible() && item->isEnabled(), qPrintable(item->text()));
            QVERIFY(items.indexOf(item) > items.indexOf(list.Mech_RefreshMI));
        }
        QCOMPARE(s.editing->Mech_NewMI->shortcut(), QKeySequence(Qt::Key_Insert));
        QCOMPARE(s.editing->Mech_DeleteMI->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        // Deleting asks first; Cancel keeps the mechanism.
        const qsizetype before = s.watcher().seen().size();
        s.watcher().then(ModalWatcher::press(QMessageBox::Cancel));
        s.editing->Mech_DeleteMI->trigger();
        QCOMPARE(s.watcher().seen().size(), before + 1);
        QVERIFY2(s.watcher().seen().last().text.startsWith(u"Механизм 5 «Гайка» входит в состав"_s),
                 qPrintable(s.watcher().seen().last().text));
        QCOMPARE(s.dm().MechanismTID->asInteger(), 5);
        // A new row with the next free ID, ready for typing in the grid.
        s.editing->Mech_NewMI->trigger();
        QCOMPARE(s.dm().MechanismT->state(), DatasetState::Insert);
        QCOMPARE(s.dm().MechanismTID->asInteger(), 17);
        QCOMPARE(s.form().focusWidget(), &s.grid());
        QCOMPARE(s.watcher().unexpected(), 0);
    }
    Session s(db, 1);
    Q_EMIT s.form().mechanismList->MechPM->aboutToShow();
    for (QAction* item : {s.editing->Mech_NewMI, s.editing->Mech_DeleteMI}) {
        QVERIFY2(!item->isVisible() && !item->isEnabled(), qPrintable(item->text()));
        item->trigger();
    }
    QCOMPARE(s.dm().MechanismT->state(), DatasetState::Browse);
    QCOMPARE(s.watcher().seen().size(), 2); // the login and its welcome
}

// The class of a new row: F2 and Alt+Down open the list at once, and the
// editor is as wide as its longest word, wider than the column.
void TestEditing::classListOpensWithTheEditor()
{
    TestDatabase& db = fresh();
    Session s(db);
    s.press(&s.grid(), Qt::Key_Insert);
    for (bool altDown : {false, true}) {
        QComboBox* list = nullptr;
        if (altDown) {
            s.grid().setCurrentIndex(s.grid().model()->index(s.dm().MechanismT->currentRow(), 1));
            QTest::keyClick(&s.grid(), Qt::Key_Down, Qt::AltModifier);
            list = qobject_cast<QComboBox*>(s.grid().indexWidget(s.grid().currentIndex()));
        } else {
            list = qobject_cast<QComboBox*>(s.openCell(1));
        }
        QVERIFY(list);
        QTRY_VERIFY(list->view()->isVisible());
        QVERIFY(list->width() >= list->sizeHint().width());
        QVERIFY(list->width() > s.grid().columnWidth(1));
        // A word clicked in the list is taken, as Enter takes it.
        const QModelIndex word = list->model()->index(altDown ? 3 : 1, 0);
        list->view()->setCurrentIndex(word);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!s.grid().indexWidget(s.grid().model()->index(s.dm().MechanismT->currentRow(), 1)));
        QCOMPARE(s.dm().MechanismTClass->asString().trimmed(), altDown ? u"Деталь"_s : u"Модуль"_s);
    }
    QCOMPARE(s.dm().MechanismT->state(), DatasetState::Insert);
    QCOMPARE(s.watcher().unexpected(), 0);
}

// 16 is the fixture's largest ID, so 17 follows it. With 2147483647 taken nothing can follow the
// largest, and the gap after 7 gives 8. In the last case 1 is free, yet the expected ID is
// 2147483645, just below the two rows at the top.
void TestEditing::nextFreeId_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("id");
    QTest::newRow("empty") << u"delete from TMECHANISM"_s << 1;
    QTest::newRow("after the largest") << QString() << 17;
    QTest::newRow("at the top") << u"insert into TMECHANISM values (2147483647, 'Узел', 'Верх')"_s << 8;
    QTest::newRow("top and bottom full") << u"execute block as begin delete from TMECHANISM; insert into "
                                            u"TMECHANISM values (2147483646, 'Узел', 'А'); "
                                            u"insert into TMECHANISM values (2147483647, 'Узел', 'Б'); end"_s
                                         << 2147483645;
}

void TestEditing::nextFreeId()
{
    TestDatabase& db = fresh();
    QFETCH(QString, script);
    QFETCH(int, id);
    if (!script.isEmpty())
        db.execute(cp1251::encode(script));
    // Opened after the script has run, so the program begins with the changed catalogue.
    Session s(db);
    QCOMPARE(s.editing->editor.nextFreeId(), id);
}

void TestEditing::newMechanismRow()
{
    TestDatabase& db = fresh();
    Session s(db);
    QVERIFY(s.app.selectMechanism(3));
    Table& t = *s.dm().MechanismT;
    // Kept to prove that the untouched row is dropped and leaves no extra line in the grid.
    const int rows = t.rowCount();

    // The next free ID is proposed; a row left untouched is dropped all the same.
    s.press(&s.grid(), Qt::Key_Insert);
    QCOMPARE(t.state(), DatasetState::Insert);
    QCOMPARE(s.dm().MechanismTID->asInteger(), 17);
    // A row that isn't stored yet can't be the whole of a composition, so nothing can be added to
    // it until the name has been entered further down.
    QVERIFY(!s.editing->Str_AddConstituentMI->isEnabled());
    // Not a mechanism yet: the tree has no nodes.
    QCOMPARE(s.treeLines(), QStringList());
    // Leaving the row is what ends the insert here: no box is expected, and the state goes back to
    // Browse.
    s.press(&s.grid(), Qt::Key_Down);
    QCOMPARE(t.state(), DatasetState::Browse);
    QCOMPARE(t.rowCount(), rows);

    // ID, class and name typed: entering the name stores the row. An ID
    // erased is not taken: the editor stays, and Escape brings the proposal back.
    s.press(&s.grid(), Qt::Key_Insert);
    auto* idEditor = qobject_cast<QLineEdit*>(s.openCell(0));
    QVERIFY(idEditor);
    QCOMPARE(idEditor->text(), u"17"_s);
    idEditor->selectAll();
    QTest::keyClick(idEditor, Qt::Key_Backspace);
    QTest::keyClick(idEditor, Qt::Key_Return);
    // A text taken is committed by a posted call: once it has run, the editor is still there.
    QCoreApplication::sendPostedEvents();
    // The same editor object is still in the cell, so the empty ID was neither committed nor
    // swapped for a newly opened editor.
    QCOMPARE(s.grid().indexWidget(s.grid().currentIndex()), idEditor);
    QTest::keyClick(idEditor, Qt::Key_Escape);
    // The editor is closed before the proposal is read back and the next cell is opened.
    QTRY_VERIFY(!s.grid().indexWidget(s.grid().currentIndex()));
    QCOMPARE(s.dm().MechanismTID->asInteger(), 17);
    s.typeCell(0, u"40"_s);
    s.chooseClass(2);
    // The ID and the class alone must not store the row; the name is still missing.
    QCOMPARE(t.state(), DatasetState::Insert);
    s.typeCell(2, u"Узел новый"_s);
    QCOMPARE(t.state(), DatasetState::Browse);
    // Read outside the program's own connection, so the row has been committed. trim takes off
    // padding, which would otherwise count as a difference.
    QCOMPARE(db.select("select ID, trim(CLASS), trim(NAME) from TMECHANISM where ID = 40"),
             (QList<QVariantList>{{QVariant(qint64(40)), QVariant(u"Узел"_s), QVariant(u"Узел новый"_s)}}));
    QCOMPARE(s.dm().MechanismTClass->asString().trimmed(), u"Узел"_s);
    // The stored row is a mechanism now, and the tree shows it as a root with the quantity 1 and
    // no constituents.
    QCOMPARE(s.treeLines(), QStringList{u"Узел новый (1)"_s});
    QVERIFY(s.editing->Str_AddConstituentMI->isEnabled());
    QCOMPARE(s.watcher().unexpected(), 0);
}

void TestEditing::newMechanismRefused_data()
{
    QTest::addColumn<QString>("id");     // typed over the proposed one
    QTest::addColumn<int>("classIndex"); // -1: none chosen
    QTest::addColumn<QString>("message");
    // The class is valid here and the ID is free in the row below, so each case fails for one
    // reason alone.
    QTest::newRow("ID taken") << u"3"_s << 2 << u"Механизм с ID 3 уже есть в каталоге: выберите другой ID."_s;
    QTest::newRow("no class") << u"41"_s << -1
                              << u"Не выбран класс механизма: выберите его в столбце «Класс»."_s;
}

// A refused new row stays in insert mode with what was typed.
void TestEditing::newMechanismRefused()
{
    QFETCH(QString, id);
    QFETCH(int, classIndex);
    QFETCH(QString, message);
    Session s(*m_shared);
    QVERIFY(s.app.selectMechanism(3));
    Table& t = *s.dm().MechanismT;
    s.press(&s.grid(), Qt::Key_Insert);
    s.typeCell(0, id);
    if (classIndex >= 0)
        s.chooseClass(classIndex);
    const qsizetype before = s.watcher().seen().size();
    // Queued before the name is typed, because entering the name is what tries to store the row
    // and brings up the box.
    s.watcher().then(ModalWatcher::press(QMessageBox::Ok));
    s.typeCell(2, u"Отказ"_s);
    // Tried repeatedly, since the box may appear while the event loop is running after the editor
    // has closed.
    QTRY_COMPARE(s.boxesSince(before), QStringList{message});
    QCOMPARE(t.state(), DatasetState::Insert);
    QCOMPARE(s.dm().MechanismTID->asString(), id);
    QCOMPARE(s.dm().MechanismTName->asString().trimmed(), u"Отказ"_s);
    // With no class chosen the field must still be empty: the refusal may not fill in a default.
    QCOMPARE(s.dm().MechanismTClass->asString().trimmed(),
             classIndex >= 0 ? QString::fromUtf16(mechanismClass(classIndex).word) : QString());
    // The refused name must not have reached the table, which later tests on the shared database
    // rely on.
    QCOMPARE(m_shared->select(cp1251::encode(u"select count(*) from TMECHANISM where NAME = 'Отказ'"_s))
                 .value(0)
                 .value(0)
                 .toInt(),
             0);
    // Escape gives the refused row up, so the Session ends in Browse state with nothing waiting to
    // be stored.
    s.press(&s.grid(), Qt::Key_Escape);
    QCOMPARE(t.state(), DatasetState::Browse);
}

void TestEditing::secondKeysOfInsert()
{
    // A screen reader takes Insert as its modifier: each Insert command has a
    // second key; the list's menu shows both of its new row.
    TestDatabase& db = fresh();
    Session s(db);
    const auto shown = [](QKeySequence key) { return key.toString(QKeySequence::NativeText); };
    for (QAction* adding : {s.editing->Str_AddConstituentMI, s.editing->Tree_AddConstituentMI})
        QCOMPARE(adding->shortcuts(),
                 (QList<QKeySequence>{QKeySequence(Qt::Key_Insert),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert)}));
    QCOMPARE(s.editing->Mech_NewMI->text(), u"Новый механизм\t"_s + shown(QKeySequence(Qt::Key_Insert)) +
                                                u", "_s + shown(QKeySequence(Qt::CTRL | Qt::Key_N)));

    QVERIFY(s.app.selectMechanism(3));
    QWidget* table = s.form().structureTable->StructureDBG;
    s.pick(u"6"_s, 7);
    s.press(table, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(s.composition(3), (QStringList{u"4×4"_s, u"5×1"_s, u"6×7"_s}));

    Table& t = *s.dm().MechanismT;
    s.press(&s.grid(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(t.state(), DatasetState::Insert);
    QCOMPARE(s.dm().MechanismTID->asInteger(), 17);
    s.press(&s.grid(), Qt::Key_Escape);
    QCOMPARE(t.state(), DatasetState::Browse);
    s.editing->Mech_NewMI->trigger();
    QCOMPARE(t.state(), DatasetState::Insert);
}

// "Переподключиться" while a cell of a new row is being edited: the row is
// new again with what was typed, and the cell's editor open again with what
// it held, the ID's text as the class's word; both stored afterwards.
void TestEditing::newRowKeptOverANewConnection()
{
    TestDatabase& db = fresh();
    Session s(db);
    Table& t = *s.dm().MechanismT;
    s.press(&s.grid(), Qt::Key_Insert);
    s.typeCell(0, u"50"_s);
    s.chooseClass(2);
    // The class's editor open, its list closed with Escape.
    auto* list = qobject_cast<QComboBox*>(s.openCell(1));
    QVERIFY(list);
    QTRY_VERIFY(list->view()->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Escape);
    QTRY_VERIFY(!list->view()->isVisible());
    QCOMPARE(s.grid().indexWidget(s.grid().currentIndex()), list);
    QTest::keyClick(list, Qt::Key_F5, Qt::ControlModifier);
    ModalWatcher::processPostedEvents();
    QCOMPARE(t.state(), DatasetState::Insert);
    QCOMPARE(s.dm().MechanismTID->asInteger(), 50);
    QCOMPARE(s.grid().currentIndex().column(), 1);
    list = qobject_cast<QComboBox*>(s.grid().indexWidget(s.grid().currentIndex()));
    QVERIFY(list);
    QCOMPARE(list->currentText(), u"Узел"_s);
    QTRY_VERIFY(list->view()->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Escape);

    // The ID's editor, with a text typed over the proposal and not entered.
    auto* idEditor = qobject_cast<QLineEdit*>(s.openCell(0));
    QVERIFY(idEditor);
    idEditor->selectAll();
    QTest::keyClicks(idEditor, u"51"_s);
    QTest::keyClick(idEditor, Qt::Key_F5, Qt::ControlModifier);
    ModalWatcher::processPostedEvents();
    QCOMPARE(t.state(), DatasetState::Insert);
    idEditor = qobject_cast<QLineEdit*>(s.grid().indexWidget(s.grid().currentIndex()));
    QVERIFY(idEditor);
    QCOMPARE(s.grid().currentIndex().column(), 0);
    QCOMPARE(idEditor->text(), u"51"_s);
    QTest::keyClick(idEditor, Qt::Key_Return);
    QTRY_VERIFY(!s.grid().indexWidget(s.grid().currentIndex()));
    s.typeCell(2, u"Узел после переподключения"_s);
    QCOMPARE(t.state(), DatasetState::Browse);
    QCOMPARE(db.select("select trim(CLASS), trim(NAME) from TMECHANISM where ID = 51"),
             (QList<QVariantList>{{QVariant(u"Узел"_s), QVariant(u"Узел после переподключения"_s)}}));
    QCOMPARE(s.watcher().unexpected(), 0);
}

// The test class is declared in a .cpp file, so the meta-object code that moc generates for it is
// included below, after the full declaration.
TARVELA_DB_TEST_MAIN(TestEditing)
#include "test_editing.moc"
