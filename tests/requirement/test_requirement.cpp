// The requirement of a production plan: the sums and shares worked out by hand
// on fixture.sql's catalogue in both modes, a plan of one mechanism against
// its end composition on the demo catalogue, the 64-bit limit, where a line
// comes from, and the window in the whole program.
#include "app/MainUnit.h"
#include "browser/MechanismList.h"
#include "core/Error.h"
#include "data/DataUnit.h"
#include "export/ExportCommands.h"
#include "export/ViewRows.h"
#include "requirement/PlanFile.h"
#include "requirement/Requirement.h"
#include "requirement/RequirementCommands.h"
#include "requirement/RequirementModels.h"
#include "requirement/RequirementReading.h"
#include "requirement/RequirementUnit.h"
#include "support/AppHarness.h"
#include "support/DatabaseSession.h"
#include "support/ModelTesters.h"
#include "support/ModelText.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "usage/UsageReading.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// The plan whose requirement the fixture's comment speaks of.
const QList<PlanLine> fixturePlan = {{1, u"Прибор"_s, u"Осциллограф"_s, 5},
                                     {2, u"Прибор"_s, u"Генератор"_s, 3},
                                     {30, u"Деталь"_s, u"Винт"_s, 12},
                                     {41, u"Материал"_s, u"Клей"_s, 7}};

QStringList headers(const QAbstractItemModel& m)
{
    QStringList titles;
    for (int c = 0; c < m.columnCount(); ++c)
        titles.append(m.headerData(c, Qt::Horizontal).toString());
    return titles;
}

} // namespace

