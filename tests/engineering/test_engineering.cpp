// Engineering changes: a mechanism replaced or removed in the compositions
// that hold it, all or nothing, and a mechanism copied with its composition.
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTreePage.h"
#include "core/Error.h"
#include "data/DataUnit.h"
#include "data/Statement.h"
#include "editing/CatalogueEditor.h"
#include "engineering/CopyDialog.h"
#include "engineering/EngineeringChange.h"
#include "engineering/EngineeringCommands.h"
#include "engineering/ReplacementDialog.h"
#include "history/HistoryCommands.h"
#include "support/AppHarness.h"
#include "support/ModelTesters.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "usage/CompareUnit.h"
#include "usage/UsageCommands.h"
#include "usage/UsageModels.h"
#include "usage/UsageReading.h"
#include "usage/UsageUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// Replaces, removes and copies mechanisms in a small catalogue and checks which rows the database
// holds afterwards. A test builds a TestDatabase from the fixture, opens a Session on it, reads a
// ReplacementPlan with the uses of the capacitor 30, adjusts the plan and hands it to
// applyReplacement. The result is compared with compositionRows(), whose lines read
// "composition:constituent×quantity". A plan holds what was read when it was made, so a quantity
// changed in the database after that makes applying it fail. The window test drives the same
// change through menu commands and dialogs, then through undo and redo.
QStringList fixture()
{
    return TestDatabase::catalogue() << u"tests/engineering/fixture.sql"_s;
}

// The IDs tie these to the fixture: 30 is held by the compositions 10, 11 and 12 with the
// quantities 2, 3 and 4, and 31 by 11 alone with 5. The expected numbers below follow from these.
const MechanismMatch capacitor{30, u"Деталь"_s, u"Конденсатор К1"_s};
const MechanismMatch newCapacitor{31, u"Деталь"_s, u"Конденсатор К2"_s};

// The program with the fixture's catalogue, logged in.
struct Session
{
    // The editor is made before anyone has logged in, so it works under whichever account logs in
    // here. Account 0 goes with "admin", any other number with "user".
    explicit Session(const TestDatabase& db, int account = 0) : app(db), editor(app.dm())
    {
        app.show();
        app.login(account, account == 0 ? u"admin"_s : u"user"_s);
    }

    // The plan for the capacitor with its uses read and, when given, its replacement.
    ReplacementPlan plan(std::optional<MechanismMatch> replacement = newCapacitor)
    {
        // The uses come first because setReplacement completes a plan that already has them:
        // readUses is told only the ID 30, so the quantity of the replacement that a composition
        // holds, such as 5 of 31 in 11, can come in only with the second step.
        ReplacementPlan plan;
        plan.part = capacitor;
        plan.uses = readUses(editor, capacitor.id);
        if (replacement)
            setReplacement(editor, plan, *replacement);
        return plan;
    }

    // Must stay declared before the editor: members are built in this order and the editor is made
    // from app.dm(). On destruction the editor goes first.
    AppHarness app;
    CatalogueEditor editor;
};

// The where-used totals of a mechanism: "device×total".
QStringList totals(TMainDM& dm, qint32 id)
{
    QStringList lines;
    for (const TData& t : readWhereUsedTotals(*dm.TarvelaDB, id))
        lines.append(u"%1×%2"_s.arg(t.ID).arg(t.Quantity));
    return lines;
}

