// Finding a mechanism, type-ahead in the grids and the tree, and the tree's
// expand commands, with the whole program on the find fixture (device 1 in
// three levels, 2,500 parts after it, a rotor at ID 4400).
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismFind.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "data/DataUnit.h"
#include "search/MechanismPicker.h"
#include "support/AppHarness.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// Types text as keys that carry it (Cyrillic included), one key per character.
void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The node of the shown tree with an ID, searched in pre-order.
QModelIndex nodeOf(const QAbstractItemModel& m, qint32 id, const QModelIndex& parent = {})
{
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        const auto* tree = qobject_cast<const StructureTreeModel*>(&m);
        if (tree && tree->record(i)->ID == id)
            return i;
        if (const QModelIndex below = nodeOf(m, id, i); below.isValid())
            return below;
    }
    return {};
}

} // namespace

class TestFind : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<AppHarness> m_app;

    TMainForm& form() { return m_app->form(); }
    TMainDM& dm() { return m_app->dm(); }
    MechanismList& list() { return *form().mechanismList; }
    StructureTreePage& tree() { return *form().structureTree; }
    qint32 currentId() { return dm().MechanismTID->asInteger(); }

    void start(int account)
    {
        m_app = std::make_unique<AppHarness>(*m_db);
        m_app->show();
        m_app->login(account, account == 0 ? u"admin"_s : u"user"_s);
        QCOMPARE(currentId(), 1);
        activate();
    }

    // Keys reach shortcuts only in the active window.
    void activate()
    {
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }

    // Runs the find command; the action is applied to the picker once it is on screen.
    void find(const std::function<void(MechanismPicker&)>& action)
    {
        m_app->watcher().then([&](QWidget* w) {
            auto* picker = qobject_cast<MechanismPicker*>(w);
            QVERIFY(picker);
            action(*picker);
        });
        form().mechanismFind->Mech_FindMI->trigger();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::catalogue() << u"tests/browser/find.sql"_s);
        // Type-ahead texts end after a pause; the tests pause briefly.
        QApplication::setKeyboardInputInterval(150);
    }

    void cleanup()
    {
        if (m_app)
            QCOMPARE(m_app->watcher().unexpected(), 0);
        m_app.reset();
    }

    void findGoesToMechanism_data();
    void findGoesToMechanism();
    void findNothingChangesNothing();
    void findKeyOnlyAfterLogin();
    void typeAheadInGrids();
    void typeAheadInTreeOpensBranches();
    void expandCommands();
};

void TestFind::findGoesToMechanism_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("hiddenClass"); // unticked before the search; -1: none
    QTest::addColumn<int>("id");
    QTest::newRow("ID beyond the first fetch") << u"4400"_s << -1 << 4400;
    QTest::newRow("name in other letter case") << u"РОТОР"_s << -1 << 4400;
    QTest::newRow("class filtered out") << u"трансф"_s << 2 << 100;
    QTest::newRow("every class but one filtered out") << u"медь"_s << 4 << 5001;
}

void TestFind::findGoesToMechanism()
{
    QFETCH(QString, typed);
    QFETCH(int, hiddenClass);
    QFETCH(int, id);
    start(1);
    if (hiddenClass >= 0) {
        list().classItem(hiddenClass)->trigger();
        QVERIFY(!list().flags()[std::size_t(hiddenClass)]);
    }
    const int opened = dm().StructureQ->paramByName(u"ID"_s).value().toInt();
    QCOMPARE(opened, currentId());
    find([&](MechanismPicker& picker) {
        picker.SearchE->setText(typed);
        QTest::keyClick(picker.SearchE, Qt::Key_Return);
    });
    QCOMPARE(currentId(), id);
    // The grid, the structure table and the tree follow.
    QCOMPARE(list().MechanismDBG->currentIndex().row(), dm().MechanismT->currentRow());
    QCOMPARE(dm().StructureQ->paramByName(u"ID"_s).value().toInt(), id);
    QCOMPARE(tree().model->record(tree().model->index(0, 0))->ID, id);
    // Every class is shown again, and the check list and the menu agree.
    for (int i = 0; i < ClassCount; ++i) {
        QVERIFY(list().flags()[std::size_t(i)]);
        QVERIFY(list().classItem(i)->isChecked());
        QCOMPARE(list().Mech_ShowCLB->item(i)->checkState(), Qt::Checked);
    }
}

void TestFind::findNothingChangesNothing()
{
    start(1);
    bool okEnabled = true;
    QString count;
    find([&](MechanismPicker& picker) {
        picker.SearchE->setText(u"нет такого"_s);
        QTest::keyClick(picker.SearchE, Qt::Key_Return); // searches, takes nothing
        okEnabled = picker.Buttons->button(QDialogButtonBox::Ok)->isEnabled();
        count = picker.CountL->text();
        QTest::keyClick(picker.SearchE, Qt::Key_Escape);
    });
    QVERIFY(!okEnabled);
    QCOMPARE(count, u"Ничего не найдено"_s);
    QCOMPARE(currentId(), 1);
    QCOMPARE(m_app->watcher().seen().size(), 3); // login, welcome, picker: no message
}

