// The catalogue at a moment in the program's windows: the structure table
// (every type and mode) and the tree show what they showed at that moment,
// the views say so and refuse every change, a moment before the journal is
// refused with its first date, and the compare window compares two moments.
#include "app/ExportInstall.h"
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditing.h"
#include "engineering/EngineeringCommands.h"
#include "history/HistoryCommands.h"
#include "history/Journal.h"
#include "history/MomentDialog.h"
#include "history/PastState.h"
#include "history/PastStateCommands.h"
#include "import/ImportCommands.h"
#include "support/AppHarness.h"
#include "support/GridRows.h"
#include "support/ModelText.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "usage/CompareUnit.h"
#include "usage/UsageCommands.h"
#include "usage/UsageModels.h"
#include "usage/UsageReading.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QThread>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

struct Session
{
    explicit Session(const TestDatabase& db) : app(db)
    {
        app.show();
        app.login(0, u"admin"_s);
        editing = app.form().findChild<CatalogueEditing*>();
        past = app.form().findChild<PastStateCommands*>();
        usage = app.form().findChild<UsageCommands*>();
        app.watcher().clear();
    }
    // Gives a view of the main window the keyboard, as a click does.
    void focus(QWidget* view)
    {
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        view->setFocus();
        QVERIFY(QTest::qWaitFor([view] { return view->hasFocus(); }));
    }
    TMainForm& form() { return app.form(); }
    StructureTable& table() { return *form().structureTable; }
    StructureTreePage& tree() { return *form().structureTree; }
    CatalogueEditor& editor() { return editing->editor; }

    // What the structure table shows for every type and mode, and the tree in
    // both modes and both quantities, of the current mechanism.
    QStringList views()
    {
        QStringList seen;
        StructureTable& t = table();
        for (QAction* type : {t.Str_TypeDirectMI, t.Str_TypeInDirectMI, t.Str_TypeFullMI})
            for (QAction* mode : {t.Str_ModeMaterialsMI, t.Str_ModeComponentsMI}) {
                type->trigger();
                mode->trigger();
                fetchedRows(*t.StructureDBG);
                seen << tableRows(*t.StructureDBG->model()) << u"|"_s;
            }
        StructureTreePage& tr = tree();
        for (QAction* mode : {tr.Tree_ModeMaterialsMI, tr.Tree_ModeComponentsMI})
            for (QAction* quantity : {tr.Tree_QuantityAbsoluteMI, tr.Tree_QuantityRelativeMI}) {
                mode->trigger();
                quantity->trigger();
                seen << treeLines(*tr.StructureTV->model()) << u"|"_s;
            }
        t.Str_TypeDirectMI->trigger();
        t.Str_ModeMaterialsMI->trigger();
        return seen;
    }

    AppHarness app;
    CatalogueEditing* editing = nullptr;
    PastStateCommands* past = nullptr;
    UsageCommands* usage = nullptr;
};

// The moment of the journal's last change: the state at it has that change.
QDateTime lastChange(const TestDatabase& db)
{
    const QDateTime at =
        timestampOf(db.select("select cast(max(CHANGED_AT) as varchar(24)) from TJOURNAL").value(0).value(0));
    // The journal's clock counts milliseconds: the next change comes in a later one.
    QThread::msleep(3);
    return at;
}

QStringList fixture()
{
    return TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s;
}

} // namespace

class TestPastView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheCompositionAtEachMoment();
    void refusesEveryChange();
    void beforeTheJournalIsRefused();
    void comparesTwoMoments();
    void otherMomentsLeaveTheTableWhole();
    void namesTheMechanismAsItWas();
    void namesTheCycleOfTheMoment();
};

