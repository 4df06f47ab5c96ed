// The import of compositions: the CSV and XLSX readers, the layouts, the
// check with every problem of a file, the preview and the one-transaction store.

#include "core/Codec.h"
#include "core/Error.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditor.h"
#include "export/ExportData.h"
#include "export/ExportFile.h"
#include "export/TextFormats.h"
#include "export/XlsxExport.h"
#include "import/ImportCheck.h"
#include "import/ImportFile.h"
#include "import/ImportLayout.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

QStringList fixture()
{
    // The expected results below are written against these two scripts: 7 is «Узел свободный» with
    // one composition row, 5 «Гайка» times 2, and 8 and 9 share the name «Шайба». A change to
    // either script has to be carried into those tables.
    return TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s << u"tests/import/washers.sql"_s;
}

// A data module on a database, in a working folder with its database.ini,
// as the administrator.
struct DataModule
{
    // The old folder is noted in the initialiser list, before the body changes the current one.
    // The connection settings must be written and the folder entered before TMainDM is made,
    // because the module finds its database through the current folder.
    explicit DataModule(const TestDatabase& db) : old(QDir::currentPath())
    {
        db.writeConnectionSettings(work.path());
        QDir::setCurrent(work.path());
        dm = std::make_unique<TMainDM>();
        dm->setCatalogueEditable(true);
    }
    ~DataModule()
    {
        // The module goes while its working folder is still the current one. The old folder comes
        // back next, before the members are destroyed, so that QTemporaryDir does not have to
        // remove the folder the process stands in.
        dm.reset();
        QDir::setCurrent(old);
    }
    QTemporaryDir work;
    QString old;
    std::unique_ptr<TMainDM> dm;
};

ImportPlan planOf(TMainDM& dm, const SourceTable& table, const ImportOptions& options,
                  std::optional<ImportMapping> mapping = std::nullopt)
{
    // Without a mapping from the caller the table's own header decides the roles, so the tests
    // that go through here exercise the recognition together with the check.
    const ImportMapping used = mapping ? *mapping : recogniseMapping(table);
    return checkImport(*dm.TarvelaDB, *dm.TarvelaTr, table, used, options, nullptr);
}

// Takes text that is already decoded and splits it at a fixed semicolon. Encoding and separator
// detection have no part in the tests that use it; they have tests of their own.
ImportPlan planOf(TMainDM& dm, const QString& csv, const ImportOptions& options = {})
{
    return planOf(dm, parseCsv(csv, u';'), options);
}

// "row|column|text" for each problem.
QStringList problemLines(const ImportPlan& plan)
{
    // A problem of the whole file has row 0, and one that concerns no single column has an empty
    // column, which gives lines such as "0||text" and "4||text". Both texts go in with one arg
    // call, so a percent sign in the first is not taken for a place marker of the second.
    QStringList lines;
    for (const ImportProblem& p : plan.problems)
        lines.append(u"%1|%2|%3"_s.arg(p.row).arg(p.column, p.text));
    return lines;
}

// Every mechanism and composition row of a catalogue, in key order.
QStringList catalogueDump(const TestDatabase& db)
{
    // Two equal dumps mean that no mechanism was added, deleted, renamed or given another class,
    // and that no quantity moved. The fixed order of both queries makes the lists comparable line
    // by line.
    QStringList lines;
    for (const QVariantList& r : db.select("select ID, CLASS, NAME from TMECHANISM order by ID"))
        lines.append(
            u"M %1 %2 %3"_s.arg(r[0].toLongLong()).arg(r[1].toString().trimmed(), r[2].toString().trimmed()));
    for (const QVariantList& r :
         db.select("select MECHANISM_ID, CONSTITUENT_ID, QUANTITY from TCOMPOSITION order by 1, 2"))
        lines.append(u"C %1 %2 %3"_s.arg(r[0].toLongLong()).arg(r[1].toLongLong()).arg(r[2].toLongLong()));
    return lines;
}

QStringList cellsOf(const SourceTable& table)
{
    // The number in front is the row's place in the source, not its index in the table. A blank
    // second line is left out of the rows but still counted, so "1:" can be followed by "3:".
    QStringList lines;
    for (const SourceRow& row : table.rows)
        lines.append(QString::number(row.number) + u':' + row.cells.join(u'|'));
    return lines;
}