void TestFind::findKeyOnlyAfterLogin()
{
    m_app = std::make_unique<AppHarness>(*m_db);
    m_app->show();
    QTest::keyClick(&form(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(m_app->watcher().seen().size(), 0);
    m_app->login(1, u"user"_s);
    activate();
    QCOMPARE(form().mechanismFind->Mech_FindMI->shortcut(), QKeySequence(u"Ctrl+F"_s));
    m_app->watcher().then(ModalWatcher::pressEscape());
    QTest::keyClick(form().StructurePC, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(m_app->watcher().seen().last().className, u"tarvela::MechanismPicker"_s);
}

void TestFind::typeAheadInGrids()
{
    start(1);
    DBGrid* grid = list().MechanismDBG;
    grid->setFocus();
    // Digits look up the ID, beyond the rows fetched so far.
    QVERIFY(!dm().MechanismT->allFetched());
    typeText(grid, u"440"_s);
    QCOMPARE(currentId(), 4400);
    QCOMPARE(grid->currentIndex().row(), dm().MechanismT->currentRow());
    QTest::qWait(200);
    // A name, from the next row on and around to the top, in any letter case.
    typeText(grid, u"кон"_s);
    QCOMPARE(currentId(), 1002);
    QTest::qWait(200);
    // One key again and again steps through the names with that letter.
    typeText(grid, u"б"_s);
    QCOMPARE(currentId(), 10);
    typeText(grid, u"б"_s);
    QCOMPARE(currentId(), 11);
    QCOMPARE(dm().StructureQ->paramByName(u"ID"_s).value().toInt(), 11);

    // The structure table: the names of the composition.
    StructureTable& table = *form().structureTable;
    QTest::qWait(200);
    typeText(grid, u"ана"_s);
    QCOMPARE(currentId(), 1);
    form().StructurePC->setCurrentIndex(0);
    table.StructureDBG->setFocus();
    QCOMPARE(dm().StructureQ->currentRow(), 0); // Блок питания
    typeText(table.StructureDBG, u"блок у"_s.left(4));
    QCOMPARE(dm().StructureQID->asInteger(), 11);
    QCOMPARE(currentId(), 1);
}

void TestFind::typeAheadInTreeOpensBranches()
{
    start(1);
    QTreeView* view = tree().StructureTV;
    form().StructurePC->setCurrentIndex(1);
    view->setFocus();
    view->collapseAll();
    view->setCurrentIndex(view->model()->index(0, 0));
    typeText(view, u"мед"_s);
    const QModelIndex copper = nodeOf(*view->model(), 5001);
    QCOMPARE(view->currentIndex(), copper);
    for (QModelIndex above = copper.parent(); above.isValid(); above = above.parent())
        QVERIFY(view->isExpanded(above));
    QVERIFY(!view->isExpanded(nodeOf(*view->model(), 11))); // the other branch stays closed
    QTest::qWait(200);
    // Digits: the ID; from the next node on, around to the top.
    typeText(view, u"1000"_s);
    QCOMPARE(tree().model->record(view->currentIndex())->ID, 1000);
}

void TestFind::expandCommands()
{
    start(1);
    QTreeView* view = tree().StructureTV;
    form().StructurePC->setCurrentIndex(1);
    view->setFocus();
    const QAbstractItemModel& m = *view->model();
    const QModelIndex root = m.index(0, 0);
    const QModelIndex module = nodeOf(m, 10);
    const QModelIndex assembly = nodeOf(m, 100);

    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(!view->isExpanded(root));
    QTest::keyClick(view, Qt::Key_2, Qt::ControlModifier);
    QVERIFY(view->isExpanded(root));
    QVERIFY(view->isExpanded(module));
    QVERIFY(!view->isExpanded(assembly));
    tree().Tree_ExpandToMIs.at(0)->trigger();
    QVERIFY(view->isExpanded(root));
    QVERIFY(!view->isExpanded(module));
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(view->isExpanded(assembly));
    QVERIFY(view->isExpanded(nodeOf(m, 102)));
    // The menu shows the keys.
    QCOMPARE(tree().Tree_ExpandToMIs.at(8)->shortcut(), QKeySequence(u"Ctrl+9"_s));
    QVERIFY(tree().TreePM->actions().contains(tree().Tree_ExpandAllMI));
}

TARVELA_DB_TEST_MAIN(TestFind)
#include "test_find.moc"