class TestRequirement : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db =
            std::make_unique<TestDatabase>(TestDatabase::catalogue() << u"tests/requirement/fixture.sql"_s);
    }
    void cleanupTestCase() { m_db.reset(); }

    // By hand, down to parts: the device 1 needs per piece 16 screws (2 x 3 x 2
    // through the module, 4 directly), 6 nuts, 2 boards and a case; the device
    // 2 12 screws (6 through the module, 6 through its own assemblies), 8 nuts
    // (3 + 3 + 2) and a board; the screws and the glue planned alone are their
    // own requirement. Down to materials the screws and the case become steel:
    // 1 needs 12 + 4 + 3 = 19, 2 needs 12, a screw 1.
    void requirementByHand_data()
    {
        QTest::addColumn<bool>("tillMaterials");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("down to parts") << false << QStringList{u"30|Деталь|Винт|128|80|36|12|"_s,
                                                               u"33|Деталь|Гайка|54|30|24||"_s,
                                                               u"32|Деталь|Корпус|5|5|||"_s,
                                                               u"31|Деталь|Плата|13|10|3||"_s,
                                                               u"|Деталь|Итого: Деталь|200|125|63|12|"_s,
                                                               u"41|Материал|Клей|7||||7"_s,
                                                               u"|Материал|Итого: Материал|7||||7"_s};
        QTest::newRow("down to materials")
            << true
            << QStringList{
                   u"33|Деталь|Гайка|54|30|24||"_s,       u"31|Деталь|Плата|13|10|3||"_s,
                   u"|Деталь|Итого: Деталь|67|40|27||"_s, u"41|Материал|Клей|7||||7"_s,
                   u"40|Материал|Сталь|143|95|36|12|"_s,  u"|Материал|Итого: Материал|150|95|36|12|7"_s};
    }
    void requirementByHand()
    {
        QFETCH(bool, tillMaterials);
        QFETCH(QStringList, rows);
        DatabaseSession session(*m_db);
        const QList<RequirementRow> requirement =
            readRequirement(session.connection, fixturePlan, tillMaterials);
        RequirementModel model;
        ModelTesters tester;
        tester.add(model);
        model.setRequirement(requirement, fixturePlan);
        QCOMPARE(tableRows(model), rows);
        QCOMPARE(headers(model), (QStringList{u"ID"_s, u"Класс"_s, u"Название"_s, u"Всего"_s, u"1 × 5"_s,
                                              u"2 × 3"_s, u"30 × 12"_s, u"41 × 7"_s}));
        for (const RequirementRow& row : requirement) {
            qint64 sum = 0;
            for (qint64 share : row.shares)
                sum += share;
            QCOMPARE(sum, row.total);
        }
    }

    // A plan of one piece of a mechanism needs its end composition, for every
    // mechanism of the demo catalogue in both modes; a mechanism that is not
    // broken down needs itself.
    void oneMechanismIsItsEndComposition()
    {
        TestDatabase demo(TestDatabase::catalogue() << u"db/demo.sql"_s);
        DatabaseSession session(demo);
        const QList<QVariantList> mechanisms =
            demo.select("select ID, CLASS, NAME from TMECHANISM order by ID");
        QVERIFY(mechanisms.size() > 20);
        int brokenDown = 0;
        for (const QVariantList& m : mechanisms) {
            const PlanLine line{qint32(m[0].toInt()), m[1].toString().trimmed(), m[2].toString().trimmed(),
                                1};
            for (bool tillMaterials : {true, false}) {
                QList<Need> end = readEndComposition(session.connection, line.id, tillMaterials);
                QMap<qint32, qint64> expected;
                for (const Need& need : std::as_const(end))
                    expected[need.id] += need.quantity;
                if (expected.isEmpty())
                    expected[line.id] = 1;
                else
                    ++brokenDown;
                QMap<qint32, qint64> got;
                for (const RequirementRow& row : readRequirement(session.connection, {line}, tillMaterials))
                    if (row.kind == RequirementRow::Kind::Constituent)
                        got[row.id] = row.total;
                QVERIFY2(got == expected, qPrintable(u"%1, %2"_s.arg(line.id).arg(tillMaterials)));
            }
        }
        QVERIFY(brokenDown > 10);
    }

    // A quantity beyond 64 bits gives no row: the message names the plan line
    // at which it overflowed, whether in a product or in a sum.
    void overflowNamesTheLine_data()
    {
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        QTest::addColumn<QList<PlanLine>>("plan");
        QTest::addColumn<QString>("named");
        QTest::newRow("product") << QList<PlanLine>{{1, u"Прибор"_s, u"Осциллограф"_s, largest / 8}}
                                 << u"строке 1 плана (1 «Осциллограф»"_s;
        QTest::newRow("sum") << QList<PlanLine>{{2, u"Прибор"_s, u"Генератор"_s, 1},
                                                {30, u"Деталь"_s, u"Винт"_s, largest - 5}}
                             << u"строке 2 плана (30 «Винт»"_s;
    }
    void overflowNamesTheLine()
    {
        QFETCH(QList<PlanLine>, plan);
        QFETCH(QString, named);
        DatabaseSession session(*m_db);
        try {
            readRequirement(session.connection, plan, false);
            QFAIL("no error");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
            QVERIFY(e.message().startsWith(u"Потребность не вычислена"_s));
        }
    }

    // The screws come to the device 1 directly and through the module's
    // assemblies, to the device 2 through the module and through its own
    // assemblies, and as themselves; each line's paths add up to its share.
    void sourcesOfALine()
    {
        DatabaseSession session(*m_db);
        const QList<RequirementRow> requirement = readRequirement(session.connection, fixturePlan, false);
        const RequirementRow& screws = requirement.first();
        QCOMPARE(screws.id, 30);
        const QList<RequirementSource> sources =
            readRequirementSources(session.connection, fixturePlan, screws, false);
        SourceModel model;
        ModelTesters tester;
        tester.add(model);
        model.setSources(sources, fixturePlan);
        QCOMPARE(
            tableRows(model),
            (QStringList{
                u"1 «Осциллограф» × 5|1 «Осциллограф» → 30 «Винт»|20"_s,
                u"1 «Осциллограф» × 5|1 «Осциллограф» → 10 «Модуль питания» → 20 «Узел крепления» → 30 «Винт»|60"_s,
                u"2 «Генератор» × 3|2 «Генератор» → 20 «Узел крепления» → 30 «Винт»|18"_s,
                u"2 «Генератор» × 3|2 «Генератор» → 10 «Модуль питания» → 20 «Узел крепления» → 30 «Винт»|18"_s,
                u"30 «Винт» × 12|30 «Винт»|12"_s}));
        QList<qint64> perLine(fixturePlan.size(), 0);
        for (const RequirementSource& source : sources)
            perLine[source.planLine] += source.quantity;
        QCOMPARE(perLine, screws.shares);

        // Down to materials the steel comes through the screws and the case:
        // a path through a part is one of this mode only.
        const QList<RequirementRow> materials = readRequirement(session.connection, fixturePlan, true);
        const auto steel = std::find_if(materials.begin(), materials.end(),
                                        [](const RequirementRow& row) { return row.id == 40; });
        QVERIFY(steel != materials.end());
        perLine.fill(0);
        for (const RequirementSource& source :
             readRequirementSources(session.connection, fixturePlan, *steel, true))
            perLine[source.planLine] += source.quantity;
        QCOMPARE(perLine, steel->shares);
    }

    // A plan saved through its export opens as it was, from CSV and from
    // XLSX; a plan made in a spreadsheet (its own separator, no title line)
    // opens too; a file with bad lines names every one and opens nothing.
    void planFiles()
    {
        DatabaseSession session(*m_db);
        TRequirementForm form(session.connection, {});
        form.setPlan(fixturePlan);
        QTemporaryDir dir;
        for (const QString& name : {u"plan.csv"_s, u"plan.xlsx"_s}) {
            const QString file = dir.filePath(name);
            form.PlanExport->exportTo(file, name.endsWith(u"csv"_s) ? ExportFormat::Csv : ExportFormat::Xlsx);
            QCOMPARE(readPlanFile(session.connection, file), fixturePlan);
        }

        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(name));
            return f.fileName();
        };
        const QString made = write(u"made.csv"_s, "Количество,ID\r\n7,41\r\n2,30\r\n3,30\r\n");
        QCOMPARE(readPlanFile(session.connection, made),
                 (QList<PlanLine>{{41, u"Материал"_s, u"Клей"_s, 7}, {30, u"Деталь"_s, u"Винт"_s, 5}}));

        const QString bad =
            write(u"bad.csv"_s, "ID;Название;Кол-во\n1;;5\n999;;1\n2;;abc\n30;;0\n;;4\n41;;2\n");
        try {
            readPlanFile(session.connection, bad);
            QFAIL("a plan with bad lines opened");
        } catch (const Error& e) {
            const QString m = e.message();
            QVERIFY2(m.startsWith(u"План не открыт: в файле «bad.csv» строк с ошибками: 4."_s),
                     qPrintable(m));
            const QStringList lines = m.split(u'\n').mid(1);
            QCOMPARE(lines,
                     (QStringList{u"строка 3: в каталоге нет механизма с ID 999"_s,
                                  u"строка 4: количество «abc» не целое число от 1"_s,
                                  u"строка 5: количество «0» не целое число от 1"_s, u"строка 6: нет ID"_s}));
        }
        const QString noHeader = write(u"none.csv"_s, "1;5\n2;3\n");
        QVERIFY_THROWS_EXCEPTION(Error, readPlanFile(session.connection, noHeader));
    }

    // The window in the program, for the read-only account: Ctrl+R opens it,
    // the list's mechanism is planned, the requirement is exported with the
    // plan in its heading, and a change another desktop committed shows after F5.
    void windowFollowsTheCatalogue()
    {
        TestDatabase db(TestDatabase::catalogue() << u"tests/requirement/fixture.sql"_s);
        AppHarness app(db);
        app.show();
        app.login(1, u"user"_s);
        auto* commands = app.form().findChild<RequirementCommands*>();
        QVERIFY(commands);
        QVERIFY(app.form().findChild<MechanismList*>()->MechPM->actions().contains(commands->RequirementMI));
        QCOMPARE(commands->RequirementMI->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        app.form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.form()));
        QTest::keyClick(&app.form(), Qt::Key_R, Qt::ControlModifier);
        TRequirementForm& form = *commands->requirementForm();
        QVERIFY(form.isVisible());
        // The window is made as it first opens: its models are tested from here on.
        const ModelTesters models(form);
        QCOMPARE(models.classes(), (QStringList{u"tarvela::PlanModel"_s, u"tarvela::RequirementModel"_s}));

        QVERIFY(app.selectMechanism(1));
        form.ModeCB->setCurrentIndex(1);
        app.watcher().then(ModalWatcher::acceptDefault()); // the quantity dialog, with 1
        form.AddCurrentBClick();
        form.addLine({1, u"Прибор"_s, u"Осциллограф"_s, 4});
        QCOMPARE(form.plan(), (QList<PlanLine>{{1, u"Прибор"_s, u"Осциллограф"_s, 5}}));
        QCOMPARE(tableRows(*form.Requirement).first(), u"30|Деталь|Винт|80|80"_s);

        QTemporaryDir dir;
        const QString file = dir.filePath(u"requirement.csv"_s);
        form.RequirementExport->exportTo(file, ExportFormat::Csv);
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(csv.readAll());
        QVERIFY2(text.section(u'\n', 0, 0).contains(u"1 «Осциллограф» × 5"_s), qPrintable(text));
        QVERIFY(text.contains(u"30;Деталь;Винт;80;80"_s));
        // The exports write the identifiers and quantities as numbers, the
        // class and the name as text, whatever they look like.
        const auto numeric = [](const QAbstractItemView& view) {
            QList<bool> kinds;
            const std::unique_ptr<RowReader> rows = readView(view, ViewScope::All);
            for (const ExportColumn& column : rows->columns())
                kinds.append(column.numeric);
            return kinds;
        };
        QCOMPARE(numeric(*form.PlanSG), (QList<bool>{true, false, false, true}));
        QCOMPARE(numeric(*form.RequirementSG), (QList<bool>{true, false, false, true, true}));

        db.execute("update TCOMPOSITION set QUANTITY = 6 where MECHANISM_ID = 1 and CONSTITUENT_ID = 30");
        app.form().findChild<MechanismList*>()->Mech_RefreshMI->trigger();
        QTRY_COMPARE(tableRows(*form.Requirement).first(), u"30|Деталь|Винт|90|90"_s);
    }
};

TARVELA_DB_TEST_MAIN(TestRequirement)
#include "test_requirement.moc"