// The message of the error a step throws; empty when it succeeds.
QString errorOf(const std::function<void()>& step)
{
    // Only Error is caught; another exception type passes through to the test. Comparing the
    // result with QString() puts the message into the test output when a step fails unexpectedly.
    try {
        step();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// Goes by the ID of the composition that holds the part, not by row number. An ID that is not
// among the uses changes nothing.
void uncheck(ReplacementPlan& plan, qint32 whole)
{
    for (CompositionUse& use : plan.uses)
        if (use.whole.id == whole)
            use.checked = false;
}

} // namespace

// The slots that touch the catalogue each make their own TestDatabase and Session, so the literal
// rows and IDs they expect start from the fixture, whatever ran before.
class EngineeringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void previewTellsEachComposition_data();
    void previewTellsEachComposition();
    void replacesInTheCheckedCompositions();
    void typedQuantitiesAndRemoval();
    void manyLeftOutGoOneByOne();
    void refusedRowStoresNothing_data();
    void refusedRowStoresNothing();
    void conflictWithAnotherDesktopStoresNothing();
    void copyName_data();
    void copyName();
    void copiesWithComposition();
    void commandsOfTheWindows();
    void userAccountHasNeither();
};

// A forAll of 0 stands for no common quantity. The outcomes follow the order of the uses, 10, 11,
// 12, and the test unchecks 12, hence the last text is the unchanged one in each row.
void EngineeringTest::previewTellsEachComposition_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<int>("forAll");
    QTest::addColumn<QStringList>("outcomes");
    QTest::newRow("same quantity") << false << 0
                                   << QStringList{u"будет заменён, количество то же: 2"_s,
                                                  u"количество сложится: 5 + 3 = 8"_s, u"без изменений"_s};
    // In 10 the common 6 takes the place of the 2. The composition 11 already holds 31 five times,
    // so the 6 is added to that, 5 + 6 = 11, and the 3 of the capacitor no longer counts.
    QTest::newRow("for all") << false << 6
                             << QStringList{u"будет заменён, количество 6 вместо 2"_s,
                                            u"количество сложится: 5 + 6 = 11"_s, u"без изменений"_s};
    // The plan still carries its replacement here, so this row also pins that removal goes before
    // it.
    QTest::newRow("removal") << true << 0
                             << QStringList{u"будет удалён из состава"_s, u"будет удалён из состава"_s,
                                            u"без изменений"_s};
}

void EngineeringTest::previewTellsEachComposition()
{
    QFETCH(bool, remove);
    QFETCH(int, forAll);
    QFETCH(QStringList, outcomes);
    TestDatabase db(fixture());
    Session s(db);
    ReplacementPlan plan = s.plan();
    QCOMPARE(plan.uses.size(), 3);
    QCOMPARE(plan.uses[1].replacementQuantity, std::optional<qint32>(5));
    plan.remove = remove;
    if (forAll)
        plan.quantityForAll = forAll;
    uncheck(plan, 12);
    QStringList seen;
    for (const CompositionUse& use : plan.uses)
        seen.append(plan.outcome(use));
    QCOMPARE(seen, outcomes);
    QCOMPARE(plan.checkedCount(), 2);
}

void EngineeringTest::replacesInTheCheckedCompositions()
{
    TestDatabase db(fixture());
    Session s(db);
    // By hand: 30 is in 1 as 2×2 (in 10) + 1×3 (in 11) = 7, in 2 as 1×3 (in 11) + 3×4 (in 12) = 15,
    // in 5 as 1×2 (in 10).
    QCOMPARE(totals(s.app.dm(), 30), (QStringList{u"1×7"_s, u"2×15"_s, u"5×2"_s}));
    // In the fixture 31 sits in 11 only, five times, and 11 is once in 1 and once in 2, which
    // makes 5 in each.
    QCOMPARE(totals(s.app.dm(), 31), (QStringList{u"1×5"_s, u"2×5"_s}));
    ReplacementPlan plan = s.plan();
    uncheck(plan, 12);
    QCOMPARE(errorOf([&] { applyReplacement(s.editor, plan); }), QString());
    // 10 takes 31 with 30's quantity, 11 adds it to its own 5, 12 keeps 30.
    QCOMPARE(db.compositionRows(),
             (QStringList{u"1:10×2"_s, u"1:11×1"_s, u"2:11×1"_s, u"2:12×3"_s, u"5:10×1"_s, u"5:32×7"_s,
                          u"10:31×2"_s, u"10:32×1"_s, u"11:31×8"_s, u"12:30×4"_s}));
    // 30 is left only in 12: 3×4 in 2; 31 is in 1 as 2×2 + 1×8 = 12, in 2 as 1×8 = 8, in 5 as 1×2.
    QCOMPARE(totals(s.app.dm(), 30), (QStringList{u"2×12"_s}));
    QCOMPARE(totals(s.app.dm(), 31), (QStringList{u"1×12"_s, u"2×8"_s, u"5×2"_s}));
    // One change group of three journal rows: the history shows it, and undo takes it back, as one.
    QCOMPARE(db.select("select count(distinct GROUP_NO), count(*) from TJOURNAL where GROUP_NO is not null")
                 .first(),
             (QVariantList{1, 3}));
}