// A few changes of the program's own, each moment remembered with what the
// views showed then; at each moment the views show it again, and now again
// what they show now.
void TestPastView::showsTheCompositionAtEachMoment()
{
    TestDatabase db(fixture());
    Session s(db);
    QVERIFY(s.app.selectMechanism(1));
    QCOMPARE(s.past->MomentMI->shortcut(), QKeySequence(u"Ctrl+D"_s));
    for (QMenu* menu : {s.table().StrPM, s.tree().TreePM})
        for (QAction* item : {s.past->MomentMI, s.past->PresentMI, s.past->CompareNowMI})
            QVERIFY(menu->actions().contains(item));
    QVERIFY(!s.past->PresentMI->isEnabled());
    const QString title = s.form().windowTitle();

    struct Moment
    {
        QDateTime at;
        QStringList seen;
    };
    QList<Moment> moments;
    moments.append({lastChange(db), s.views()});
    const std::function<void()> changes[] = {
        [&] { s.editor().changeQuantity(3, 4, 7); },
        [&] { s.editor().addConstituent(2, 7, 1); },
        [&] { s.editor().removeConstituent(3, 5); },
        [&] { s.editor().changeRow("update TMECHANISM set NAME = 'Винт длинный' where ID = 4", {}); },
        [&] { s.editor().changeRow("delete from TMECHANISM where ID = 7", {}); },
        [&] { s.editor().addConstituent(1, 5, 3); },
    };
    for (const auto& change : changes) {
        change();
        s.editing->showChange(s.editing->currentSelection());
        moments.append({lastChange(db), s.views()});
        QVERIFY(moments.last().seen != moments[moments.size() - 2].seen);
    }

    for (const Moment& m : std::as_const(moments)) {
        s.past->showAt(m.at);
        QCOMPARE(s.views(), m.seen);
        // Every view says that it is not today's.
        const QString at = u" на "_s + momentText(m.at);
        QCOMPARE(s.form().windowTitle(), title + u" - состав"_s + at);
        QCOMPARE(s.form().StructurePC->tabText(0), u"Таблица на "_s + m.at.toString(u"dd.MM.yyyy"_s));
        QCOMPARE(s.form().StructurePC->tabToolTip(1), u"Состав в виде дерева"_s + at);
        QVERIFY(s.form().statusText().startsWith(u"Показан состав"_s + at));
        QVERIFY(s.past->PresentMI->isEnabled());
    }
    // Back to now: what the views show now, under the title of now.
    s.past->PresentMI->trigger();
    QVERIFY(!s.app.dm().structureMoment());
    QCOMPARE(s.form().windowTitle(), title);
    QCOMPARE(s.form().StructurePC->tabText(0), u"Состав в виде таблицы"_s);
    QCOMPARE(s.views(), moments.last().seen);
    QCOMPARE(s.app.watcher().unexpected(), 0);
}

// While a moment is shown, the composition commands, undo and the grid's own
// editing are disabled or refused in the catalogue's words, and nothing is stored.
void TestPastView::refusesEveryChange()
{
    TestDatabase db(fixture());
    Session s(db);
    QVERIFY(s.app.selectMechanism(3));
    s.editor().changeQuantity(3, 4, 7);
    s.editing->showChange(s.editing->currentSelection());
    const QDateTime moment = lastChange(db);
    s.past->showAt(moment);
    const QString refusal = pastStateRefusal(moment);

    // The commands are there, and disabled.
    auto* history = s.form().findChild<HistoryCommands*>();
    s.table().StrPM->popup({0, 0}); // its items follow what is shown as it opens
    s.table().StrPM->close();
    for (QAction* item : {s.editing->Str_AddConstituentMI, s.editing->Str_ChangeQuantityMI,
                          s.editing->Str_RemoveConstituentMI, s.editing->Tree_AddConstituentMI,
                          s.editing->Tree_ChangeQuantityMI, s.editing->Tree_RemoveConstituentMI,
                          s.editing->Mech_NewMI, s.editing->Mech_DeleteMI, history->UndoMI}) {
        QVERIFY2(item->isVisible(), qPrintable(item->objectName()));
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
    }
    auto* engineering = s.form().findChild<EngineeringCommands*>();
    for (QAction* item : {engineering->ReplaceMI, engineering->CopyMI}) {
        QVERIFY(item->isVisible());
        QVERIFY(!item->isEnabled());
    }
    // The import refuses before a file is chosen.
    try {
        s.form().findChild<ImportCommands*>()->ImportMIClick();
        QFAIL("the import was not refused while the past was shown");
    } catch (const Error& e) {
        QCOMPARE(e.message(), refusal);
    }
    // The editor refuses, whoever calls it.
    try {
        s.editor().changeQuantity(3, 4, 9);
        QFAIL("a change was made while the past was shown");
    } catch (const Error& e) {
        QCOMPARE(e.message(), refusal);
    }
    // The grid's own editing is refused at once, in a box.
    DBGrid& grid = *s.form().mechanismList->MechanismDBG;
    s.app.watcher().then(ModalWatcher::press(QMessageBox::Ok));
    s.focus(&grid);
    grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), 2)); // the name
    QTest::keyClick(&grid, Qt::Key_F2);
    ModalWatcher::processPostedEvents();
    QCOMPARE(s.app.watcher().seen().size(), 1);
    QCOMPARE(s.app.watcher().seen().last().text, errorDisplayText(refusal));
    QVERIFY(!grid.indexWidget(grid.currentIndex())); // no editor opened
    QVERIFY_THROWS_EXCEPTION(DatabaseError, s.app.dm().MechanismT->deleteRecord());
    QCOMPARE(db.select("select QUANTITY from TCOMPOSITION where MECHANISM_ID = 3 and CONSTITUENT_ID = 4")
                 .value(0)
                 .value(0)
                 .toInt(),
             7);
    QCOMPARE(db.select("select count(*) from TMECHANISM where ID = 3").value(0).value(0).toInt(), 1);

    // Back to now, every command is there again.
    s.past->showAt(std::nullopt);
    QVERIFY(s.editing->Str_ChangeQuantityMI->isEnabled());
    QVERIFY(history->UndoMI->isEnabled());
    s.editor().changeQuantity(3, 4, 9);
    QCOMPARE(s.app.watcher().unexpected(), 0);
}

