// Names that a spreadsheet would turn into something else, through the CSV
// and XLSX of every view of the program: read back, each cell is the name as
// it is stored, numbers stay numbers, and in the CSV the names that a
// spreadsheet takes for formulas carry the apostrophe. LibreOffice Calc, as a
// user's spreadsheet, opens the files and finds no formula in them.
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreePage.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "export/ExportCommands.h"
#include "export/TextFormats.h"
#include "support/AppHarness.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "usage/CompareUnit.h"
#include "usage/UsageCommands.h"
#include "usage/UsageUnit.h"

#include "ReadBack.h"

#include <QAction>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// The names of names.sql, in the order of their identifiers (101 and 201 the first).
const QStringList names{u"0100"_s,
                        u"007"_s,
                        u"+5"_s,
                        u"-5"_s,
                        u"12,5"_s,
                        u"01.02.2003"_s,
                        u"=1+1"_s,
                        u"@SUM(A1)"_s,
                        u";"_s,
                        u"\""_s,
                        u"Шайба\r\nпружинная"_s,
                        u"строка\nвторая"_s,
                        u"упр\x01символ"_s,
                        QString(80, u'Я'),
                        u"=HYPERLINK(\"http://example.com/\";\"ссылка\")"_s,
                        u"=cmd|' /C calc'!A0"_s,
                        u"000000000000000042"_s,
                        u"'=1+1"_s,
                        u"'Винт"_s};

// The name of one of the fixture's named mechanisms; empty for the others.
QString nameOf(qint64 id)
{
    const qint64 n = id % 100;
    return (id / 100 == 1 || id / 100 == 2) && n >= 1 && n <= names.size() ? names[n - 1] : QString();
}

bool looksLikeFormula(const QString& name)
{
    const QString bare = QString(name).remove(QRegularExpression(u"^'+"_s));
    return !bare.isEmpty() && QStringView(u"=+-@\t\r").contains(bare[0]);
}

ExportCommands& commandsOf(QAbstractItemView* view)
{
    auto* commands = view->findChild<ExportCommands*>();
    if (!commands)
        qFatal("no export commands on the view");
    return *commands;
}

} // namespace