void EngineeringTest::typedQuantitiesAndRemoval()
{
    TestDatabase db(fixture());
    Session s(db);
    ReplacementPlan plan = s.plan();
    // A use's own quantity goes before the common one. So 10 takes 7, 11 adds it to what it has, 5
    // + 7 = 12, and 12 gets its own 9 instead of 7.
    plan.quantityForAll = 7;
    plan.uses[2].ownQuantity = 9;
    QCOMPARE(errorOf([&] { applyReplacement(s.editor, plan); }), QString());
    // The list begins with the six rows of the devices 1, 2 and 5, which neither step touches;
    // mid(6) starts at the composition 10.
    QCOMPARE(db.compositionRows().mid(6),
             (QStringList{u"10:31×7"_s, u"10:32×1"_s, u"11:31×12"_s, u"12:31×9"_s}));

    // Removal from all: the capacitor 31 goes from every composition that holds it now.
    ReplacementPlan removal;
    removal.part = newCapacitor;
    // Read after the first change is stored, so the uses are now 10, 11 and 12, not 11 alone as in
    // the fixture. A removal needs no setReplacement.
    removal.uses = readUses(s.editor, newCapacitor.id);
    removal.remove = true;
    QCOMPARE(errorOf([&] { applyReplacement(s.editor, removal); }), QString());
    QCOMPARE(db.compositionRows().mid(6), (QStringList{u"10:32×1"_s}));
    QCOMPARE(readUses(s.editor, newCapacitor.id).size(), 0);
}

void EngineeringTest::manyLeftOutGoOneByOne()
{
    TestDatabase db(fixture());
    // 600 more assemblies with the capacitor; leaving most of them out is too long a list for one statement.
    db.execute(
        "execute block as declare i integer = 1000; begin while (i < 1600) do begin"
        " insert into TMECHANISM (ID, CLASS, NAME) select :i, CLASS, NAME from TMECHANISM where ID = 10;"
        " insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (:i, 30, 1);"
        " i = i + 1; end end");
    Session s(db);
    ReplacementPlan plan = s.plan();
    QCOMPARE(plan.uses.size(), 603);
    // Checks 10, 11, 12 and the last inserted assembly, 1599. That leaves 599 unchecked, with the
    // IDs 1000 to 1598, which are the count, minimum and maximum expected below.
    for (CompositionUse& use : plan.uses)
        use.checked = use.whole.id < 1000 || use.whole.id == 1599;
    plan.uses[0].ownQuantity = 4;
    QCOMPARE(errorOf([&] { applyReplacement(s.editor, plan); }), QString());
    const QList<QVariantList> left = db.select(
        "select count(*), min(MECHANISM_ID), max(MECHANISM_ID) from TCOMPOSITION where CONSTITUENT_ID = 30");
    QCOMPARE(left.first(), (QVariantList{599, 1000, 1598}));
    QCOMPARE(db.compositionRows().mid(6, 4),
             (QStringList{u"10:31×4"_s, u"10:32×1"_s, u"11:31×8"_s, u"12:31×4"_s}));
}