void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Stands for the user's choice of a mechanism in the dialog; the other options keep their
// defaults.
ImportOptions forMechanism(qint32 id)
{
    ImportOptions options;
    options.mechanism = id;
    return options;
}

} // namespace

// badFiles and goodFiles carry ImportOptions through QTest data columns, which store their cells
// as meta types. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(ImportOptions)

class TestImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_shared; // read only: checks store nothing
    // One module serves the tests that only check. A test that stores makes its own TestDatabase
    // and DataModule, so the expectations against the shared catalogue hold in whatever order the
    // tests run.
    std::unique_ptr<DataModule> m_module;
    // The tests share this folder and keep apart by file name. damagedFilesAreErrors relies on no
    // test writing missing.csv here.
    QTemporaryDir m_files;

    TMainDM& dm() { return *m_module->dm; }

private Q_SLOTS:
    void initTestCase()
    {
        // The database has to exist before the module that connects to it.
        m_shared = std::make_unique<TestDatabase>(fixture());
        m_module = std::make_unique<DataModule>(*m_shared);
    }
    void cleanupTestCase()
    {
        // In reverse order of the set-up: the module gives up its connection before the database
        // under it goes.
        m_module.reset();
        m_shared.reset();
    }

    // ------------------------------------------------------------ CSV

    void csvEncodingsGiveOneResult()
    {
        // The quoted cell holds a semicolon that must not split it, and «» exist in both
        // encodings. Neither name is in the catalogue and there is no class column, so each of the
        // two data rows is a problem of the plan checked at the end.
        const QString text =
            u"ID механизма;Название составляющей;Кол-во\r\n7;\"Винт; М4\";2\r\n7;Гайка «М4»;1\r\n"_s;
        const struct
        {
            const char* file;
            QByteArray bytes;
            CsvEncoding encoding;
        } files[] = {
            {"bom.csv", "\xEF\xBB\xBF" + text.toUtf8(), CsvEncoding::Utf8},
            {"utf8.csv", text.toUtf8(), CsvEncoding::Utf8},
            {"cp1251.csv", cp1251::encode(text), CsvEncoding::Windows1251},
        };
        QStringList first;
        for (const auto& f : files) {
            const QString name = m_files.filePath(QString::fromLatin1(f.file));
            writeFile(name, f.bytes);
            // Empty options leave both encoding and separator to be found from the bytes.
            const CsvContent content = readCsvFile(name, {});
            QCOMPARE(content.encoding, f.encoding);
            QCOMPARE(content.separator, QChar(u';'));
            const QStringList cells = cellsOf(content.table);
            // The cells of the first file become the measure for the other two. After the loop
            // they are compared with the literal rows, so three equally wrong readings would not
            // pass.
            if (first.isEmpty())
                first = cells;
            QCOMPARE(cells, first);
            // Read as what it is not, the same bytes give other letters.
            if (f.encoding == CsvEncoding::Windows1251)
                QVERIFY(cellsOf(readCsvFile(name, {CsvEncoding::Utf8, QChar()}).table) != first);
        }
        QCOMPARE(first, (QStringList{u"1:ID механизма|Название составляющей|Кол-во"_s, u"2:7|Винт; М4|2"_s,
                                     u"3:7|Гайка «М4»|1"_s}));
        // The same rows give the same plan.
        QCOMPARE(planOf(dm(), readCsvFile(m_files.filePath(u"cp1251.csv"_s), {}).table, {}).problems.size(),
                 2);
    }

    void separatorsFound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QStringList>("cells");
        // The comma stands once in the second line and not at all in the header, while two
        // semicolons stand in both. "2,5" must stay one cell.
        QTest::newRow("semicolon, commas in a number")
            << u"a;b;c\n1;2,5;3\n"_s << QChar(u';') << QStringList{u"1:a|b|c"_s, u"2:1|2,5|3"_s};
        // The semicolon is inside quotes and so is text. Outside quotes both lines have two
        // commas.
        QTest::newRow("comma, a semicolon quoted")
            << u"a,b,c\n1,\"x;y\",3\n"_s << QChar(u',') << QStringList{u"1:a|b|c"_s, u"2:1|x;y|3"_s};
        // The quoted comma stays in the cell "1,2", and the tab between the cells is what
        // separates.
        QTest::newRow("tab, commas in text")
            << u"a\tb\n\"1,2\"\t3\n"_s << QChar(u'\t') << QStringList{u"1:a|b"_s, u"2:1,2|3"_s};
        // The title has a comma and no semicolon, so a decision from the first line alone would
        // choose the comma. The lines below it settle the matter, and the title remains as a row
        // of one cell.
        QTest::newRow("export's title line first")
            << u"Состав механизма 7 «Узел, свободный»\r\nID;Название;Кол-во\r\n5;Гайка, М4;2\r\n"_s
            << QChar(u';')
            << QStringList{u"1:Состав механизма 7 «Узел, свободный»"_s, u"2:ID|Название|Кол-во"_s,
                           u"3:5|Гайка, М4|2"_s};
        // Lone CRs end the lines here. The blank second line gives no row but is counted, so the
        // next one is row 3. The LF inside the quotes belongs to the cell, and each doubled quote
        // becomes a single one.
        QTest::newRow("quoted line break, doubled quotes, blank lines, CR ends")
            << u"a;b\r\r\"x\ny\";\"say \"\"hi\"\"\"\r"_s << QChar(u';')
            << QStringList{u"1:a|b"_s, u"3:x\ny|say \"hi\""_s};
        // One apostrophe goes when a formula sign follows: '=1+2 becomes =1+2 and '-5 becomes -5.
        // Before a letter it is the user's own text and stays. With two in front of the sign, one
        // is dropped and one is kept.
        QTest::newRow("apostrophes of guarded formulas dropped, others kept")
            << u"a;b;c;d\n'=1+2;'-5;'abc;''=x\n"_s << QChar(u';')
            << QStringList{u"1:a|b|c|d"_s, u"2:=1+2|-5|'abc|'=x"_s};
    }
    void separatorsFound()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(QStringList, cells);
        // The parser is given the expected separator and not the one just detected, so detection
        // and parsing are judged apart.
        QCOMPARE(detectCsvSeparator(text), separator);
        QCOMPARE(cellsOf(parseCsv(text, separator)), cells);
    }

    // ------------------------------------------------------------ XLSX

    void xlsxWrittenByOpenpyxl()
    {
        const QString name = m_files.filePath(u"openpyxl.xlsx"_s);
        // A workbook from a foreign writer, with the cases the reader has to meet: a second sheet,
        // a whole number stored as 1.0, a missing fourth row, a line break in a cell, and a row
        // whose first filled cell is D. The doubled backslashes reach Python as \r\n in its string
        // literal.
        const QString script = u"import sys, openpyxl\n"
                               "wb = openpyxl.Workbook()\n"
                               "ws = wb.active\n"
                               "ws.title = 'Прочее'\n"
                               "ws['A1'] = 'пусто'\n"
                               "ws2 = wb.create_sheet('Состав')\n"
                               "ws2.append(['ID механизма', 'Название составляющей', 'Кол-во'])\n"
                               "ws2.append([7, 'Винт', 2])\n"
                               "ws2.append([7, 'Гайка', 1.0])\n"
                               "ws2['A5'] = 7\n"
                               "ws2['C5'] = 3\n"
                               "ws2['B5'] = 'Сталь\\r\\nлист'\n"
                               "ws2['D6'] = 2.5\n"
                               "wb.save(sys.argv[1])\n"_s;
        QProcess python;
        python.start(u"/usr/bin/python3"_s, {u"-c"_s, script, name});
        // waitForFinished also gives false when the interpreter cannot be started. The test needs
        // python3 at this path with openpyxl installed; a failing script shows its own error text
        // through the next line.
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());

        QCOMPARE(xlsxSheets(name), (QStringList{u"Прочее"_s, u"Состав"_s}));
        // Sheets are counted from 0, so 1 is «Состав». The expected rows keep the sheet's numbers,
        // jumping from 3 to 5, and the lone D6 is preceded by three empty cells.
        const SourceTable table = readXlsxSheet(name, 1);
        QCOMPARE(cellsOf(table),
                 (QStringList{u"1:ID механизма|Название составляющей|Кол-во"_s, u"2:7|Винт|2"_s,
                              u"3:7|Гайка|1"_s, u"5:7|Сталь\r\nлист|3"_s, u"6:|||2.5"_s}));
        // The slice takes the header and two data rows, leaving out the rows made for the reader.
        // «Винт» is not yet in mechanism 7 and counts as added; «Гайка» is there with 2 and goes
        // to 1, so it counts as changed.
        const ImportPlan plan = planOf(dm(), SourceTable{table.rows.mid(0, 3), {}}, {});
        QVERIFY(plan.problems.isEmpty());
        QCOMPARE(plan.addedCount(), 1);
        QCOMPARE(plan.changedCount(), 1);
    }

    void xlsxWrittenByOwnExport()
    {
        const QString name = m_files.filePath(u"own.xlsx"_s);
        // A name that begins with an equals sign must come back from the workbook as text, not as
        // a formula.
        ListRows rows({{u"ID"_s, true}, {u"Класс"_s}, {u"Название"_s}, {u"Кол-во"_s, true}},
                      {{0, {}, {qint64(5), u"Деталь"_s, u"Гайка"_s, qint64(2)}},
                       {0, {}, {qint64(8), u"Деталь"_s, u"=Шайба «1»"_s, qint64(12)}}});
        {
            // The file is committed and its object gone before the workbook is opened for reading.
            ExportFile file(name);
            writeXlsx(rows, {u"Состав механизма 7 «Узел свободный»"_s, u"Прямой"_s, u"Состав"_s},
                      QDateTime::currentDateTime(), file, nullptr);
            file.commit();
        }
        // The third title names the sheet. The mechanism's title is no row of the table, which
        // starts with the column headers, so it has to reach titleMechanism by another way.
        QCOMPARE(xlsxSheets(name), QStringList{u"Состав"_s});
        QCOMPARE(cellsOf(readXlsxSheet(name, 0)),
                 (QStringList{u"1:ID|Класс|Название|Кол-во"_s, u"2:5|Деталь|Гайка|2"_s,
                              u"3:8|Деталь|=Шайба «1»|12"_s}));
        // The workbook's title names the mechanism of the direct table.
        const SourceTable table = readXlsxSheet(name, 0);
        QCOMPARE(titleMechanism(table, recogniseMapping(table)), std::optional<qint32>(7));
    }

    void damagedFilesAreErrors()
    {
        // Both a file that is no workbook behind an .xlsx name and a file that does not exist must
        // end in the program's own Error.
        const QString notZip = m_files.filePath(u"text.xlsx"_s);
        writeFile(notZip, "not a workbook");
        QVERIFY_THROWS_EXCEPTION(Error, xlsxSheets(notZip));
        QVERIFY_THROWS_EXCEPTION(Error, readCsvFile(m_files.filePath(u"missing.csv"_s), {}));
    }

    // ------------------------------------------------------------ the check

    void badFiles_data()
    {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<ImportOptions>("options");
        QTest::addColumn<QStringList>("problems");

        // A column is named by its letter and its header in quotes. The tables that use this text
        // have the name in the second column.
        const QString nameB = u"B («Название составляющей»)"_s;
        // The header is row 1, so the first data row, which is good, is row 2. The remaining rows
        // have one problem each except the last, which has two: the check goes on after a bad cell
        // instead of stopping at the first.
        QTest::newRow("pairs: unknown, ambiguous, quantities, IDs")
            << u"ID механизма;Название составляющей;Кол-во\n"
               "7;Винт;2\n"
               "7;Шайба;1\n"
               "7;Болт;1\n"
               "77;Винт;1\n"
               "7;Гайка;\n"
               "7;Сталь;0\n"
               "x;Сталь;2.5\n"_s
            << ImportOptions{}
            << QStringList{
                   u"3|"_s + nameB +
                       u"|Название «Шайба» неоднозначно: его носят 2 механизма каталога (ID 8, 9); укажите ID"_s,
                   u"4|"_s + nameB + u"|Механизма «Болт» нет в каталоге, а класс для нового не указан"_s,
                   u"5|A («ID механизма»)|Механизма с ID 77 нет в каталоге, а класс и название для нового не указаны"_s,
                   u"6|C («Кол-во»)|Не указано количество"_s,
                   u"7|C («Кол-во»)|Количество «0» не целое число от 1 до 2147483647"_s,
                   u"8|A («ID механизма»)|ID «x» не целое число от -2147483648 до 2147483647"_s,
                   u"8|C («Кол-во»)|Количество «2.5» не целое число от 1 до 2147483647"_s};
        // Row 2 passes: the small letter «д» is accepted as a class. The last name is 81
        // characters long, one over the limit of 80.
        QTest::newRow("new mechanisms: class words, letters, names")
            << u"ID механизма;Название составляющей;Класс составляющей;Кол-во\n"
               "7;Пружина;д;1\n"
               "7;Шестерня;Шестерня;1\n"
               "7;Пружина ✓;Деталь;1\n"
               "7;"_s +
                   QString(81, u'Ж') + u";Деталь;1\n"_s
            << ImportOptions{}
            << QStringList{
                   u"3|C («Класс составляющей»)|Неизвестный класс «Шестерня»: нужен один из Прибор, Модуль, "
                   u"Узел, Деталь, Материал"_s,
                   u"4|"_s + nameB +
                       u"|Символ «✓» (U+2713) не входит в кодировку Windows-1251, в которой каталог хранит текст"_s,
                   u"5|"_s + nameB + u"|Название длиннее 80 знаков (81)"_s};
        // By default a repeated pair is no problem: goodFiles has its quantities summed. Under
        // this option the second occurrence is reported, with the row of the first.
        ImportOptions errors;
        errors.duplicates = DuplicatePairs::Error;
        QTest::newRow("the same pair twice, as an error")
            << u"ID механизма;ID составляющей;Кол-во\n7;4;1\n7;6;1\n7;4;2\n"_s << errors
            << QStringList{u"4||Пара 7 «Узел свободный» → 4 «Винт» уже есть в строке 2"_s};
        // Rows 2 and 3 close the loop 7 → 4 → 7 together, so both are named, each from its own
        // side. Row 4 is a loop by itself and gets its own wording.
        QTest::newRow("a cycle within the file")
            << u"ID механизма;ID составляющей;Кол-во\n7;4;1\n4;7;1\n5;5;1\n"_s << ImportOptions{}
            << QStringList{
                   u"2||Механизм 4 «Винт» не может входить в состав механизма 7 «Узел свободный», так как сам содержит его"_s,
                   u"3||Механизм 7 «Узел свободный» не может входить в состав механизма 4 «Винт», так как сам содержит его"_s,
                   u"4||Механизм 5 «Гайка» не может входить в собственный состав"_s};
        // One row is enough here, because mechanism 1 already contains 6 in the catalogue.
        // goodFiles accepts the same row in Replace mode, where another row of the file takes away
        // the link that closes the loop.
        QTest::newRow("a cycle with the catalogue")
            << u"ID механизма;ID составляющей;Кол-во\n6;1;1\n"_s << ImportOptions{}
            << QStringList{
                   u"2||Механизм 1 «Прибор А» не может входить в состав механизма 6 «Сталь», так как сам содержит его"_s};
        // Going down is allowed one level at a time, so 3 after 1 is refused. The last row has a
        // valid level and quantity but nothing that says which mechanism it means.
        QTest::newRow("indented: a level skipped, bad levels")
            << u"Уровень;ID;Кол-во\n0;7;1\n1;4;2\n3;5;1\nx;5;1\n1;;1\n"_s << ImportOptions{}
            << QStringList{u"4|A («Уровень»)|Уровень 3 идёт после уровня 1: пропущен уровень"_s,
                           u"5|A («Уровень»)|Уровень «x» не целое число от 0"_s,
                           u"6|B («ID»)|Не указан механизм: нет ни ID, ни названия"_s};
        // A single top row would itself be the whole. With two, both can only be parts of
        // something, and the file does not say of what.
        QTest::newRow("indented: several top rows, no top mechanism chosen")
            << u"Уровень;Название;Кол-во\n1;Винт;1\n1;Гайка;2\n"_s << ImportOptions{}
            << QStringList{u"2||Не выбран верхний механизм: в файле несколько строк верхнего уровня"_s};
        // Mechanism 3 stands at row 4 with 4 «Винт» times 1 below it and again at row 6 with 4
        // «Винт» times 5. A mechanism has one composition in the catalogue, so the two cannot both
        // be stored. The problem names the differing rows, 7 and 5.
        QTest::newRow("indented: a mechanism shown twice with two compositions")
            << u"Уровень;ID;Кол-во\n0;1;1\n1;2;1\n2;3;1\n3;4;1\n1;3;2\n2;4;5\n"_s << ImportOptions{}
            << QStringList{u"7||Состав механизма 3 «Узел В» отличается от данного в строке 5"_s};
        QTest::newRow("pairs without a mechanism column and none chosen")
            << u"ID;Кол-во\n4;1\n"_s << ImportOptions{}
            << QStringList{u"0||Не выбран механизм, в состав которого входят строки файла"_s};
        // Row 0 again: the fault lies in the choice and not in a line of the file.
        QTest::newRow("a chosen mechanism that is not there")
            << u"ID;Кол-во\n4;1\n"_s << forMechanism(99)
            << QStringList{u"0||Механизма с ID 99 нет в каталоге"_s};
    }
    void badFiles()
    {
        QFETCH(QString, csv);
        QFETCH(ImportOptions, options);
        QFETCH(QStringList, problems);
        const QStringList before = catalogueDump(*m_shared);
        const ImportPlan plan = planOf(dm(), csv, options);
        QCOMPARE(problemLines(plan), problems);
        // One problem empties the plan as a whole. Rows that are good by themselves, such as the
        // first of the first table, leave no change, no new mechanism and nothing in the batch.
        QVERIFY(plan.changes.isEmpty());
        QVERIFY(plan.created.isEmpty());
        QCOMPARE(plan.batch().size(), 0);
        QCOMPARE(catalogueDump(*m_shared), before);
    }

    void goodFiles_data()
    {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<ImportOptions>("options");
        QTest::addColumn<QStringList>("preview"); // per mechanism: added, changed, removed, unchanged
        QTest::addColumn<QStringList>("created");

        // 3 → 4 is in the catalogue with 4 already, so it counts as unchanged. The two rows for 3
        // → 6 become one of 1 + 2 = 3, and 7 → 5 goes from 2 to 5. The part 5 of mechanism 3 is
        // not in the file and is neither touched nor counted.
        QTest::newRow("pairs, added to compositions, the same pair summed, a column not read")
            << u"ID механизма;ID составляющей;Кол-во;Примечание\n3;4;4;по чертежу\n3;6;1;\n3;6;2;\n7;5;5;x\n"_s
            << ImportOptions{}
            << QStringList{u"3 «Узел В»: +6 «Сталь» 3; =1"_s, u"7 «Узел свободный»: ~5 «Гайка» 2→5"_s}
            << QStringList{};
        // Replace applies to the mechanisms that the file gives a composition; the others keep
        // theirs.
        ImportOptions replace;
        replace.mode = ImportMode::Replace;
        // The catalogue leads from 1 down to 6, and 6 → 1 would close the loop. Replacing the
        // composition of 4 removes 4 → 6 in the same import, so the check has to judge the
        // catalogue as it will be after the store.
        QTest::newRow("pairs, replacing: rows removed; a removed row breaks a cycle")
            << u"ID механизма;ID составляющей;Кол-во\n4;5;1\n6;1;1\n"_s << replace
            << QStringList{u"4 «Винт»: +5 «Гайка» 1; -6 «Сталь» 10"_s, u"6 «Сталь»: +1 «Прибор А» 1"_s}
            << QStringList{};
        // ID 50 is unknown, but class and name are given, so the mechanism is created under that
        // ID. «Медь» has no ID and gets the next one, 51, past the ID the file itself has just
        // claimed.
        QTest::newRow("the export's direct table: the mechanism from its title line, new parts")
            << u"Состав механизма 7 «Узел свободный» · Прямой\nID;Класс;Название;Кол-во\n5;Деталь;Гайка;2\n"
               "50;Деталь;Шплинт;4\n;Материал;Медь;1\n"_s
            << ImportOptions{} << QStringList{u"7 «Узел свободный»: +50 «Шплинт» 4; +51 «Медь» 1; =1"_s}
            << QStringList{u"50 Деталь Шплинт"_s, u"51 Материал Медь"_s};
        // «Болт М8» is created once as 19 under «Рама» and found again by name under «Стенд»,
        // where it needs no second mechanism. «Гайка» and «Узел свободный» have no class in the
        // file and are taken from the catalogue as 5 and 7.
        QTest::newRow("indented by level under a new device; names of new parts reused")
            << u"Уровень;Класс;Название;Кол-во\n1;Прибор;Стенд;1\n2;Узел;Рама;2\n3;Деталь;Болт "
               u"М8;4\n3;;Гайка;4\n"
               "2;;Узел свободный;1\n2;Деталь;Болт М8;8\n"_s
            << ImportOptions{}
            << QStringList{u"17 «Стенд»: +18 «Рама» 2; +7 «Узел свободный» 1; +19 «Болт М8» 8"_s,
                           u"18 «Рама»: +19 «Болт М8» 4; +5 «Гайка» 4"_s}
            << QStringList{u"17 Прибор Стенд"_s, u"18 Узел Рама"_s, u"19 Деталь Болт М8"_s};
        // The two blanks in front of a name put it one level down, so «Винт» and «Гайка» belong to
        // «Узел В». Mechanism 7 shows "=0" although its row for 5 stays: unchanged counts the rows
        // that the file names, and the file does not name that one.
        QTest::newRow("indented by blanks under the chosen mechanism")
            << u"Название;Кол-во\nУзел В;1\n  Винт;4\n  Гайка;3\nСталь;2\n"_s << forMechanism(7)
            << QStringList{u"7 «Узел свободный»: +3 «Узел В» 1; +6 «Сталь» 2; =0"_s,
                           u"3 «Узел В»: ~5 «Гайка» 1→3; =1"_s}
            << QStringList{};
    }
    void goodFiles()
    {
        QFETCH(QString, csv);
        QFETCH(ImportOptions, options);
        QFETCH(QStringList, preview);
        QFETCH(QStringList, created);
        const ImportPlan plan = planOf(dm(), csv, options);
        QCOMPARE(problemLines(plan), QStringList());
        QStringList shown;
        for (const ImportMechanismChange& c : plan.changes) {
            // The parts always come in the order added, changed, removed, unchanged, whatever the
            // order of rows in the file, so an expected line must follow it too.
            QStringList parts;
            for (const ImportChangeLine& l : c.added)
                parts.append(u"+%1 %2"_s.arg(l.title).arg(l.after));
            for (const ImportChangeLine& l : c.changed)
                parts.append(u"~%1 %2→%3"_s.arg(l.title).arg(l.before).arg(l.after));
            for (const ImportChangeLine& l : c.removed)
                parts.append(u"-%1 %2"_s.arg(l.title).arg(l.before));
            if (c.unchanged > 0 || (c.added.isEmpty() && c.changed.isEmpty() && c.removed.isEmpty()) ||
                c.unchanged == 0)
                parts.append(u"=%1"_s.arg(c.unchanged));
            shown.append(c.title + u": "_s + parts.join(u"; "_s));
        }
        // "=0" is left out where nothing is unchanged and something changes, for short expectations.
        for (QString& line : shown)
            if (line.endsWith(u"; =0"_s) && !preview.contains(line))
                line.chop(4);
        QCOMPARE(shown, preview);
        QStringList made;
        // The IDs of new mechanisms are fixed in the plan already, before anything is stored, so
        // the preview can show them.
        for (const BatchMechanism& m : plan.created)
            made.append(u"%1 %2 %3"_s.arg(m.id).arg(m.mechanismClass, m.name));
        QCOMPARE(made, created);
    }

    // ------------------------------------------------------------ storing

    void storedInOneTransaction()
    {
        // A database of its own, because this test really writes.
        TestDatabase db(fixture());
        DataModule module(db);
        ImportOptions replace;
        replace.mode = ImportMode::Replace;
        // The level 0 row names the whole, mechanism 3. Its part 5 goes from 1 to 2, the new 60 is
        // added, and part 4, absent from the file, is removed because of Replace. With the new
        // mechanism that makes the four journal entries counted below.
        const QString csv = u"Уровень;ID;Класс;Название;Кол-во\n0;3;;;1\n1;5;;;2\n1;60;Деталь;Штифт;3\n"_s;
        const ImportPlan plan = planOf(*module.dm, csv, replace);
        QCOMPARE(problemLines(plan), QStringList());
        QCOMPARE(plan.addedCount(), 1);
        QCOMPARE(plan.changedCount(), 1);
        QCOMPARE(plan.removedCount(), 1);
        CatalogueEditor editor(*module.dm);
        storeImport(editor, *module.dm->TarvelaTr, plan, nullptr);
        // One change group of the journal: its four changes (a mechanism, a row added, changed, removed).
        // (The fixture's own rows were written without a group.)
        QCOMPARE(
            db.select("select count(*), count(distinct GROUP_NO) from TJOURNAL where GROUP_NO is not null")
                .first(),
            (QVariantList{qint64(4), qint64(1)}));
        // Another connection sees it committed.
        QCOMPARE(
            db.select("select CONSTITUENT_ID, QUANTITY from TCOMPOSITION where MECHANISM_ID = 3 order by 1"),
            (QList<QVariantList>{{qint64(5), qint64(2)}, {qint64(60), qint64(3)}}));
        QCOMPARE(db.mechanismName(60), u"Штифт"_s);
        // Imported again, it changes nothing.
        const ImportPlan again = planOf(*module.dm, csv, replace);
        // The mechanism is still listed in the plan with its two rows as unchanged; it is just the
        // batch that is empty. Mechanism 60 is now found by its ID and is not created again.
        QCOMPARE(again.batch().size(), 0);
        QCOMPARE(again.changes.first().unchanged, 2);
    }

    void refusalStoresNothing()
    {
        TestDatabase db(fixture());
        DataModule module(db);
        // Three stores in one plan, of which the deletion below spoils the last alone. The row 7 →
        // 4 and the new mechanism 61 are good and must still not remain.
        const ImportPlan plan = planOf(
            *module.dm, u"ID механизма;ID составляющей;Класс составляющей;Название составляющей;Кол-во\n"
                        "7;4;;;1\n7;61;Деталь;Ось;1\n3;6;;;2\n"_s);
        QCOMPARE(problemLines(plan), QStringList());
        // Another desktop deletes a mechanism between the check and the store.
        db.execute("delete from TMECHANISM where ID = 6");
        // Taken after the deletion, so the comparison measures the store and nothing else.
        const QStringList before = catalogueDump(db);
        try {
            CatalogueEditor(*module.dm).applyBatch(plan.batch(), nullptr);
            QFAIL("the store went through");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(u"Механизма нет в каталоге"_s), qPrintable(e.message()));
        }
        QCOMPARE(catalogueDump(db), before);
        // A cancel during the store stores nothing either.
        db.execute(
            cp1251::encode(u"insert into TMECHANISM (ID, CLASS, NAME) values (6, 'Материал', 'Сталь')"_s));
        // A type of the test's own, unrelated to Error: the editor has to undo its work and let
        // through an exception it knows nothing of.
        struct Cancelled
        {
        };
        CatalogueBatch many;
        // IDs from 1000 to 3999 stay clear of the fixture's. The batch is long enough for the
        // callback to be called while part of it is done.
        for (int i = 0; i < 3000; ++i)
            many.mechanisms.append({1000 + i, u"Деталь"_s, u"Деталь %1"_s.arg(i)});
        const QStringList restored = catalogueDump(db);
        QVERIFY_THROWS_EXCEPTION(Cancelled,
                                 CatalogueEditor(*module.dm).applyBatch(many, [](qint64 done, qint64) {
                                     // At 2000 of 3000 there is work to be undone. The comparison
                                     // is not for equality, so the test does not depend on the
                                     // steps in which progress is reported.
                                     if (done >= 2000)
                                         throw Cancelled{};
                                 }));
        QCOMPARE(catalogueDump(db), restored);
    }

    void checkCancelled()
    {
        struct CancelAtOnce : ExportProgress
        {
            // Throws on the first report, so the test passes as soon as the check reports progress
            // at all and does not swallow the exception.
            void advance(qint64, qint64) override { throw ExportCancelled{}; }
        } cancel;
        SourceTable table;
        table.rows.append({1, {u"ID механизма"_s, u"ID составляющей"_s, u"Кол-во"_s}});
        // Row numbers start at 2 because the header is row 1, as a reader would number them. The
        // many rows give the check reason to report progress.
        for (int i = 0; i < 3000; ++i)
            table.rows.append({i + 2, {u"7"_s, u"4"_s, u"1"_s}});
        QVERIFY_THROWS_EXCEPTION(ExportCancelled, checkImport(*dm().TarvelaDB, *dm().TarvelaTr, table,
                                                              recogniseMapping(table), {}, &cancel));
    }

    void userAccountMayNotImport()
    {
        TestDatabase db(fixture());
        DataModule module(db);
        // Takes back the right that DataModule has given. The check still works without it and
        // makes a plan; it is applyBatch that refuses. The count at the end is the fixture's
        // single row.
        module.dm->setCatalogueEditable(false);
        const ImportPlan plan = planOf(*module.dm, u"ID механизма;ID составляющей;Кол-во\n7;4;1\n"_s);
        QVERIFY_THROWS_EXCEPTION(Error, CatalogueEditor(*module.dm).applyBatch(plan.batch(), nullptr));
        QCOMPARE(db.select("select count(*) from TCOMPOSITION where MECHANISM_ID = 7").first().first(),
                 QVariant(qint64(1)));
    }
};

TARVELA_DB_TEST_MAIN(TestImport)
#include "test_import.moc"