class TestExportNames : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<AppHarness> m_app;
    QTemporaryDir m_dir;

    TMainForm& form() { return m_app->form(); }
    UsageCommands& usage() { return *form().findChild<UsageCommands*>(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Sets up a view of the program for a mechanism (the compare: of two) and returns it.
    QAbstractItemView* showView(const QString& view, qint32 id, qint32 second)
    {
        if (view == u"list")
            return form().mechanismList->MechanismDBG;
        if (view == u"compare") {
            TCompareForm& compare = *usage().CompareForm;
            compare.setMechanisms({.ID = id, .Quantity = 1, .Class = u"Прибор"_s, .Name = u"Стенд"_s},
                                  {.ID = second, .Quantity = 1, .Class = u"Прибор"_s, .Name = u"Стенд"_s});
            compare.RefreshCompare();
            return compare.CompareSG;
        }
        if (!m_app->selectMechanism(id))
            return nullptr;
        if (view == u"table")
            return form().structureTable->StructureDBG;
        invoke(form().structureTree->Tree_ShowIDMI);
        if (view == u"tree")
            return form().structureTree->StructureTV;
        invoke(usage().UsageMI);
        TUsageForm& w = *usage().UsageForm;
        return view == u"where-used tree" ? static_cast<QAbstractItemView*>(w.UsageTV) : w.TotalsSG;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<TestDatabase>(TestDatabase::catalogue() << u"tests/export/names.sql"_s);
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(m_db->mechanismName(int(201 + i)), names[i]); // the fixture stores them as they are
    }

    void init()
    {
        ProgressWindow::setShowDelay(std::numeric_limits<int>::max());
        m_app = std::make_unique<AppHarness>(*m_db);
        m_app->show();
        m_app->login(0, u"admin"_s);
    }

    void cleanup()
    {
        QCOMPARE(m_app->watcher().unexpected(), 0);
        m_app.reset();
    }

    void everyViewKeepsTheNames_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("second"); // of the compare
        QTest::addColumn<int>("shown");  // how many named rows the view has
        const int all = int(names.size());
        QTest::newRow("mechanism list") << u"list"_s << 0 << 0 << 2 * all;
        QTest::newRow("structure table") << u"table"_s << 1 << 0 << all;
        QTest::newRow("structure tree") << u"tree"_s << 1 << 0 << all;
        QTest::newRow("where-used tree") << u"where-used tree"_s << 500 << 0 << all;
        QTest::newRow("where-used totals") << u"where-used totals"_s << 500 << 0 << all;
        QTest::newRow("compare") << u"compare"_s << 1 << 2 << all;
        // Only names that look like whole numbers in the view.
        QTest::newRow("structure table, numbers only") << u"table"_s << 3 << 0 << 4;
        QTest::newRow("where-used totals, numbers only") << u"where-used totals"_s << 501 << 0 << 4;
        QTest::newRow("compare, numbers only") << u"compare"_s << 3 << 4 << 4;
    }
    void everyViewKeepsTheNames()
    {
        QFETCH(QString, view);
        QFETCH(int, id);
        QFETCH(int, second);
        QFETCH(int, shown);
        QAbstractItemView* widget = showView(view, id, second);
        QVERIFY(widget);
        const QString csv = path(view + u".csv"_s);
        const QString xlsx = path(view + u".xlsx"_s);
        commandsOf(widget).exportTo(csv, ExportFormat::Csv);
        commandsOf(widget).exportTo(xlsx, ExportFormat::Xlsx);

        // CSV: the apostrophe in front of what looks like a formula, nothing else changed.
        const QList<QStringList> records = readback::csvRecords(csv);
        QVERIFY(records.size() > 2);
        const QStringList titles = records[1];
        const qsizetype idColumn = titles.indexOf(u"ID"_s);
        const qsizetype name = titles.indexOf(u"Название"_s);
        QVERIFY2(idColumn >= 0 && name >= 0, qPrintable(titles.join(u'|')));
        int named = 0;
        for (const QStringList& record : records.mid(2)) {
            const QString expected = nameOf(record.value(idColumn).toLongLong());
            if (expected.isEmpty())
                continue;
            ++named;
            const QString cell = record.value(name);
            QCOMPARE(cell, looksLikeFormula(expected) ? u'\'' + expected : expected);
            QCOMPARE(csvFormulaUnguarded(cell), expected);
        }
        QCOMPARE(named, shown);

        // XLSX: the names as text, identifiers and quantities as numbers.
        const QJsonObject x = readback::xlsxContent(xlsx);
        const QJsonArray rows = x[u"rows"_s].toArray();
        const QJsonArray types = x[u"types"_s].toArray();
        QCOMPARE(rows.size(), records.size() - 1);
        QCOMPARE(rows[0].toArray(), QJsonArray::fromStringList(titles));
        named = 0;
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const QJsonArray cells = rows[r].toArray();
            QCOMPARE(types[r].toArray()[idColumn].toString(), u"int"_s);
            const QString expected = nameOf(cells[idColumn].toInteger());
            if (expected.isEmpty())
                continue;
            ++named;
            QCOMPARE(types[r].toArray()[name].toString(), u"str"_s);
            QCOMPARE(cells[name].toString(), expected);
            for (const QString& number : {u"Кол-во"_s, u"В первом"_s, u"Разница"_s, u"Уровень"_s})
                if (const qsizetype c = titles.indexOf(number); c >= 0)
                    QCOMPARE(types[r].toArray()[c].toString(), u"int"_s);
        }
        QCOMPARE(named, shown);
    }

    void titleWithAControlCharacter()
    {
        // The composition of the part named with a control character, to XLSX.
        QVERIFY(m_app->selectMechanism(213));
        const QString file = path(u"control.xlsx"_s);
        commandsOf(form().structureTable->StructureDBG).exportTo(file, ExportFormat::Xlsx);
        const QString title = readback::xlsxContent(file)[u"title"_s].toString();
        QVERIFY2(title.startsWith(u"Состав механизма 213 «упр_x0001_символ» — "_s), qPrintable(title));
    }

    void calcOpensNoFormula()
    {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed: scripts/deps installs it");
        const QString csv = path(u"calc.csv"_s);
        const QString xlsx = path(u"calc.xlsx"_s);
        commandsOf(form().mechanismList->MechanismDBG).exportTo(csv, ExportFormat::Csv);
        commandsOf(form().mechanismList->MechanismDBG).exportTo(xlsx, ExportFormat::Xlsx);
        // A CSV of our own with a formula as it stands: Calc must make a formula of
        // it, else the check below could not see one.
        const QString bare = path(u"bare.csv"_s);
        {
            QFile f(bare);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("\xEF\xBB\xBFID;\xD0\x98\r\n1;=1+1\r\n");
        }

        // Calc as a user's spreadsheet: the CSV with ";" and UTF-8, as its import
        // dialog takes them in a Russian locale, every other option its default.
        const QString profile = u"file://"_s + path(u"calc-profile"_s);
        const QString out = path(u"calc-out"_s);
        const auto convert = [&](const QString& file, const QStringList& filter) {
            // Calc tells of each file it converts: nothing on its output is a failure.
            return !readback::run(soffice,
                                  QStringList{u"-env:UserInstallation="_s + profile, u"--headless"_s} +
                                      filter +
                                      QStringList{u"--convert-to"_s, u"xlsx"_s, u"--outdir"_s, out, file})
                        .isEmpty();
        };
        const QStringList csvFilter{u"--infilter=CSV:59,34,76,1"_s};
        QVERIFY(convert(csv, csvFilter));
        QVERIFY(convert(bare, csvFilter));
        QVERIFY(QFile::copy(xlsx, path(u"calc-xlsx.xlsx"_s)));
        QVERIFY(convert(path(u"calc-xlsx.xlsx"_s), {}));

        static const QString script = QStringLiteral(
            "import json, sys, openpyxl\n"
            "from openpyxl.utils.escape import unescape\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
            "print(json.dumps([[[unescape(c.value) if c.data_type == 's' else str(c.value), c.data_type]"
            " for c in r] for r in ws.iter_rows()]))\n");
        const auto cells = [&](const QString& name) {
            return QJsonDocument::fromJson(
                       readback::run(u"/usr/bin/python3"_s, {u"-c"_s, script, out + u'/' + name}))
                .array();
        };
        const QJsonArray control = cells(u"bare.xlsx"_s);
        QCOMPARE(control.last().toArray()[1].toArray()[1].toString(), u"f"_s);

        for (const QString& name : {u"calc.xlsx"_s, u"calc-xlsx.xlsx"_s}) {
            const QJsonArray rows = cells(name);
            QVERIFY2(rows.size() > names.size(), qPrintable(name));
            int named = 0;
            for (const QJsonValue& row : rows) {
                const QJsonArray r = row.toArray();
                for (const QJsonValue& cell : r)
                    QVERIFY2(cell.toArray()[1].toString() != u"f"_s,
                             qPrintable(name + u": "_s + cell.toArray()[0].toString()));
                const QString expected = nameOf(r[0].toArray()[0].toString().toLongLong());
                if (expected.isEmpty() || r[0].toArray()[1].toString() != u"n"_s)
                    continue;
                ++named;
                // From the workbook every name comes back as the text it is; from
                // the CSV a formula-like name as text with its apostrophe (Calc
                // reads the others as it likes: "0100" becomes a number).
                const QString kind = r[2].toArray()[1].toString();
                const QString text = r[2].toArray()[0].toString();
                if (name == u"calc-xlsx.xlsx"_s) {
                    QCOMPARE(kind, u"s"_s);
                    QCOMPARE(text, QString(expected).replace(u"\r\n"_s, u"\n"_s)); // Calc's line breaks
                } else if (looksLikeFormula(expected)) {
                    QCOMPARE(kind, u"s"_s);
                    QCOMPARE(text, csvFormulaGuarded(expected));
                }
            }
            QCOMPARE(named, 2 * names.size());
        }
    }
};

TARVELA_DB_TEST_MAIN(TestExportNames)
#include "test_exportnames.moc"