void EngineeringTest::refusedRowStoresNothing_data()
{
    QTest::addColumn<qint32>("replacement");
    QTest::addColumn<qint32>("ownQuantity");
    QTest::addColumn<QStringList>("named");
    // The device 1 holds 10 and 11: replacing the capacitor in them by the device would make a cycle.
    QTest::newRow("cycle") << 1 << 0 << QStringList{u"10 «Узел У1»"_s, u"1 «Прибор А»"_s};
    // In 11, which holds 31 five times, the sum goes beyond the largest quantity.
    QTest::newRow("quantity") << 31 << 2147483647 << QStringList{u"11 «Узел У2»"_s, u"2147483652"_s};
    // The replacement is itself one of the compositions to change, so 12 would come to hold
    // itself. 10 and 11 must stay as they are too, although the message is about 12.
    QTest::newRow("itself") << 12 << 0 << QStringList{u"12 «Узел У3»"_s};
}

void EngineeringTest::refusedRowStoresNothing()
{
    QFETCH(qint32, replacement);
    QFETCH(qint32, ownQuantity);
    QFETCH(QStringList, named);
    TestDatabase db(fixture());
    Session s(db);
    const QStringList before = db.compositionRows();
    // The match carries an ID without class or name, so the name «Прибор А» that the cycle message
    // must contain has to be looked up by that ID.
    ReplacementPlan plan = s.plan(MechanismMatch{replacement, {}, {}});
    if (ownQuantity)
        plan.uses[1].ownQuantity = ownQuantity;
    const QString message = errorOf([&] { applyReplacement(s.editor, plan); });
    for (const QString& name : named)
        QVERIFY2(message.contains(name), qPrintable(message));
    // Rows that could have been changed may come before the refused one, so the complete list is
    // compared and not just the row named in the message.
    QCOMPARE(db.compositionRows(), before);
}

void EngineeringTest::conflictWithAnotherDesktopStoresNothing()
{
    TestDatabase db(fixture());
    Session s(db);
    ReplacementPlan plan = s.plan();
    // Another desktop changes the composition 11 after this one read the preview.
    db.execute("update TCOMPOSITION set QUANTITY = 6 where MECHANISM_ID = 11 and CONSTITUENT_ID = 30");
    // Taken after the outside update, so it holds 11:30×6. That 6 must survive, and so must the 2
    // in the composition 10, where the plan still agreed with the database.
    const QStringList before = db.compositionRows();
    const QString message = errorOf([&] { applyReplacement(s.editor, plan); });
    QVERIFY2(message.contains(u"другой пользователь"_s), qPrintable(message));
    QVERIFY2(message.contains(u"Состав механизма 11 «Узел У2» не изменён"_s), qPrintable(message));
    QCOMPARE(db.compositionRows(), before);
    // The program's own transaction keeps nothing of it either: a later change commits only itself.
    s.editor.changeQuantity(5, 32, 8);
    // If rows of the failed plan were still pending, the commit of this change would store them,
    // and 10:31×2 would turn up beside 5:32×8.
    QStringList expected = before;
    expected.replace(expected.indexOf(u"5:32×7"_s), u"5:32×8"_s);
    QCOMPARE(db.compositionRows(), expected);
}

// The suffix with its blank has 8 characters and a name may have 80, so at most 72 characters of
// the original are kept.
void EngineeringTest::copyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("copy");
    QTest::newRow("short") << u"Прибор А  "_s << u"Прибор А (копия)"_s;
    QTest::newRow("fits exactly") << QString(72, u'а') << QString(72, u'а') + u" (копия)"_s;
    QTest::newRow("cut") << QString(75, u'б') << QString(72, u'б') + u" (копия)"_s;
    // 71 letters, a blank and a letter make 73 characters. The cut at 72 leaves the blank at the
    // end, which is dropped before the suffix is added, so the copy has 79 characters.
    QTest::newRow("cut at a blank") << QString(71, u'в') + u" г"_s << QString(71, u'в') + u" (копия)"_s;
}