// A moment before the journal began is refused with its first date: by the
// command, and in the dialog, which stays open; nothing else changes.
void TestPastView::beforeTheJournalIsRefused()
{
    TestDatabase db(fixture());
    db.execute("update TJOURNAL_SINCE set SINCE = '2026-11-03 09:15'");
    Session s(db);
    QVERIFY(s.app.selectMechanism(1));
    const QString title = s.form().windowTitle();
    const QString message =
        u"Журнал изменений ведётся с 03.11.2026 09:15: состав на более раннее время неизвестен"_s;
    try {
        s.past->showAt(QDateTime(QDate(2026, 11, 1), QTime(12, 0)));
        QFAIL("a moment before the journal was shown");
    } catch (const DatabaseError& e) {
        QCOMPARE(displayedError(e).first, message);
    }
    QVERIFY(!s.app.dm().structureMoment());
    QCOMPARE(s.form().windowTitle(), title);

    bool stayedOpen = false;
    QString since;
    s.app.watcher()
        .then([&](QWidget* w) {
            auto* dialog = qobject_cast<TMomentForm*>(w);
            QVERIFY(dialog);
            since = dialog->SinceL->text();
            QVERIFY(dialog->AtRBs.first()->isChecked());
            dialog->MomentEs.first()->setDateTime(QDateTime(QDate(2026, 11, 3), QTime(9, 14, 59)));
            QTest::keyClick(dialog->MomentEs.first(), Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            dialog->reject();
        })
        .then(ModalWatcher::press(QMessageBox::Ok));
    s.focus(s.form().structureTable->StructureDBG);
    QTest::keyClick(s.form().structureTable->StructureDBG, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(s.app.watcher().seen().size(), 2);
    QCOMPARE(since, u"Журнал изменений ведётся с 03.11.2026 09:15:00"_s);
    QCOMPARE(s.app.watcher().seen().last().text, errorDisplayText(message));
    QVERIFY(stayedOpen);
    QVERIFY(!s.app.dm().structureMoment());
    QCOMPARE(s.app.watcher().unexpected(), 0);
}

// The compare window: the composition at a moment with today's, then at two moments.
void TestPastView::comparesTwoMoments()
{
    TestDatabase db(fixture());
    Session s(db);
    QVERIFY(s.app.selectMechanism(1));
    const QDateTime start = lastChange(db);
    s.editor().changeQuantity(3, 4, 7);
    const QDateTime quantityChanged = lastChange(db);
    s.editor().addConstituent(2, 7, 1);
    const QDateTime added = lastChange(db);

    // "What has changed since": the composition shown at the start beside today's.
    s.past->showAt(start);
    s.past->CompareNowMI->trigger();
    TCompareForm& form = *s.usage->CompareForm;
    QVERIFY(form.isVisible());
    QCOMPARE(form.windowTitle(), u"Сравнение составов на %1 и сейчас"_s.arg(momentText(start)));
    QCOMPARE(form.FirstL->text(), u"1 - [Прибор] Прибор А на "_s + momentText(start));
    QCOMPARE(form.SecondL->text(), u"1 - [Прибор] Прибор А"_s);
    // Today 4 comes 2·3·7 = 42 times instead of 24, 5 comes 6 + 2·1·2 = 10 times, 7 is new.
    QCOMPARE(form.SummaryL->text(), u"Добавлено: 1, удалено: 0, изменено: 3, без изменений: 2"_s);
    const QStringList since = tableRows(*form.Model);
    QVERIFY2(since.filter(u"|Винт|24|42|"_s).size() == 1, qPrintable(since.join(u'\n')));
    QVERIFY2(since.filter(u"|Гайка|6|10|"_s).size() == 1, qPrintable(since.join(u'\n')));

    // Two moments, chosen in the dialog of the compare window.
    QCOMPARE(s.past->CompareMomentMI->shortcut(), QKeySequence(u"Ctrl+D"_s));
    QVERIFY(form.CompareSG->actions().contains(s.past->CompareMomentMI));
    s.app.watcher().then([&](QWidget* w) {
        auto* dialog = qobject_cast<TMomentForm*>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->MomentEs.size(), 2);
        QVERIFY(dialog->AtRBs[0]->isChecked());
        QVERIFY(dialog->NowRBs[1]->isChecked());
        dialog->MomentEs[0]->setDateTime(quantityChanged);
        dialog->AtRBs[1]->setChecked(true);
        dialog->MomentEs[1]->setDateTime(added);
        dialog->Buttons->button(QDialogButtonBox::Ok)->click();
    });
    form.MomentB->click();
    QCOMPARE(s.app.watcher().seen().size(), 1);
    QCOMPARE(form.windowTitle(),
             u"Сравнение составов на %1 и на %2"_s.arg(momentText(quantityChanged), momentText(added)));
    QCOMPARE(form.SummaryL->text(), u"Добавлено: 1, удалено: 0, изменено: 1, без изменений: 4"_s);
    const QStringList between = tableRows(*form.Model);
    QVERIFY2(between.filter(u"|Винт|42|42|"_s).size() == 1, qPrintable(between.join(u'\n')));
    QCOMPARE(s.app.watcher().unexpected(), 0);
}

// The transaction holds one moment prepared at a time: a compare at other
// moments while the table has fetched only its first rows leaves the table
// whole (its order clause has the server read every row at the opening).
void TestPastView::otherMomentsLeaveTheTableWhole()
{
    TestDatabase db(fixture());
    const QDateTime before = lastChange(db);
    db.execute(cp1251::encode(u"execute block as declare i integer = 0; begin while (i < 1500) do begin "
                              u"insert into TMECHANISM values (1000 + :i, 'Деталь', 'Деталь ' || :i); "
                              u"insert into TCOMPOSITION values (7, 1000 + :i, 1); i = i + 1; end end"_s));
    const QDateTime filled = lastChange(db);
    Session s(db);
    QVERIFY(s.app.selectMechanism(7));
    s.past->showAt(filled);
    QAbstractItemModel& table = *s.table().StructureDBG->model();
    QVERIFY(table.canFetchMore({})); // read so far: the first rows
    TCompareForm& form = *s.usage->CompareForm;
    form.setMoments(filled, before);
    const TData seven{.ID = 7, .Quantity = 1, .Class = u"Узел"_s, .Name = u"Узел свободный"_s};
    s.usage->compare(seven, seven);
    QCOMPARE(form.SummaryL->text(), u"Добавлено: 0, удалено: 1500, изменено: 0, без изменений: 1"_s);
    QCOMPARE(fetchedRows(*s.table().StructureDBG), 1501);
    QCOMPARE(s.app.watcher().unexpected(), 0);
}

// The mechanism shown is named as it was at the moment wherever the views of
// the moment name it: the tree's root and its detail row, the exports' titles
// and the compare window's caption; one not yet in the catalogue then keeps
// today's name.
void TestPastView::namesTheMechanismAsItWas()
{
    TestDatabase db(fixture());
    Session s(db);
    QVERIFY(s.app.selectMechanism(1));
    const QDateTime before = lastChange(db);
    const auto names = [&s] {
        QTableWidget& detail = *s.form().StructureSG;
        return QStringList{treeLines(*s.tree().StructureTV->model()).value(0), detail.item(1, 1)->text(),
                           detail.item(1, 2)->text(), structureTableTitle(s.table(), s.app.dm()).subject,
                           structureTreeTitle(s.tree(), s.app.dm()).subject};
    };
    const QStringList then = names();
    QVERIFY2(then.filter(u"Прибор А"_s).size() == 4, qPrintable(then.join(u'\n')));
    s.editor().changeRow("update TMECHANISM set CLASS = ?, NAME = ? where ID = 1",
                         {u"Модуль"_s, u"Прибор Б"_s});
    s.form().mechanismList->Mech_RefreshMI->trigger();
    const QStringList now = names();
    QVERIFY2(now.filter(u"Прибор Б"_s).size() == 4, qPrintable(now.join(u'\n')));

    s.past->showAt(before);
    QCOMPARE(names(), then);
    s.past->CompareNowMI->trigger();
    TCompareForm& form = *s.usage->CompareForm;
    QCOMPARE(form.FirstL->text(), u"1 - [Прибор] Прибор А на "_s + momentText(before));
    QCOMPARE(form.SecondL->text(), u"1 - [Модуль] Прибор Б"_s);
    s.past->showAt(std::nullopt);
    QCOMPARE(names(), now);

    // A mechanism that came later has no name of the moment: today's stands.
    s.editor().changeRow("insert into TMECHANISM (ID, CLASS, NAME) values (8, ?, ?)",
                         {u"Узел"_s, u"Узел новый"_s});
    s.form().mechanismList->Mech_RefreshMI->trigger();
    QVERIFY(s.app.selectMechanism(8));
    s.past->showAt(before);
    QCOMPARE(treeLines(*s.tree().StructureTV->model()), QStringList{u"Узел новый (1)"_s});
    QCOMPARE(s.app.watcher().unexpected(), 0);
}

// A breakdown of the moment that runs into a cycle names the cycle of that
// moment, its mechanisms as they were named then, not one of today's
// catalogue: in the tree and in the compare's full composition.
void TestPastView::namesTheCycleOfTheMoment()
{
    TestDatabase db(fixture());
    // Then: 16 held 11, a ring of six; today 13 holds 11 instead, and 16 is renamed.
    db.execute("alter trigger TCOMPOSITION_CYCLE_GUARD inactive");
    db.execute("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (16, 11, 1)");
    const QDateTime ring = lastChange(db);
    db.execute("delete from TCOMPOSITION where MECHANISM_ID = 16 and CONSTITUENT_ID = 11");
    db.execute("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (13, 11, 1)");
    db.execute("alter trigger TCOMPOSITION_CYCLE_GUARD active");
    db.execute(cp1251::encode(u"update TMECHANISM set NAME = 'Звено последнее' where ID = 16"_s));
    const QString then = u"Цикл: 11 «Звено 1» → 12 «Звено 2» → 13 «Звено 3» → 14 «Звено 4» → 15 «Звено 5» → "
                         u"16 «Звено 6» → 11 «Звено 1»"_s;
    const QString today = u"Цикл: 11 «Звено 1» → 12 «Звено 2» → 13 «Звено 3» → 11 «Звено 1»"_s;

    Session s(db);
    QVERIFY(s.app.selectMechanism(1));
    s.past->showAt(ring);
    s.app.watcher().then(ModalWatcher::press(QMessageBox::Ok));
    QVERIFY(s.app.selectMechanism(11));
    ModalWatcher::processPostedEvents();
    QCOMPARE(s.app.watcher().seen().size(), 1);
    const QString shown = s.app.watcher().seen().last().text;
    QVERIFY2(shown.contains(then), qPrintable(shown));
    try {
        readFullComposition(*s.app.dm().TarvelaDB, 11, true, ring);
        QFAIL("the ring of the moment was read to its end");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.message().contains(then), qPrintable(e.message()));
    }
    // Today's cycle is still today's.
    try {
        readFullComposition(*s.app.dm().TarvelaDB, 11, true);
        QFAIL("today's ring was read to its end");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.message().contains(today), qPrintable(e.message()));
    }
}

TARVELA_DB_TEST_MAIN(TestPastView)
#include "test_pastview.moc"
