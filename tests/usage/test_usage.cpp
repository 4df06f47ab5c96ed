// Where a mechanism is used and how two compositions differ: the two
// procedures, the compare, their models and the two windows in the whole
// program, on a small catalogue whose results are worked out by hand in
// fixture.sql's comment and below.
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "data/DataUnit.h"
#include "search/MechanismPicker.h"
#include "support/AppHarness.h"
#include "support/DatabaseSession.h"
#include "support/ModelText.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "usage/Compare.h"
#include "usage/CompareUnit.h"
#include "usage/UsageCommands.h"
#include "usage/UsageModels.h"
#include "usage/UsageReading.h"
#include "usage/UsageUnit.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

const QString cycleMessage = u"Состав механизма содержит цикл или слишком глубок"_s;

// What a screen reader reads of a window after its title.
QString readerDescription(QWidget& window)
{
    return QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Description);
}

// What a screen reader last heard told of a shown window's answer, as a notification.
QString readerNotice(ToolWindow& window)
{
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(window.SummaryL);
    return line->role() == QAccessible::Notification ? line->text(QAccessible::Name) : QString();
}

QString cell(const QVariant& v)
{
    return v.isNull() ? u"null"_s : v.toString().trimmed();
}

// Rows of a selectable procedure, as "a|b|c" of the columns asked for.
QStringList procedureRows(const TestDatabase& db, const QString& call, const QList<int>& columns)
{
    QStringList rows;
    for (const QVariantList& row : db.select("select * from " + cp1251::encode(call))) {
        QStringList values;
        for (int c : columns)
            values.append(cell(row.value(c)));
        rows.append(values.join(u'|'));
    }
    return rows;
}