void EngineeringTest::copyName()
{
    QFETCH(QString, name);
    QFETCH(QString, copy);
    // The namespace is needed: inside the class the plain name finds this test slot, not the
    // function.
    QCOMPARE(tarvela::copyName(name), copy);
    QVERIFY(tarvela::copyName(name).size() <= nameLimit);
}

void EngineeringTest::copiesWithComposition()
{
    TestDatabase db(fixture());
    Session s(db);
    const QString longName = db.mechanismName(5);
    QCOMPARE(longName.size(), 80);
    const MechanismMatch original{5, u"Прибор"_s, longName};
    const qint32 id = s.editor.nextFreeId();
    QCOMPARE(id, 33);
    QCOMPARE(errorOf([&] { copyMechanism(s.editor, original, id, tarvela::copyName(longName)); }), QString());
    QCOMPARE(db.mechanismName(id), longName.left(72) + u" (копия)"_s);
    QCOMPARE(db.select("select CLASS from TMECHANISM where ID = 33").first().first().toString().trimmed(),
             u"Прибор"_s);
    // The copy takes over the direct rows alone: it holds the same 10 and 32 as the original, and
    // what is inside 10 is shared, not duplicated.
    QCOMPARE(db.compositionRows().filter(QRegularExpression(u"^33:"_s)),
             (QStringList{u"33:10×1"_s, u"33:32×7"_s}));
    // The mechanism and its two rows, one change group.
    QCOMPARE(db.select("select count(distinct GROUP_NO), count(*) from TJOURNAL where GROUP_NO is not null")
                 .first(),
             (QVariantList{1, 3}));

    // A taken ID is refused, and nothing of the copy is stored.
    const QStringList before = db.compositionRows();
    QCOMPARE(errorOf([&] { copyMechanism(s.editor, original, 1, u"Другая копия"_s); }),
             u"Механизм с ID 1 уже есть в каталоге: выберите другой ID"_s);
    QCOMPARE(db.compositionRows(), before);
    // 81 characters, one beyond the limit, with a free ID, so the name is what gets it refused.
    // The empty name read back for 40 shows that no mechanism was stored.
    QVERIFY_THROWS_EXCEPTION(Error, copyMechanism(s.editor, original, 40, QString(81, u'д')));
    QVERIFY(db.mechanismName(40).isEmpty());
}