// The message of the error a call raises, empty when it succeeds.
QString failureOf(const TestDatabase& db, const QString& call)
{
    try {
        db.select("select * from " + cp1251::encode(call));
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

TData record(qint32 id, const QString& cls, const QString& name, qint32 quantity)
{
    return {.ID = id, .Quantity = quantity, .Class = cls, .Name = name};
}

// The program logged in on the fixture: as the user (read only) unless told.
struct Program
{
    explicit Program(const TestDatabase& db, int account = 1) : app(db)
    {
        app.show();
        logins = app.login(account, account == 0 ? u"admin"_s : u"user"_s);
        commands = app.form().findChild<UsageCommands*>();
        // The keys reach the main window once the boxes of the login are gone.
        app.form().activateWindow();
        if (!QTest::qWaitForWindowActive(&app.form()))
            qWarning("main window not active");
    }

    AppHarness app;
    QStringList logins;
    UsageCommands* commands = nullptr;
};

// Lets the windows catch up with the list (they refresh once the event is over).
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

class TestUsage : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestDatabase> m_odd; // cycles and large quantities

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::catalogue() << u"tests/usage/fixture.sql"_s);
        // 61 and 62 contain each other, with quantities that leave the 32-bit
        // range long before the nesting limit; the part 63 is in 62. The part
        // No cycle: 71 is in 70 and 70 in 72 2,147,483,647 times each; 72 is in 73 twice and 70
        // in 73 2,147,483,647 times, so each path of 71 in 73 is in 64 bits, their sum is not;
        // 72 is in 74 three times, so 71 in 74 is beyond 64 bits.
        // A chain of 2,001 links, below: as deep as a breakdown may be, and one more.
        m_odd = std::make_unique<TestDatabase>(TestDatabase::catalogue());
        // The cycle is made past the guard, as a script with the trigger switched off can.
        m_odd->execute("alter trigger TCOMPOSITION_CYCLE_GUARD inactive");
        m_odd->execute(cp1251::encode(uR"(execute block as
begin
  insert into TMECHANISM (ID, CLASS, NAME) values (61, 'Узел', 'Кольцо А');
  insert into TMECHANISM (ID, CLASS, NAME) values (62, 'Узел', 'Кольцо Б');
  insert into TMECHANISM (ID, CLASS, NAME) values (63, 'Деталь', 'Звено');
  insert into TMECHANISM (ID, CLASS, NAME) values (70, 'Узел', 'Узел большой');
  insert into TMECHANISM (ID, CLASS, NAME) values (71, 'Деталь', 'Деталь мелкая');
  insert into TMECHANISM (ID, CLASS, NAME) values (72, 'Модуль', 'Модуль большой');
  insert into TMECHANISM (ID, CLASS, NAME) values (73, 'Прибор', 'Прибор составной');
  insert into TMECHANISM (ID, CLASS, NAME) values (74, 'Прибор', 'Прибор большой');
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (61, 62, 1000);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (62, 61, 1000);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (62, 63, 7);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (70, 71, 2147483647);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (72, 70, 2147483647);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (73, 72, 2);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (73, 70, 2147483647);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (74, 72, 3);
end)"_s));
        // 64 contains itself; 80 reaches the cycle 83 → 84 → 85 → 83 by two
        // paths, 81 and 82, and 86 is below it without a cycle.
        m_odd->execute(cp1251::encode(uR"(execute block as
declare i integer = 80;
begin
  insert into TMECHANISM (ID, CLASS, NAME) values (64, 'Узел', 'Петля');
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (64, 64, 1);
  while (i <= 86) do
  begin
    insert into TMECHANISM (ID, CLASS, NAME) values (:i, 'Узел', 'Узел ' || :i);
    i = i + 1;
  end
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (80, 81, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (80, 82, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (81, 83, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (82, 83, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (81, 86, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (83, 84, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (84, 85, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (85, 83, 1);
end)"_s));
        // A chain of 2,001 links from 5000 down to 7001, all of quantity 1 but two.
        m_odd->execute(cp1251::encode(uR"(execute block as
declare i integer = 5000;
begin
  while (i <= 7001) do
  begin
    insert into TMECHANISM (ID, CLASS, NAME) values (:i, iif(:i = 5000, 'Прибор', 'Узел'), 'Звено ' || :i);
    if (i > 5000) then
      insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (:i - 1, :i, iif(:i = 5002, 3, iif(:i = 5501, 2, 1)));
    i = i + 1;
  end
end)"_s));
    }
    void cleanupTestCase()
    {
        m_odd.reset();
        m_db.reset();
    }

    void whereUsedTree_data();
    void whereUsedTree();
    void whereUsedTotals_data();
    void whereUsedTotals();
    void totalsAgreeWithFullCompositions();
    void cyclesAndOverflow_data();
    void cyclesAndOverflow();
    void deepChains_data();
    void deepChains();
    void cycleNamed_data();
    void cycleNamed();

    void compareRows_data();
    void compareRows();
    void compareOnTheServer_data();
    void compareOnTheServer();
    void compareModel();

    void usageWindowFollowsTheList();
    void usageWindowShowsServerError();
    void usageWindowOfACycleStaysInFront();
    void usageWindowOverAnOverflowingTotal_data();
    void usageWindowOverAnOverflowingTotal();
    void compareWindowAtItsNarrowest();
    void compareWindow();
    void commandsNeedCurrentMechanism();
    void newRowIsNoMechanism();
};

// ---------------------------------------------------------------- procedures

void TestUsage::whereUsedTree_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("rows"); // ID|QUANTITY|PARENT_ID
    // The screw: directly in the devices 1 and 3, in the assembly 20 (itself in
    // the stand -7 and in the module 10) and in the assembly 21 (in the module 10);
    // the module is in the three devices. Parents in ascending ID order.
    QTest::newRow("absolute") << u"GetUsage_AsTree(30, 1, 'T')"_s
                              << QStringList{u"1|4|30"_s,  u"3|5|30"_s,  u"20|2|30"_s, u"-7|2|20"_s,
                                             u"10|6|20"_s, u"1|12|10"_s, u"2|6|10"_s,  u"3|12|10"_s,
                                             u"21|5|30"_s, u"10|5|21"_s, u"1|10|10"_s, u"2|5|10"_s,
                                             u"3|10|10"_s};
    QTest::newRow("relative") << u"GetUsage_AsTree(30, 1, 'F')"_s
                              << QStringList{u"1|4|30"_s,  u"3|5|30"_s,  u"20|2|30"_s, u"-7|1|20"_s,
                                             u"10|3|20"_s, u"1|2|10"_s,  u"2|1|10"_s,  u"3|2|10"_s,
                                             u"21|5|30"_s, u"10|1|21"_s, u"1|2|10"_s,  u"2|1|10"_s,
                                             u"3|2|10"_s};
    QTest::newRow("multiplied") << u"GetUsage_AsTree(21, 3, null)"_s
                                << QStringList{u"10|3|21"_s, u"1|6|10"_s, u"2|3|10"_s, u"3|6|10"_s};
    QTest::newRow("null multiplier") << u"GetUsage_AsTree(20, null, 'T')"_s
                                     << QStringList{u"-7|1|20"_s, u"10|3|20"_s, u"1|6|10"_s, u"2|3|10"_s,
                                                    u"3|6|10"_s};
    QTest::newRow("used nowhere") << u"GetUsage_AsTree(50, 1, 'T')"_s << QStringList{};
    QTest::newRow("a device") << u"GetUsage_AsTree(1, 1, 'T')"_s << QStringList{};
    QTest::newRow("no such mechanism") << u"GetUsage_AsTree(999, 1, 'T')"_s << QStringList{};
    QTest::newRow("null") << u"GetUsage_AsTree(null, 1, 'T')"_s << QStringList{};
}

void TestUsage::whereUsedTree()
{
    QFETCH(QString, call);
    QFETCH(QStringList, rows);
    QCOMPARE(procedureRows(*m_db, call, {0, 3, 4}), rows);
}

void TestUsage::whereUsedTotals_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("rows"); // ID|CLASS|NAME|QUANTITY
    // 1: 4 directly, 2*3*2 through 20, 2*1*5 through 21; 2: 1*3*2 + 1*1*5;
    // 3: 5 + 2*3*2 + 2*1*5; the stand: 1*2.
    QTest::newRow("screw") << u"GetUsage_AsTotals(30)"_s
                           << QStringList{u"-7|Прибор|Стенд|2"_s, u"1|Прибор|Прибор А|26"_s,
                                          u"2|Прибор|Прибор Б|11"_s, u"3|Прибор|Прибор А, вариант 2|27"_s};
    // Steel: in the screw and in the case (3 in each, 2 in device 2 directly).
    QTest::newRow("steel") << u"GetUsage_AsTotals(40)"_s
                           << QStringList{u"-7|Прибор|Стенд|2"_s, u"1|Прибор|Прибор А|29"_s,
                                          u"2|Прибор|Прибор Б|17"_s, u"3|Прибор|Прибор А, вариант 2|27"_s};
    QTest::newRow("module") << u"GetUsage_AsTotals(10)"_s
                            << QStringList{u"1|Прибор|Прибор А|2"_s, u"2|Прибор|Прибор Б|1"_s,
                                           u"3|Прибор|Прибор А, вариант 2|2"_s};
    QTest::newRow("used nowhere") << u"GetUsage_AsTotals(50)"_s << QStringList{};
    QTest::newRow("a device") << u"GetUsage_AsTotals(1)"_s << QStringList{};
    QTest::newRow("null") << u"GetUsage_AsTotals(null)"_s << QStringList{};
}

void TestUsage::whereUsedTotals()
{
    QFETCH(QString, call);
    QFETCH(QStringList, rows);
    QCOMPARE(procedureRows(*m_db, call, {0, 1, 2, 3}), rows);
}

// Read upwards, the totals are the full compositions read downwards: for every
// mechanism, its quantity in each top-level mechanism's full composition; and
// the absolute where-used tree's paths that end at a top-level mechanism add
// up to the same totals.
void TestUsage::totalsAgreeWithFullCompositions()
{
    const QList<QVariantList> mechanisms = m_db->select("select ID from TMECHANISM order by ID");
    const QList<QVariantList> tops = m_db->select("select m.ID from TMECHANISM m where not exists (select 1 "
                                                  "from TCOMPOSITION c where c.CONSTITUENT_ID = m.ID)");
    QHash<qint64, QHash<qint64, qint64>> expected; // mechanism -> top -> total
    for (const QVariantList& top : tops) {
        const qint64 t = top[0].toLongLong();
        for (const QVariantList& row : m_db->select("select ID, QUANTITY from GetStructure_AsFull_TG(" +
                                                    QByteArray::number(t) + ", 'T')"))
            expected[row[0].toLongLong()][t] = row[1].toLongLong();
    }
    QVERIFY(expected.size() >= 8);
    for (const QVariantList& m : mechanisms) {
        const qint64 id = m[0].toLongLong();
        QHash<qint64, qint64> totals;
        for (const QVariantList& row :
             m_db->select("select ID, QUANTITY from GetUsage_AsTotals(" + QByteArray::number(id) + ")"))
            totals[row[0].toLongLong()] = row[1].toLongLong();
        QCOMPARE(totals, expected.value(id));

        // A row whose mechanism nothing contains ends a path.
        QHash<qint64, qint64> pathSums;
        for (const QVariantList& row : m_db->select("select ID, QUANTITY from GetUsage_AsTree(" +
                                                    QByteArray::number(id) + ", 1, 'T')")) {
            const qint64 user = row[0].toLongLong();
            for (const QVariantList& top : tops)
                if (top[0].toLongLong() == user)
                    pathSums[user] += row[1].toLongLong();
        }
        QCOMPARE(pathSums, expected.value(id));
    }
}

void TestUsage::cyclesAndOverflow_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message"); // a part of the error's message
    for (const char* id : {"61", "63"}) {
        QTest::addRow("tree above %s, absolute", id)
            << u"GetUsage_AsTree(%1, 1, 'T')"_s.arg(QLatin1String(id)) << cycleMessage;
        QTest::addRow("tree above %s, relative", id)
            << u"GetUsage_AsTree(%1, 1, 'F')"_s.arg(QLatin1String(id)) << cycleMessage;
        QTest::addRow("totals above %s", id)
            << u"GetUsage_AsTotals(%1)"_s.arg(QLatin1String(id)) << cycleMessage;
    }
    // The catalogue's own message, naming the mechanisms, instead of the engine's overflow.
    QTest::newRow("quantity out of range in the tree")
        << u"GetUsage_AsTree(71, 1, 'T')"_s
        << u"Количество механизма 71 «Деталь мелкая» в составе механизма 74 «Прибор большой» больше "
           u"9223372036854775807"_s;
    QTest::newRow("total out of range")
        << u"GetUsage_AsTotals(71)"_s
        << u"Количество механизма 71 «Деталь мелкая» в составе механизма 73 «Прибор составной» больше "
           u"9223372036854775807"_s;
    QTest::newRow("relative quantities in range") << u"GetUsage_AsTree(71, 1, 'F')"_s << QString();
    // 7001 has 2,001 mechanisms above it.
    QTest::newRow("tree too deep") << u"GetUsage_AsTree(7001, 1, 'T')"_s << cycleMessage;
    QTest::newRow("totals too deep") << u"GetUsage_AsTotals(7001)"_s << cycleMessage;
}

void TestUsage::cyclesAndOverflow()
{
    QFETCH(QString, call);
    QFETCH(QString, message);
    const QString failure = failureOf(*m_odd, call);
    if (message.isEmpty()) {
        QCOMPARE(failure, QString());
        return;
    }
    QVERIFY2(failure.contains(message), qPrintable(failure));
    // One message, not one line per nested call.
    QCOMPARE(failure.count(cycleMessage), message == cycleMessage ? 1 : 0);
}

void TestUsage::cycleNamed_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("rows"); // STEP_NO|ID
    QTest::newRow("two that contain each other")
        << u"GetStructure_Cycle(61)"_s << QStringList{u"1|61"_s, u"2|62"_s};
    QTest::newRow("from the other one")
        << u"GetStructure_Cycle(62, 0)"_s << QStringList{u"1|62"_s, u"2|61"_s};
    QTest::newRow("itself") << u"GetStructure_Cycle(64)"_s << QStringList{u"1|64"_s};
    QTest::newRow("itself, as its user") << u"GetStructure_Cycle(64, 1)"_s << QStringList{u"1|64"_s};
    QTest::newRow("below, by two paths")
        << u"GetStructure_Cycle(80)"_s << QStringList{u"1|83"_s, u"2|84"_s, u"3|85"_s};
    QTest::newRow("above a part") << u"GetStructure_Cycle(63, 1)"_s << QStringList{u"1|62"_s, u"2|61"_s};
    QTest::newRow("above, from inside it")
        << u"GetStructure_Cycle(84, 1)"_s << QStringList{u"1|84"_s, u"2|83"_s, u"3|85"_s};
    QTest::newRow("a part below nothing") << u"GetStructure_Cycle(63)"_s << QStringList{};
    QTest::newRow("beside the cycle") << u"GetStructure_Cycle(86)"_s << QStringList{};
    QTest::newRow("large quantities, no cycle") << u"GetStructure_Cycle(72)"_s << QStringList{};
    // Only too deep: every link is walked, none twice.
    QTest::newRow("2,001 links") << u"GetStructure_Cycle(5000)"_s << QStringList{};
    QTest::newRow("2,001 links up") << u"GetStructure_Cycle(7001, 1)"_s << QStringList{};
    QTest::newRow("null") << u"GetStructure_Cycle(null)"_s << QStringList{};
}

// The cycle that a breakdown (or a where-used) runs into, as the catalogue names it.
void TestUsage::cycleNamed()
{
    QFETCH(QString, call);
    QFETCH(QStringList, rows);
    QCOMPARE(procedureRows(*m_odd, call, {0, 1}), rows);
}

void TestUsage::deepChains_data()
{
    QTest::addColumn<int>("mechanism");
    QTest::addColumn<bool>("absolute");
    // 6001 has 1,001 mechanisms above it: the tree goes on past the first
    // recursive query; 7000 has 2,000, as deep as a breakdown may be.
    for (int mechanism : {5001, 6001, 7000}) {
        QTest::addRow("%d, absolute", mechanism) << mechanism << true;
        QTest::addRow("%d, relative", mechanism) << mechanism << false;
    }
}

// The chain read upwards: one row per level, each the user of the one before,
// with the quantities carried across the levels where the procedure calls itself.
void TestUsage::deepChains()
{
    QFETCH(int, mechanism);
    QFETCH(bool, absolute);
    const auto link = [](int whole) { return whole == 5001 ? 3 : whole == 5500 ? 2 : 1; };
    QStringList expected;
    qint64 quantity = 1;
    for (int user = mechanism - 1; user >= 5000; --user) {
        quantity = absolute ? quantity * link(user) : link(user);
        expected.append(u"%1|%2|%3"_s.arg(user).arg(quantity).arg(user + 1));
    }
    const QString mode = absolute ? u"T"_s : u"F"_s;
    QCOMPARE(procedureRows(*m_odd, u"GetUsage_AsTree(%1, 1, '%2')"_s.arg(mechanism).arg(mode), {0, 3, 4}),
             expected);
    QCOMPARE(procedureRows(*m_odd, u"GetUsage_AsTotals(%1)"_s.arg(mechanism), {0, 3}),
             QStringList{u"5000|%1"_s.arg(mechanism > 5501 ? 6 : 1)});
}

// ---------------------------------------------------------------- compare

void TestUsage::compareRows_data()
{
    QTest::addColumn<QList<TData>>("first");
    QTest::addColumn<QList<TData>>("second");
    QTest::addColumn<QStringList>("rows"); // ID|first|second|difference|change
    const QList<TData> some = {record(5, u"Деталь"_s, u"Винт"_s, 2), record(3, u"Узел"_s, u"Плата"_s, 1),
                               record(9, u"Материал"_s, u"Сталь"_s, 7)};
    QTest::newRow("with itself") << some << some << QStringList{u"3|1|1|0|"_s, u"5|2|2|0|"_s, u"9|7|7|0|"_s};
    QTest::newRow("both empty") << QList<TData>{} << QList<TData>{} << QStringList{};
    QTest::newRow("from nothing") << QList<TData>{} << some
                                  << QStringList{u"3||1|1|добавлен"_s, u"5||2|2|добавлен"_s,
                                                 u"9||7|7|добавлен"_s};
    QTest::newRow("to nothing") << some << QList<TData>{}
                                << QStringList{u"3|1||-1|удалён"_s, u"5|2||-2|удалён"_s, u"9|7||-7|удалён"_s};
    QTest::newRow("one of each") << some
                                 << QList<TData>{record(9, u"Материал"_s, u"Сталь"_s, 4),
                                                 record(3, u"Узел"_s, u"Плата"_s, 1),
                                                 record(6, u"Деталь"_s, u"Гайка"_s, 3)}
                                 << QStringList{u"3|1|1|0|"_s, u"5|2||-2|удалён"_s, u"6||3|3|добавлен"_s,
                                                u"9|7|4|-3|изменено количество"_s};
    // The largest quantities: the difference does not wrap.
    QTest::newRow("extreme quantities")
        << QList<TData>{record(1, u"Деталь"_s, u"А"_s, 2147483647)}
        << QList<TData>{record(1, u"Деталь"_s, u"А"_s, 1),
                        record(-2147483647 - 1, u"Деталь"_s, u"Б"_s, 2147483647)}
        << QStringList{u"1|2147483647|1|-2147483646|изменено количество"_s,
                       u"-2147483648||2147483647|2147483647|добавлен"_s};
}

void TestUsage::compareRows()
{
    QFETCH(QList<TData>, first);
    QFETCH(QList<TData>, second);
    QFETCH(QStringList, rows);
    QStringList actual;
    for (const CompareRow& r : compareCompositions(first, second))
        actual.append(u"%1|%2|%3|%4|%5"_s.arg(r.id)
                          .arg(r.first ? QString::number(*r.first) : QString())
                          .arg(r.second ? QString::number(*r.second) : QString())
                          .arg(r.difference())
                          .arg(changeText(r.change)));
    QCOMPARE(actual, rows);
}

void TestUsage::compareOnTheServer_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("tillMaterials");
    QTest::addColumn<QStringList>("rows"); // as the table shows them
    QTest::addColumn<QString>("summary");
    // Classes in the list's order, then names: the screw's quantity changed
    // (26 to 27), the nut added, the case removed, and the steel of both.
    const QStringList device1With3 = {
        u"10|Модуль|Модуль М|2|2|0|"_s,      u"20|Узел|Узел У1|6|6|0|"_s,
        u"21|Узел|Узел У2|2|2|0|"_s,         u"30|Деталь|Винт|26|27|+1|изменено количество"_s,
        u"33|Деталь|Гайка||1|+1|добавлен"_s, u"32|Деталь|Корпус|1||-1|удалён"_s,
        u"31|Деталь|Плата|2|2|0|"_s,         u"40|Материал|Сталь|29|27|-2|изменено количество"_s,
    };
    QTest::newRow("a copy with changes")
        << 1 << 3 << true << device1With3 << u"Добавлено: 1, удалено: 1, изменено: 2, без изменений: 4"_s;
    QTest::newRow("down to parts") << 1 << 3 << false << device1With3.mid(0, 7)
                                   << u"Добавлено: 1, удалено: 1, изменено: 1, без изменений: 4"_s;
    QStringList itself;
    for (const QString& row : device1With3) {
        QStringList v = row.split(u'|');
        if (v[3].isEmpty())
            continue; // the nut is not in device 1
        v[4] = v[3];
        v[5] = u"0"_s;
        v[6].clear();
        itself.append(v.join(u'|'));
    }
    QTest::newRow("with itself") << 1 << 1 << true << itself
                                 << u"Добавлено: 0, удалено: 0, изменено: 0, без изменений: 7"_s;
    QTest::newRow("with a part") << 50 << 50 << true << QStringList{}
                                 << u"Добавлено: 0, удалено: 0, изменено: 0, без изменений: 0"_s;
}

void TestUsage::compareOnTheServer()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, tillMaterials);
    QFETCH(QStringList, rows);
    QFETCH(QString, summary);
    DatabaseSession session(*m_db);
    const QList<CompareRow> compared =
        compareCompositions(readFullComposition(session.connection, first, tillMaterials),
                            readFullComposition(session.connection, second, tillMaterials));
    CompareModel model;
    model.setRows(compared);
    QCOMPARE(tableRows(model), rows);
    QCOMPARE(summaryText(summarize(compared)), summary);
}

void TestUsage::compareModel()
{
    DatabaseSession session(*m_db);
    CompareModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(compareCompositions(readFullComposition(session.connection, 1, true),
                                      readFullComposition(session.connection, 3, true)));
    QCOMPARE(model.rowCount(), 8);

    // Only the differences, in the same order; the rows that are not equal are coloured.
    model.setOnlyDifferences(true);
    QStringList ids;
    for (int r = 0; r < model.rowCount(); ++r) {
        ids.append(model.data(model.index(r, CompareModel::IdColumn)).toString());
        QCOMPARE(model.data(model.index(r, CompareModel::NameColumn), Qt::BackgroundRole).value<QColor>(),
                 CompareModel::changeColour(model.shownRow(r).change));
    }
    QCOMPARE(ids, (QStringList{u"30"_s, u"33"_s, u"32"_s, u"40"_s}));
    QVERIFY(CompareModel::changeColour(Change::Added) != CompareModel::changeColour(Change::Removed));
    QVERIFY(CompareModel::changeColour(Change::Changed).isValid());
    QVERIFY(!CompareModel::changeColour(Change::Equal).isValid());
    QCOMPARE(summarize(model.allRows()).equal, 4);
    model.setOnlyDifferences(false);
    QCOMPARE(model.rowCount(), 8);
    QVERIFY(!model.data(model.index(0, CompareModel::IdColumn), Qt::BackgroundRole).isValid());
    QCOMPARE(model.headerData(CompareModel::ChangeColumn, Qt::Horizontal).toString(), u"Изменение"_s);
}

// ---------------------------------------------------------------- windows

void TestUsage::usageWindowFollowsTheList()
{
    Program p(*m_db);
    QCOMPARE(p.logins, QStringList{u"Добро пожаловать в Tarvela, Пользователь!"_s});
    QVERIFY(p.commands);
    QVERIFY(p.app.selectMechanism(30));
    TMainForm& f = p.app.form();
    QTest::keyClick(f.mechanismList->MechanismDBG, Qt::Key_U, Qt::ControlModifier);
    TUsageForm& w = *p.commands->UsageForm;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), u"Применяемость"_s);
    QCOMPARE(w.MechanismL->text(), u"Механизм: 30 - [Деталь] Винт"_s);
    // The captions of the structure tree's default options: name and quantity.
    QCOMPARE(treeLines(*w.UsageTV->model()),
             (QStringList{u"Прибор А (4)"_s, u"Прибор А, вариант 2 (5)"_s, u"Узел У1 (2)"_s, u"  Стенд (2)"_s,
                          u"  Модуль М (6)"_s, u"    Прибор А (12)"_s, u"    Прибор Б (6)"_s,
                          u"    Прибор А, вариант 2 (12)"_s, u"Узел У2 (5)"_s, u"  Модуль М (5)"_s,
                          u"    Прибор А (10)"_s, u"    Прибор Б (5)"_s, u"    Прибор А, вариант 2 (10)"_s}));
    QVERIFY(w.UsageTV->isExpanded(w.UsageTV->model()->index(2, 0)));
    QCOMPARE(tableRows(*w.TotalsSG->model()),
             (QStringList{u"-7|Прибор|Стенд|2"_s, u"1|Прибор|Прибор А|26"_s, u"2|Прибор|Прибор Б|11"_s,
                          u"3|Прибор|Прибор А, вариант 2|27"_s}));
    QCOMPARE(w.SummaryL->text(), u"Прямых применений: 4, механизмов верхнего уровня: 4"_s);
    // A screen reader reads the heading and the summary with the window's title.
    QCOMPARE(readerDescription(w),
             u"Механизм: 30 - [Деталь] Винт. Прямых применений: 4, механизмов верхнего уровня: 4."_s);

    // The caption and quantity options of the structure tree apply here too.
    const int refreshes = w.refreshCount();
    StructureTreePage& tree = *f.structureTree;
    tree.Tree_ShowIDMI->trigger();
    tree.Tree_QuantityRelativeMI->trigger();
    settle();
    QCOMPARE(w.refreshCount(), refreshes + 1); // the two options cost one refresh
    QCOMPARE(treeLines(*w.UsageTV->model()).mid(3, 2),
             (QStringList{u"  -7 - Стенд (1)"_s, u"  10 - Модуль М (3)"_s}));
    tree.Tree_ShowIDMI->trigger();
    tree.Tree_QuantityAbsoluteMI->trigger();
    settle();

    // Another row of the list: the window follows, once per move.
    const int before = w.refreshCount();
    QVERIFY(p.app.selectMechanism(21));
    settle();
    QCOMPARE(w.refreshCount(), before + 1);
    QCOMPARE(w.MechanismL->text(), u"Механизм: 21 - [Узел] Узел У2"_s);
    QCOMPARE(treeLines(*w.UsageTV->model()),
             (QStringList{u"Модуль М (1)"_s, u"  Прибор А (2)"_s, u"  Прибор Б (1)"_s,
                          u"  Прибор А, вариант 2 (2)"_s}));
    // A screen reader is told the new heading and summary, wherever the keyboard is.
    QVERIFY(readerDescription(w).startsWith(u"Механизм: 21 - [Узел] Узел У2. Прямых применений: 1,"_s));
    QCOMPARE(readerNotice(w), readerDescription(w));

    // A mechanism used nowhere: both views empty.
    QVERIFY(p.app.selectMechanism(50));
    settle();
    QCOMPARE(w.UsageTV->model()->rowCount(), 0);
    QCOMPARE(w.TotalsSG->model()->rowCount(), 0);
    QCOMPARE(w.SummaryL->text(), u"Не применяется ни в одном механизме"_s);
    QCOMPARE(readerDescription(w), u"Механизм: 50 - [Деталь] Шайба. Не применяется ни в одном механизме."_s);

    // The class filter leaves the list empty: no mechanism, no rows, no message.
    f.mechanismList->Mech_ShowNothingMI->trigger();
    settle();
    QCOMPARE(w.MechanismL->text(), u"Механизм не выбран"_s);
    QCOMPARE(readerDescription(w), u"Механизм не выбран."_s);
    QCOMPARE(w.UsageTV->model()->rowCount(), 0);
    QVERIFY(!w.shownMechanism());

    // Closed, it no longer follows; Escape closes it.
    f.mechanismList->Mech_ShowAllMI->trigger();
    settle();
    QVERIFY(w.shownMechanism());
    QTest::keyClick(w.UsageTV, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    const int closed = w.refreshCount();
    QVERIFY(p.app.selectMechanism(30));
    settle();
    QCOMPARE(w.refreshCount(), closed);

    // Every control says what it is, and the labels lead to their views.
    for (QWidget* control : w.findChildren<QWidget*>())
        if (control->focusPolicy() != Qt::NoFocus)
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    QCOMPARE(w.UsageL->buddy(), w.UsageTV);
    QCOMPARE(w.TotalsL->buddy(), w.TotalsSG);
    QCOMPARE(p.app.watcher().unexpected(), 0);
}

void TestUsage::usageWindowShowsServerError()
{
    TestDatabase db(TestDatabase::catalogue() << u"tests/usage/fixture.sql"_s);
    db.execute("drop procedure GetUsage_AsTotals");
    Program p(db);
    QVERIFY(p.app.selectMechanism(30));
    ModalWatcher& watcher = p.app.watcher();
    const qsizetype before = watcher.seen().size();
    watcher.then(ModalWatcher::press(QMessageBox::Ok));
    p.commands->UsageMI->trigger();
    // One box for the command, with the server's message; the views stay empty.
    QCOMPARE(watcher.seen().size(), before + 1);
    QVERIFY2(watcher.seen().last().text.contains(u"GETUSAGE_ASTOTALS"_s),
             qPrintable(watcher.seen().last().text));
    TUsageForm& w = *p.commands->UsageForm;
    QVERIFY(w.isVisible());
    QCOMPARE(w.UsageTV->model()->rowCount(), 0);
    QCOMPARE(w.TotalsSG->model()->rowCount(), 0);
    QVERIFY(!w.shownMechanism());
    QCOMPARE(watcher.unexpected(), 0);
}

// The where-used of a mechanism in a cycle: one box that names the cycle
// without the server's lines, and the window in front once it is answered.
void TestUsage::usageWindowOfACycleStaysInFront()
{
    TestDatabase db(TestDatabase::catalogue() << u"tests/usage/fixture.sql"_s);
    db.execute("alter trigger TCOMPOSITION_CYCLE_GUARD inactive");
    // The module 10 and its assembly 21 contain each other: the screw 30 is
    // in both, and nothing of its own composition is in the cycle.
    db.execute("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (21, 10, 1)");
    Program p(db);
    QVERIFY(p.app.selectMechanism(30));
    ModalWatcher& watcher = p.app.watcher();
    const qsizetype before = watcher.seen().size();
    watcher.then(ModalWatcher::press(QMessageBox::Ok));
    QTest::keyClick(p.app.form().mechanismList->MechanismDBG, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(watcher.seen().size(), before + 1);
    const ModalWatcher::Seen& box = watcher.seen().last();
    QVERIFY2(box.text.startsWith(cycleMessage), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(u"Цикл: 10 «Модуль М» → 21 «Узел У2» → 10 «Модуль М»."_s),
             qPrintable(box.text));
    for (const QString& line : {u"At procedure"_s, u"E_STRUCTURE_TOO_DEEP"_s, u"exception"_s})
        QVERIFY2(!box.text.contains(line), qPrintable(box.text));
    QVERIFY2(box.details.contains(u"At procedure"_s), qPrintable(box.details));
    TUsageForm& w = *p.commands->UsageForm;
    QVERIFY(w.isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &w);
    QCOMPARE(watcher.unexpected(), 0);
}

void TestUsage::usageWindowOverAnOverflowingTotal_data()
{
    QTest::addColumn<bool>("relative");
    QTest::addColumn<QStringList>("tree");
    QStringList absolute{u"Стенд У (3)"_s};
    QStringList relative{u"Стенд У (3)"_s};
    for (int unit = 1; unit <= 3; ++unit) {
        absolute << u"Узел А%1 (2000000000)"_s.arg(unit) << u"  Стенд Т (4000000000000000000)"_s;
        relative << u"Узел А%1 (2000000000)"_s.arg(unit) << u"  Стенд Т (2000000000)"_s;
    }
    QTest::newRow("absolute") << false << absolute;
    QTest::newRow("relative") << true << relative;
}

void TestUsage::usageWindowOverAnOverflowingTotal()
{
    // One total beyond the range: the tree and the other total are shown, the
    // overflowing one is marked, and one box tells of it.
    QFETCH(bool, relative);
    QFETCH(QStringList, tree);
    TestDatabase db(TestDatabase::catalogue() << u"tests/usage/overflow.sql"_s);
    Program p(db);
    if (relative)
        p.app.form().structureTree->Tree_QuantityRelativeMI->trigger();
    QVERIFY(p.app.selectMechanism(30));
    ModalWatcher& watcher = p.app.watcher();
    const qsizetype before = watcher.seen().size();
    watcher.then(ModalWatcher::press(QMessageBox::Ok));
    p.commands->UsageMI->trigger();
    QCOMPARE(watcher.seen().size(), before + 1);
    QVERIFY2(watcher.seen().last().text.contains(overflowMessage(1)), qPrintable(watcher.seen().last().text));
    TUsageForm& w = *p.commands->UsageForm;
    QCOMPARE(treeLines(*w.UsageTV->model()), tree);
    QCOMPARE(tableRows(*w.TotalsSG->model()),
             (QStringList{u"1|Прибор|Стенд Т|переполнение"_s, u"2|Прибор|Стенд У|3"_s}));
    QCOMPARE(w.SummaryL->text(), u"Прямых применений: 4, механизмов верхнего уровня: 2"_s);
    QVERIFY(w.shownMechanism());
    QCOMPARE(watcher.unexpected(), 0);
}

// At its smallest width the compare window still shows 30 characters of a
// name, and the number columns keep their widths.
void TestUsage::compareWindowAtItsNarrowest()
{
    Program p(*m_db);
    TCompareForm& c = *p.commands->CompareForm;
    const QList<int> widths = {40, 58, 0, 64, 64, 58, 125};
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    c.resize(c.minimumWidth(), c.height());
    QTRY_COMPARE(c.width(), c.minimumWidth());
    QCoreApplication::processEvents();
    // The room the other columns leave in the table, without scrolling.
    int others = 0;
    for (int column = 0; column < widths.size(); ++column)
        if (column != CompareModel::NameColumn)
            others += c.CompareSG->columnWidth(column);
    const int room = c.CompareSG->viewport()->width() - others;
    QVERIFY2(room >= nameColumnMinimum(c.CompareSG->fontMetrics()),
             qPrintable(u"%1 of %2"_s.arg(room).arg(nameColumnMinimum(c.CompareSG->fontMetrics()))));
    QVERIFY(c.CompareSG->columnWidth(CompareModel::NameColumn) >=
            nameColumnMinimum(c.CompareSG->fontMetrics()));
    QVERIFY(nameColumnMinimum(c.CompareSG->fontMetrics()) >=
            30 * c.CompareSG->fontMetrics().averageCharWidth());
    for (int column = 0; column < widths.size(); ++column)
        if (column != CompareModel::NameColumn)
            QCOMPARE(c.CompareSG->columnWidth(column), widths[column]);
    c.close();
}

void TestUsage::compareWindow()
{
    Program p(*m_db);
    QVERIFY(p.app.selectMechanism(1));
    ModalWatcher& watcher = p.app.watcher();
    const qsizetype before = watcher.seen().size();
    // The picker: a name fragment, Enter takes the match.
    watcher.then([](QWidget* w) {
        auto* picker = qobject_cast<MechanismPicker*>(w);
        if (!picker) {
            w->close();
            return;
        }
        picker->SearchE->setText(u"вариант"_s);
        QTest::keyClick(picker->SearchE, Qt::Key_Return);
    });
    QTest::keyClick(p.app.form().mechanismList->MechanismDBG, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(watcher.seen().size(), before + 1);
    QCOMPARE(watcher.seen().last().title, u"Сравнить с..."_s);
    TCompareForm& c = *p.commands->CompareForm;
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QCOMPARE(c.FirstL->text(), u"1 - [Прибор] Прибор А"_s);
    QCOMPARE(c.SecondL->text(), u"3 - [Прибор] Прибор А, вариант 2"_s);
    QCOMPARE(c.CompareSG->model()->rowCount(), 8);
    QCOMPARE(c.SummaryL->text(), u"Добавлено: 1, удалено: 1, изменено: 2, без изменений: 4"_s);
    QCOMPARE(readerDescription(c),
             u"Первый: 1 - [Прибор] Прибор А. Второй: 3 - [Прибор] Прибор А, вариант 2. "
             u"Добавлено: 1, удалено: 1, изменено: 2, без изменений: 4."_s);

    // Only the differences; then down to parts, which the filter keeps.
    c.OnlyDiffCB->click();
    QCOMPARE(c.CompareSG->model()->rowCount(), 4);
    c.ModeCB->setCurrentIndex(1);
    Q_EMIT c.ModeCB->activated(1);
    QCOMPARE(c.CompareSG->model()->rowCount(), 3);
    QCOMPARE(c.SummaryL->text(), u"Добавлено: 1, удалено: 1, изменено: 1, без изменений: 4"_s);
    QVERIFY(readerDescription(c).endsWith(u"Добавлено: 1, удалено: 1, изменено: 1, без изменений: 4."_s));
    // The mechanisms stay: a screen reader is told the new summary alone.
    QCOMPARE(readerNotice(c), u"Добавлено: 1, удалено: 1, изменено: 1, без изменений: 4."_s);

    // Another second mechanism from the window itself; a cancelled picker changes nothing.
    watcher.then(ModalWatcher::pressEscape());
    c.ChooseB->click();
    QCOMPARE(c.SecondL->text(), u"3 - [Прибор] Прибор А, вариант 2"_s);
    watcher.then([](QWidget* w) {
        auto* picker = qobject_cast<MechanismPicker*>(w);
        if (!picker) {
            w->close();
            return;
        }
        QTest::keyClicks(picker->SearchE, u"1"_s);
        QTest::keyClick(picker->SearchE, Qt::Key_Return);
    });
    c.ChooseB->click();
    QCOMPARE(c.SecondL->text(), u"1 - [Прибор] Прибор А"_s);
    QCOMPARE(c.CompareSG->model()->rowCount(), 0);
    QCOMPARE(c.SummaryL->text(), u"Добавлено: 0, удалено: 0, изменено: 0, без изменений: 6"_s);

    for (QWidget* control : c.findChildren<QWidget*>())
        if (control->focusPolicy() != Qt::NoFocus)
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    QCOMPARE(c.ModeL->buddy(), c.ModeCB);
    QTest::keyClick(c.CompareSG, Qt::Key_Escape);
    QVERIFY(!c.isVisible());
    QCOMPARE(watcher.unexpected(), 0);
}

void TestUsage::commandsNeedCurrentMechanism()
{
    Program p(*m_db);
    UsageCommands& u = *p.commands;
    const qsizetype before = p.app.watcher().seen().size();
    // Together in the grid's popup menu, after its own items and the export
    // commands (later commands come after them), with their keys.
    const QList<QAction*> items = p.app.form().mechanismList->MechPM->actions();
    const qsizetype at = items.indexOf(u.N_UsageMI);
    QVERIFY(at > 0);
    QCOMPARE(items.mid(at, 3), (QList<QAction*>{u.N_UsageMI, u.UsageMI, u.CompareMI}));
    QVERIFY(at > items.indexOf(p.app.form().mechanismList->Mech_RefreshMI));
    QCOMPARE(u.UsageMI->shortcut(), QKeySequence(u"Ctrl+U"_s));
    QCOMPARE(u.CompareMI->shortcut(), QKeySequence(u"Ctrl+K"_s));
    QVERIFY(u.UsageMI->isEnabled());
    // An empty list: nothing to ask about.
    p.app.form().mechanismList->Mech_ShowNothingMI->trigger();
    QVERIFY(!u.UsageMI->isEnabled());
    QVERIFY(!u.CompareMI->isEnabled());
    QTest::keyClick(p.app.form().mechanismList->MechanismDBG, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(p.app.form().mechanismList->MechanismDBG, Qt::Key_U, Qt::ControlModifier);
    QVERIFY(!u.UsageForm->isVisible());
    QVERIFY(!u.CompareForm->isVisible());
    QCOMPARE(p.app.watcher().seen().size(), before);
}

// A row the administrator has started is not in the catalogue yet, whatever
// identifier it has: the window and the commands see no mechanism, as the
// structure tree does.
void TestUsage::newRowIsNoMechanism()
{
    Program p(*m_db, 0);
    UsageCommands& u = *p.commands;
    QVERIFY(p.app.selectMechanism(30));
    DBGrid* grid = p.app.form().mechanismList->MechanismDBG;
    QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
    TUsageForm& w = *u.UsageForm;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.MechanismL->text(), u"Механизм: 30 - [Деталь] Винт"_s);

    grid->activateWindow();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    settle();
    QCOMPARE(p.app.dm().MechanismT->state(), DatasetState::Insert);
    QVERIFY(!p.app.dm().MechanismTID->isNull()); // the next free ID, proposed
    QCOMPARE(w.MechanismL->text(), u"Механизм не выбран"_s);
    QCOMPARE(readerDescription(w), u"Механизм не выбран."_s);
    QCOMPARE(w.UsageTV->model()->rowCount(), 0);
    QVERIFY(!w.shownMechanism());
    QVERIFY(!u.UsageMI->isEnabled());
    QVERIFY(!u.CompareMI->isEnabled());

    // The row dropped, the row before it is the mechanism again.
    QTest::keyClick(grid, Qt::Key_Escape);
    settle();
    QCOMPARE(p.app.dm().MechanismT->state(), DatasetState::Browse);
    QCOMPARE(w.shownMechanism().value_or(TData{}).ID, p.app.dm().MechanismTID->asInteger());
    QVERIFY(u.UsageMI->isEnabled());
    QCOMPARE(p.app.watcher().unexpected(), 0);
}

TARVELA_DB_TEST_MAIN(TestUsage)
#include "test_usage.moc"