void EngineeringTest::commandsOfTheWindows()
{
    TestDatabase db(fixture());
    Session s(db);
    auto* commands = s.app.form().findChild<EngineeringCommands*>();
    QVERIFY(commands);
    QVERIFY(s.app.selectMechanism(30));
    auto* usage = s.app.form().findChild<UsageCommands*>();
    usage->UsageMI->trigger();
    QVERIFY(usage->UsageForm->isVisible());
    QCOMPARE(commands->UsageReplaceMI->shortcut(), QKeySequence(u"Ctrl+Shift+U"_s));
    QVERIFY(usage->UsageForm->UsageTV->actions().contains(commands->UsageReplaceMI));

    // From the where-used window: the preview, the replacement chosen, the assembly 12 left out.
    QStringList shown;
    // Queued before the trigger because trigger() returns only once the modal dialog has closed;
    // the handler runs during that call and fills shown for the comparison after it. A failing
    // check in here leaves the lambda, not the test.
    s.app.watcher().then([&](QWidget* w) {
        auto* dialog = qobject_cast<ReplacementDialog*>(w);
        QVERIFY(dialog);
        const ModelTesters models(*dialog);
        QCOMPARE(models.classes(), QStringList{u"tarvela::ReplacementModel"_s});
        QCOMPARE(dialog->model()->rowCount(), 3);
        dialog->chooseReplacement(newCapacitor);
        QVERIFY(dialog->model()->setData(dialog->model()->index(2, ReplacementModel::IdColumn), Qt::Unchecked,
                                         Qt::CheckStateRole));
        for (int row = 0; row < 3; ++row)
            shown.append(dialog->model()->index(row, ReplacementModel::OutcomeColumn).data().toString());
        dialog->Buttons->button(QDialogButtonBox::Ok)->click();
    });
    const int refreshes = usage->UsageForm->refreshCount();
    commands->UsageReplaceMI->trigger();
    QCOMPARE(shown, (QStringList{u"будет заменён, количество то же: 2"_s, u"количество сложится: 5 + 3 = 8"_s,
                                 u"без изменений"_s}));
    QCOMPARE(s.app.watcher().unexpected(), 0);
    QCOMPARE(db.compositionRows().mid(6, 4),
             (QStringList{u"10:31×2"_s, u"10:32×1"_s, u"11:31×8"_s, u"12:30×4"_s}));
    // The where-used window shows it at once: 30 is left in 12 only, under the device 2.
    QVERIFY(usage->UsageForm->refreshCount() > refreshes);
    QCOMPARE(usage->UsageForm->TotalsModel->rowCount(), 1);
    // Undo takes the whole replacement back in one step, and redo makes it again.
    auto* history = s.app.form().findChild<HistoryCommands*>();
    QVERIFY(history && history->UndoMI->isEnabled());
    // Kept for the comparison after redo. Undo in between has to split the sum in 11 again: 8 of
    // 31 go back to 3 of 30 and 5 of 31.
    const QStringList replaced = db.compositionRows();
    history->UndoMI->trigger();
    QCOMPARE(db.compositionRows(),
             (QStringList{u"1:10×2"_s, u"1:11×1"_s, u"2:11×1"_s, u"2:12×3"_s, u"5:10×1"_s, u"5:32×7"_s,
                          u"10:30×2"_s, u"10:32×1"_s, u"11:30×3"_s, u"11:31×5"_s, u"12:30×4"_s}));
    history->RedoMI->trigger();
    QCOMPARE(db.compositionRows(), replaced);

    // The copy of the device 1 with the next free ID, then compared with it.
    QVERIFY(s.app.selectMechanism(1));
    s.app.watcher().then([&](QWidget* w) {
        auto* dialog = qobject_cast<CopyDialog*>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->IdE->text(), u"33"_s);
        QCOMPARE(dialog->NameE->text(), u"Прибор А (копия)"_s);
        QVERIFY(!dialog->ReplaceCB->isEnabled()); // nothing holds the device
        dialog->Buttons->button(QDialogButtonBox::Ok)->click();
    });
    commands->CopyMI->trigger();
    QCOMPARE(s.app.watcher().unexpected(), 0);
    QCOMPARE(db.compositionRows().filter(QRegularExpression(u"^33:"_s)),
             (QStringList{u"33:10×2"_s, u"33:11×1"_s}));
    QCOMPARE(selectedMechanism(s.app.dm())->ID, 33);
    QVERIFY(usage->CompareForm->isVisible());
}

void EngineeringTest::userAccountHasNeither()
{
    TestDatabase db(fixture());
    Session s(db, 1);
    auto* commands = s.app.form().findChild<EngineeringCommands*>();
    QVERIFY(s.app.selectMechanism(30));
    for (QAction* action : {commands->ReplaceMI, commands->CopyMI, commands->UsageReplaceMI}) {
        QVERIFY(!action->isVisible());
        QVERIFY(!action->isEnabled());
    }
    const QStringList before = db.compositionRows();
    ReplacementPlan plan = s.plan();
    // Called directly, past the hidden menu items, so the refusal cannot rest on the menus.
    // Reading the plan just before did work for this account.
    QVERIFY_THROWS_EXCEPTION(Error, applyReplacement(s.editor, plan));
    QVERIFY_THROWS_EXCEPTION(Error, copyMechanism(s.editor, capacitor, 33, u"Копия"_s));
    QCOMPARE(db.compositionRows(), before);
}

TARVELA_DB_TEST_MAIN(EngineeringTest)
#include "test_engineering.moc"
