// The export formats on rows at hand and on plain Qt models: CSV, XLSX and
// PDF read back by programs of their own, the clipboard text, what the
// readers make of any table or tree view, and what an error or a cancel
// leaves on the disk.
#include "core/Error.h"
#include "export/ExportData.h"
#include "export/PrintLayout.h"
#include "export/TextFormats.h"
#include "export/ViewExport.h"
#include "export/ViewRows.h"
#include "export/XlsxExport.h"
#include "support/FullDisk.h"
#include "support/TestMain.h"

#include "ReadBack.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace tarvela;

// Writes small hand-made tables and trees through the export functions, then checks the files by
// reading them back with the helpers in ReadBack rather than with the exporter's own code. The
// path is mostly the same: row builders fill a ListRows reader, exportRows or printDocument with
// savePdf drains it into a file, and the read-back lines, records or JSON are compared with
// literal values. Two tests start from a Qt view instead and go through readView. The last two
// drive the same writers into errors and a cancel, and look at what the folder holds afterwards.
// The metatypes let QFETCH carry the two export types from the data tables into the tests.
Q_DECLARE_METATYPE(tarvela::ExportFormat)
Q_DECLARE_METATYPE(tarvela::ExportValue)

namespace {

// A fixed moment keeps the dated headings comparable with literals. Day, month, hour and minute
// all have one digit, so the expected "05.03.2024 09:07" also proves the zero padding.
const QDateTime when(QDate(2024, 3, 5), QTime(9, 7));
// The first two strings are printed as separate heading lines in the PDF; the third comes back as
// the sheet name of the workbook.
const ViewTitle title{u"Состав механизма 1 «Стенд»"_s, u"Прямой, До материалов, По ID"_s, u"Состав 1"_s};

// The values must stand in the order of tableColumns(). Level and caption keep their defaults, as
// a table row has no use for them.
ExportRow tableRow(std::initializer_list<ExportValue> values)
{
    ExportRow row;
    row.values = values;
    return row;
}

// Fills both forms of a tree row: treeRow(1, "Блок", 2) has the caption "Блок (2)" and the values
// 1, "Блок", 2. The PDF and the clipboard text show the caption, the workbook shows the values, so
// the tests of either kind can share this builder.
ExportRow treeRow(int level, const QString& name, qint64 quantity)
{
    ExportRow row;
    row.level = level;
    row.caption = u"%1 (%2)"_s.arg(name).arg(quantity);
    row.values = {qint64(level), name, quantity};
    return row;
}

// After the title come two flags, numeric and indented. A table has no indented column.
QList<ExportColumn> tableColumns()
{
    return {{u"ID"_s, true, false}, {u"Класс"_s, false, false}, {u"Название"_s, false, false}};
}

// The name is the one column marked as indented, which xlsxTree relies on when it looks for
// indents in column 1 and none in column 0.
QList<ExportColumn> treeColumns()
{
    return {{u"Уровень"_s, true, false}, {u"Название"_s, false, true}, {u"Кол-во"_s, true, false}};
}

// Rows of materials with long names, enough for a file of some hundred kilobytes.
std::vector<ExportRow> manyRows(int count)
{
    std::vector<ExportRow> rows;
    // The row number stands both in the ID and at the end of the name, so a lost, doubled or
    // swapped row shows up in a comparison by content.
    for (int i = 0; i < count; ++i)
        rows.push_back(tableRow(
            {qint64(i), u"Материал"_s, u"Материал с длинным названием для объёма файла № %1"_s.arg(i)}));
    return rows;
}

// A progress that cancels at its first report.
struct CancelAtOnce : ExportProgress
{
    // The exception is the cancel itself: it leaves through the running export, and the caller
    // catches it as ExportCancelled, apart from Error.
    void advance(qint64, qint64) override { throw ExportCancelled(); }
};

// A file that can't be opened gives a marker instead of empty bytes, so a comparison with the
// expected content fails and shows the reason.
QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed check in here marks the test as failed but returns from this helper only; the calling
// test goes on.
void writeBytes(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Takes the rows by value and moves them into a reader used for this one export. Errors and
// cancels pass through as exceptions, which failures() and cancel() depend on.
void writeAs(ExportFormat format, std::vector<ExportRow> rows, const QString& file,
             ExportProgress* progress = nullptr)
{
    ListRows reader(tableColumns(), std::move(rows));
    exportRows(reader, title, when, file, format, progress);
}

// Printing has two steps, laying out the document and saving it. The caller's progress is handed
// to savePdf alone, so a cancel in these tests strikes while the file is being saved.
void printAs(std::vector<ExportRow> rows, const QString& file, ExportProgress* progress = nullptr)
{
    ListRows reader(tableColumns(), std::move(rows));
    savePdf(printDocument(reader, title, when, nullptr), file, progress);
}

// Drains the reader and turns each row into one string: a ">" for each level, then the values
// joined by "|". A node of level 2 with the values 2, "Плата", 1 becomes ">>2|Плата|1"; a table
// row of level 0 has no prefix.
QStringList modelRowTexts(RowReader& reader)
{
    QStringList rows;
    ExportRow row;
    while (reader.next(row)) {
        QStringList values;
        for (const ExportValue& v : std::as_const(row.values))
            values.append(exportText(v));
        rows.append(QString(row.level, u'>') + values.join(u'|'));
    }
    return rows;
}

} // namespace

// The slots run in the order declared, and one ending in _data feeds its rows to the test of the
// same name. Tests share the temporary folder and the default locale but no results, so any of
// them can run alone.
class TestExportFormats : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Tests writing here use file names of their own, so one can't read what another left. The
    // folder is removed with the test object.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here stops the whole run, since the tests after it would have nowhere to
        // write.
        QVERIFY(m_dir.isValid());
        // Real numbers take the locale's decimal separator, as a Russian spreadsheet reads them.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    // Each row gives a value and the field a CSV reader must return for it. Most texts are
    // expected back unchanged, so the quoting has to be undone completely by reading.
    void csvValues_data()
    {
        QTest::addColumn<ExportValue>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << ExportValue(u"Блок питания"_s) << u"Блок питания"_s;
        QTest::newRow("separator") << ExportValue(u"Винт М4; оцинкованный"_s) << u"Винт М4; оцинкованный"_s;
        QTest::newRow("quotes") << ExportValue(u"Кольцо \"уплотнительное\""_s)
                                << u"Кольцо \"уплотнительное\""_s;
        QTest::newRow("quote alone") << ExportValue(u"\""_s) << u"\""_s;
        QTest::newRow("line feed") << ExportValue(u"Шайба\nпружинная"_s) << u"Шайба\nпружинная"_s;
        QTest::newRow("CR LF") << ExportValue(u"Шайба\r\nпружинная"_s) << u"Шайба\r\nпружинная"_s;
        QTest::newRow("carriage return alone") << ExportValue(u"Шайба\rпружинная"_s) << u"Шайба\rпружинная"_s;
        // Separator, line break and quotes in one value, with a quote at both ends, where a writer
        // that forgets to double a quote would close the field too early.
        QTest::newRow("all of them") << ExportValue(u"\";\r\n\"\""_s) << u"\";\r\n\"\""_s;
        QTest::newRow("comma, apostrophe, signs")
            << ExportValue(u"Клей O'Neil, 5 % — №2"_s) << u"Клей O'Neil, 5 % — №2"_s;
        QTest::newRow("nothing") << ExportValue() << QString();
        QTest::newRow("smallest identifier") << ExportValue(qint64(-2147483648LL)) << u"-2147483648"_s;
        // This is 2^53 + 1, the first whole number a double can't hold. Passed through a double it
        // would come out as 9007199254740992, so the test shows that whole numbers stay whole.
        QTest::newRow("large whole number")
            << ExportValue(qint64(9007199254740993LL)) << u"9007199254740993"_s;
        // The comma comes from the default locale set in initTestCase().
        QTest::newRow("real number") << ExportValue(1.5) << u"1,5"_s;
    }
    void csvValues()
    {
        QFETCH(ExportValue, value);
        QFETCH(QString, field);
        const QString file = path(u"values.csv"_s);
        // The value under test stands in the last column with another row behind it. A quote left
        // open or a line break taken for the end of a record would spoil the second row or change
        // the number of records.
        writeAs(ExportFormat::Csv,
                {tableRow({qint64(7), u"Деталь"_s, value}), tableRow({qint64(8), u"Узел"_s, u"после"_s})},
                file);
        const QList<QStringList> records = readback::csvRecords(file);
        // Four records: the title line, the header and two rows.
        QCOMPARE(records.size(), 4);
        // The title must come back as a single field, whatever separators or quotes its text
        // contains.
        QCOMPARE(records[0], QStringList{title.line(when)});
        QCOMPARE(records[1], (QStringList{u"ID"_s, u"Класс"_s, u"Название"_s}));
        QCOMPARE(records[2], (QStringList{u"7"_s, u"Деталь"_s, field}));
        QCOMPARE(records[3], (QStringList{u"8"_s, u"Узел"_s, u"после"_s}));
    }

    void csvBytes()
    {
        // What a spreadsheet in a Russian locale needs to open the file by a double click.
        const QString file = path(u"bytes.csv"_s);
        writeAs(ExportFormat::Csv, {tableRow({qint64(1), u"Деталь"_s, u"Винт"_s})}, file);
        const QByteArray bytes = fileBytes(file);
        // The UTF-8 byte order mark, by which a spreadsheet knows the encoding instead of assuming
        // the local code page.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The last row is closed by CR LF like the others, nothing follows it, and plain values
        // are written without quotes.
        QVERIFY(bytes.endsWith("1;Деталь;Винт\r\n"));
        // The line break in front of the header shows that the title line stands above it and ends
        // in CR LF too.
        QVERIFY(bytes.contains("\r\nID;Класс;Название\r\n"));
        QVERIFY(!bytes.contains("\n\n"));
    }

    void csvLarge()
    {
        // A file of some megabytes, written in many blocks: every row arrives whole and in order.
        const QString file = path(u"large.csv"_s);
        writeAs(ExportFormat::Csv, manyRows(20000), file);
        QVERIFY(QFileInfo(file).size() > 1024 * 1024);
        const QList<QStringList> records = readback::csvRecords(file);
        // 20000 rows plus the title and the header, hence the offset of 2 in the loop below.
        QCOMPARE(records.size(), 20002);
        for (int i = 0; i < 20000; ++i)
            QCOMPARE(records[i + 2],
                     (QStringList{QString::number(i), u"Материал"_s,
                                  u"Материал с длинным названием для объёма файла № %1"_s.arg(i)}));
    }

    // Covers a whole workbook of plain rows: both ends of the 32-bit range, an empty cell, a
    // quote, a line break and a name long enough to widen its column.
    void xlsxTable()
    {
        const QString file = path(u"table.xlsx"_s);
        writeAs(
            ExportFormat::Xlsx,
            {tableRow({qint64(-2147483648LL), u"Деталь"_s, u"Винт М4; \"оцинкованный\""_s}),
             tableRow({qint64(30), ExportValue(), u"Шайба\nпружинная"_s}),
             tableRow({qint64(2147483647), u"Материал"_s, u"Материал с самым длинным названием из всех"_s})},
            file);
        const QJsonObject x = readback::xlsxContent(file);
        QCOMPARE(x[u"sheets"_s].toArray(), QJsonArray{u"Состав 1"_s});
        QCOMPARE(x[u"title"_s].toString(), title.line(when));
        // The header is the first entry here, as the title is read back apart from the rows.
        // Numbers must return as JSON numbers and an empty value as null, not as an empty string.
        QCOMPARE(x[u"rows"_s].toArray(),
                 (QJsonArray{QJsonArray{u"ID"_s, u"Класс"_s, u"Название"_s},
                             QJsonArray{qint64(-2147483648LL), u"Деталь"_s, u"Винт М4; \"оцинкованный\""_s},
                             QJsonArray{30, QJsonValue::Null, u"Шайба\nпружинная"_s},
                             QJsonArray{qint64(2147483647), u"Материал"_s,
                                        u"Материал с самым длинным названием из всех"_s}}));
        // Row 1 is the first one below the header. The type is checked apart from the value, so
        // that an identifier stored as text or as a real number is noticed.
        QCOMPARE(x[u"types"_s].toArray()[1].toArray()[0].toString(), u"int"_s);
        QCOMPARE(x[u"bold"_s].toArray(), (QJsonArray{true, true, true}));
        // Freezing at A2 keeps row 1, the header, in view while the rest scrolls.
        QCOMPARE(x[u"freeze"_s].toString(), u"A2"_s);
        // Widths are counted in characters, so the lower bounds are the lengths of the longest
        // texts: 11, 8 and 42. They are bounds and not exact values, leaving room for padding.
        const QJsonArray widths = x[u"widths"_s].toArray();
        QCOMPARE(widths.size(), 3);
        QVERIFY(widths[0].toDouble() >= 11);                  // "-2147483648"
        QVERIFY(widths[1].toDouble() >= 8);                   // "Материал"
        QVERIFY(widths[2].toDouble() >= 42);                  // the longest name
        QVERIFY(widths[2].toDouble() > widths[1].toDouble()); // fitted, not one width for all
    }

    void xlsxControlCharacterInTheTitle()
    {
        // A mechanism named with a control character: its workbook is written,
        // the title keeps the character as the cells' escape does.
        const QString name = u"упр\x01символ"_s;
        const ViewTitle controlled{u"Состав механизма 7 «%1»"_s.arg(name), u"Прямой"_s, u"Состав 7"_s};
        const QString file = path(u"control.xlsx"_s);
        ListRows reader(tableColumns(), {tableRow({qint64(7), u"Деталь"_s, name})});
        exportRows(reader, controlled, when, file, ExportFormat::Xlsx, nullptr);
        const QJsonObject x = readback::xlsxContent(file);
        // Title and cell come back differently: the title with the escape _x0001_ still spelled
        // out, the cell below already decoded to the character itself.
        QCOMPARE(x[u"title"_s].toString(), QString(controlled.line(when)).replace(u'\x01', u"_x0001_"_s));
        QCOMPARE(x[u"rows"_s].toArray()[1].toArray(), (QJsonArray{7, u"Деталь"_s, name}));
    }

    // Pairs of a text and its guarded form. An apostrophe goes in front of a text that begins with
    // =, +, -, @, a tab or a carriage return, which a spreadsheet might take for a formula.
    void csvFormulaGuard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::newRow("equals") << u"=1+1"_s << u"'=1+1"_s;
        QTest::newRow("plus") << u"+5"_s << u"'+5"_s;
        QTest::newRow("minus") << u"-5"_s << u"'-5"_s;
        QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
        QTest::newRow("tab") << u"\tx"_s << u"'\tx"_s;
        QTest::newRow("carriage return") << u"\rx"_s << u"'\rx"_s;
        // Apostrophes before a formula sign get one more. Without it the text '=1+1 would be
        // written just like a guarded =1+1, and unguarding could not tell them apart.
        QTest::newRow("apostrophe and equals") << u"'=1+1"_s << u"''=1+1"_s;
        // With no formula sign after the apostrophes nothing is added, and so nothing may be taken
        // away on the way back.
        QTest::newRow("apostrophes alone") << u"''"_s << u"''"_s;
        QTest::newRow("apostrophe and text") << u"'Винт"_s << u"'Винт"_s;
        QTest::newRow("equals inside") << u"a=1"_s << u"a=1"_s;
        QTest::newRow("leading zeros") << u"0100"_s << u"0100"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    // Checked both ways: unguarding the expected cell must give the first text again, including
    // those that were left alone.
    void csvFormulaGuard()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(csvFormulaGuarded(text), cell);
        QCOMPARE(csvFormulaUnguarded(cell), text);
    }

    void csvGuardsTextNotNumbers()
    {
        const QString file = path(u"guard.csv"_s);
        writeAs(ExportFormat::Csv,
                {tableRow({qint64(-5), u"=1+1"_s, u"-5"_s}), tableRow({-1.5, u"@A1"_s, u"'=x"_s})}, file);
        const QByteArray bytes = fileBytes(file);
        // The number -5 stays bare while the text "-5" gets the apostrophe and quotes, so the
        // guard goes by the type of the value and not by its look. Bytes are compared because a
        // CSV reader would remove the quotes.
        QVERIFY2(bytes.endsWith("\r\n-5;\"'=1+1\";\"'-5\"\r\n-1,5;\"'@A1\";\"''=x\"\r\n"), bytes.constData());
    }

    void xlsxLarge()
    {
        // A sheet of many megabytes, read back whole before it is put in place.
        const QString file = path(u"large.xlsx"_s);
        writeAs(ExportFormat::Xlsx, manyRows(40000), file);
        const QJsonArray rows = readback::xlsxContent(file)[u"rows"_s].toArray();
        // The header and 40000 rows; the last row then carries the number 39999.
        QCOMPARE(rows.size(), 40001);
        QCOMPARE(
            rows.last().toArray(),
            (QJsonArray{39999, u"Материал"_s, u"Материал с длинным названием для объёма файла № 39999"_s}));
    }

    void xlsxTree()
    {
        const QString file = path(u"tree.xlsx"_s);
        // The last argument makes the reader a tree. The jump from level 2 to level 20 is there
        // for the limit on indents below.
        ListRows reader(treeColumns(),
                        {treeRow(0, u"Стенд"_s, 1), treeRow(1, u"Блок питания"_s, 2),
                         treeRow(2, u"Плата"_s, 2), treeRow(20, u"Глубокий узел"_s, 1),
                         treeRow(1, u"Винт"_s, 4)},
                        true);
        exportRows(reader, title, when, file, ExportFormat::Xlsx, nullptr);
        const QJsonObject x = readback::xlsxContent(file);
        const QJsonArray rows = x[u"rows"_s].toArray();
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].toArray(), (QJsonArray{u"Уровень"_s, u"Название"_s, u"Кол-во"_s}));
        QCOMPARE(rows[3].toArray(), (QJsonArray{2, u"Плата"_s, 2}));
        // Names indented by their level; a spreadsheet indents 15 levels at most.
        QJsonArray nameIndents;
        // Takes the indent of the name column from each row, the header included. The levels 0, 1,
        // 2, 20, 1 give 0, 1, 2, 15, 1 after the header's 0: the cell stops at 15 while the level
        // itself is still allowed to be 20.
        for (const QJsonValue& row : x[u"indents"_s].toArray())
            nameIndents.append(row.toArray()[1]);
        QCOMPARE(nameIndents, (QJsonArray{0, 0, 1, 2, 15, 1}));
        QCOMPARE(x[u"indents"_s].toArray()[3].toArray()[0].toInt(), 0); // the level column is not indented
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("name");
        QTest::newRow("as it is") << u"Состав 101"_s << u"Состав 101"_s;
        QTest::newRow("forbidden characters") << u"Дерево [1]: a*b?c/d\\e"_s << u"Дерево 1 abcde"_s;
        QTest::newRow("too long") << QString(40, u'ж') << QString(31, u'ж');
        QTest::newRow("apostrophes around") << u"'Механизмы'"_s << u"Механизмы"_s;
        // A name that loses all its characters falls back to a default, since a sheet can't go
        // without one.
        QTest::newRow("nothing left") << u"[]"_s << u"Лист1"_s;
    }
    void sheetNames()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, name);
        QCOMPARE(xlsxSheetName(wanted), name);
    }

    void pdfLongHeadingWraps()
    {
        // A subject wider than the page goes on over more lines, every word of it printed.
        ViewTitle wide = title;
        wide.subject = u"Сравнение составов: 102 - [Прибор] Генератор сигналов функциональный ГФ-20 и 101 - "
                       "[Прибор] Осциллограф цифровой двухканальный ОЦ-2 с выносным пультом управления, "
                       "блоком питания и комплектом соединительных кабелей для поверки в лаборатории"_s;
        const QString file = path(u"wide.pdf"_s);
        ListRows reader(tableColumns(), {tableRow({qint64(30), u"Деталь"_s, u"Винт М4"_s})});
        savePdf(printDocument(reader, wide, when, nullptr), file, nullptr);
        const QStringList lines = readback::lines(readback::pdfPages(file).value(0));
        const qsizetype options = lines.indexOf(wide.options);
        QVERIFY2(options > 2, qPrintable(lines.join(u'\n')));
        // The subject breaks at spaces, so joining its lines by a space must give the text back
        // word for word.
        QCOMPARE(lines.mid(1, options - 1).join(u' '), wide.subject);
        QCOMPARE(lines.value(options + 1), u"Дата: 05.03.2024 09:07"_s);
        // The table moves down with the longer heading, so its lines are counted from the options
        // and not from the top of the page.
        QVERIFY(readback::hasCells(lines.value(options + 2), {u"ID"_s, u"Класс"_s, u"Название"_s}));
        QVERIFY(readback::hasCells(lines.value(options + 3), {u"30"_s, u"Деталь"_s, u"Винт М4"_s}));
    }

    void pdfTableAndTree()
    {
        const QString table = path(u"table.pdf"_s);
        const QString longName =
            u"Материал с очень длинным названием, которое не помещается в свой столбец на странице "
            "никак и ни при каком раскладе"_s;
        // Eighty letters with no space to break at, so the column must split inside the word.
        const QString letters(80, u'Я');
        printAs({tableRow({qint64(30), u"Деталь"_s, u"Винт М4"_s}),
                 tableRow({qint64(41), u"Материал"_s, longName}),
                 tableRow({qint64(42), u"Деталь"_s, letters}),
                 tableRow({qint64(43), u"Деталь"_s, u"Шайба"_s})},
                table);
        QCOMPARE(readback::pdfPageCount(table), 1);
        const QStringList lines = readback::lines(readback::pdfPages(table).value(0));
        QCOMPARE(lines.value(0), u"Zorv - \"Tarvela\""_s);
        QCOMPARE(lines.value(1), title.subject);
        QCOMPARE(lines.value(2), title.options);
        QCOMPARE(lines.value(3), u"Дата: 05.03.2024 09:07"_s);
        QVERIFY(readback::hasCells(lines.value(4), {u"ID"_s, u"Класс"_s, u"Название"_s}));
        QVERIFY(readback::hasCells(lines.value(5), {u"30"_s, u"Деталь"_s, u"Винт М4"_s}));
        // The long names go on over more lines of their column, whole, each
        // row below the lines of the one before.
        const auto cellLines = [&](qsizetype from, const QString& id, const QString& className) {
            const QRegularExpressionMatch first =
                QRegularExpression(u"^%1\\s+%2\\s+(.+)$"_s.arg(id, className)).match(lines.value(from));
            QStringList parts{first.captured(1)};
            for (qsizetype i = from + 1;
                 i < lines.size() && !QRegularExpression(u"^\\d+\\s"_s).match(lines[i]).hasMatch() &&
                 !lines[i].startsWith(u"Стр. "_s);
                 ++i)
                parts.append(lines[i]);
            return parts;
        };
        const QStringList longLines = cellLines(6, u"41"_s, u"Материал"_s);
        QVERIFY2(longLines.size() >= 2, qPrintable(lines.join(u'\n')));
        QCOMPARE(longLines.join(u' '), longName);
        const QStringList letterLines = cellLines(6 + longLines.size(), u"42"_s, u"Деталь"_s);
        QVERIFY2(letterLines.size() >= 2, qPrintable(lines.join(u'\n')));
        // Joined without a space, unlike the name above, because the breaks fell between letters.
        QCOMPARE(letterLines.join(QString()), letters);
        QVERIFY(readback::hasCells(lines.value(6 + longLines.size() + letterLines.size()),
                                   {u"43"_s, u"Деталь"_s, u"Шайба"_s}));
        QCOMPARE(lines.last(), u"Стр. 1 из 1"_s);

        const QString tree = path(u"tree.pdf"_s);
        ListRows nodes(treeColumns(),
                       {treeRow(0, u"Стенд"_s, 1), treeRow(1, u"Блок"_s, 2), treeRow(2, u"Плата"_s, 2),
                        treeRow(1, u"Винт"_s, 4)},
                       true);
        savePdf(printDocument(nodes, title, when, nullptr), tree, nullptr);
        // The raw page text is split here because the blanks before a caption are what shows its
        // indent.
        const QStringList page = readback::pdfPages(tree).value(0).split(u'\n');
        // An indented list: no header row, each caption further right by its level.
        QList<qsizetype> starts;
        for (const QString& caption : {u"Стенд (1)"_s, u"Блок (2)"_s, u"Плата (2)"_s, u"Винт (4)"_s}) {
            const auto line = std::find_if(page.begin(), page.end(),
                                           [&](const QString& l) { return l.trimmed() == caption; });
            QVERIFY2(line != page.end(), qPrintable(caption));
            starts.append(line->indexOf(caption));
        }
        QVERIFY(starts[0] < starts[1] && starts[1] < starts[2]);
        // Two nodes of level 1 start at the same place, even with a deeper one between them.
        QCOMPARE(starts[3], starts[1]);
        QVERIFY(!readback::pdfPages(tree).value(0).contains(u"Уровень"_s));
    }

    void tabTexts()
    {
        ListRows table(tableColumns(), {tableRow({qint64(30), u"Деталь"_s, u"Шайба\r\nпружинная\tбольшая"_s}),
                                        tableRow({qint64(41), ExportValue(), u"Лак"_s})});
        // CR, LF and tab each turn into one space, so the CR LF leaves two. Otherwise they would
        // start a new row or cell when pasted. The empty value still keeps its place between two
        // tabs.
        QCOMPARE(tabText(table), u"ID\tКласс\tНазвание\n30\tДеталь\tШайба  пружинная большая\n41\t\tЛак\n"_s);
        ListRows tree(treeColumns(),
                      {treeRow(0, u"Блок"_s, 2), treeRow(1, u"Плата"_s, 1), treeRow(2, u"Кольцо"_s, 3),
                       treeRow(1, u"Шайба"_s, 2)},
                      true);
        // A tree is copied as captions with one tab for each level, without the header line and
        // the values.
        QCOMPARE(tabText(tree), u"Блок (2)\n\tПлата (1)\n\t\tКольцо (3)\n\tШайба (2)\n"_s);
    }

    void anyTableView()
    {
        // A model of another window: the columns it declares numeric hold numbers
        // (whole numbers shown as text too), hidden columns stay out, moved
        // columns come in the order shown.
        QStandardItemModel model(0, 4);
        model.setHorizontalHeaderLabels({u"ID"_s, u"Служебный"_s, u"Название"_s, u"Кол-во"_s});
        // Columns 0 and 3 are declared as numbers, though the IDs are stored as text. The
        // declaration alone makes the ID column numeric in the titles checked below.
        for (int c : {0, 3})
            model.setHeaderData(c, Qt::Horizontal, declareColumnKind(ColumnKind::Number), ColumnKindRole);
        for (int i = 0; i < 4; ++i) {
            QList<QStandardItem*> items;
            auto* id = new QStandardItem(QString::number(100 + i));
            auto* quantity = new QStandardItem;
            quantity->setData(i * 2, Qt::DisplayRole);
            // The blanks around the name are there to be trimmed: the rows below expect "Узел 0".
            items << id << new QStandardItem(u"x"_s) << new QStandardItem(u"  Узел %1  "_s.arg(i))
                  << quantity;
            model.appendRow(items);
        }
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(1, true);
        // Takes the last column to the front, so the order shown is 3, 0, 1, 2; with column 1
        // hidden, 3, 0, 2 remain.
        view.horizontalHeader()->moveSection(3, 0);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);

        const std::unique_ptr<RowReader> all = readView(view, ViewScope::All);
        QCOMPARE(all->isTree(), false);
        QStringList titles;
        for (const ExportColumn& c : all->columns())
            titles.append(c.title + (c.numeric ? u"#"_s : QString()));
        QCOMPARE(titles, (QStringList{u"Кол-во#"_s, u"ID#"_s, u"Название"_s}));
        QCOMPARE(modelRowTexts(*all),
                 (QStringList{u"0|100|Узел 0"_s, u"2|101|Узел 1"_s, u"4|102|Узел 2"_s, u"6|103|Узел 3"_s}));

        // Row 3 is selected before row 1, yet the rows are expected in the order of the table and
        // not of the selection.
        view.selectionModel()->select(model.index(3, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->select(model.index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const std::unique_ptr<RowReader> selected = readView(view, ViewScope::Selection);
        QCOMPARE(modelRowTexts(*selected), (QStringList{u"2|101|Узел 1"_s, u"6|103|Узел 3"_s}));

        view.selectionModel()->clearSelection();
        // NoUpdate moves the current cell without selecting anything. With no selection the row of
        // the current cell is exported, here row 2.
        view.selectionModel()->setCurrentIndex(model.index(2, 2), QItemSelectionModel::NoUpdate);
        QCOMPARE(modelRowTexts(*readView(view, ViewScope::Selection)), QStringList{u"4|102|Узел 2"_s});
    }

    void anyTreeView()
    {
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({u"Механизм"_s, u"Кол-во"_s});
        // The quantity is set as a number through the display role, so that it reaches the export
        // as a number and not as text.
        const auto node = [](const QString& name, int quantity) {
            auto* q = new QStandardItem;
            q->setData(quantity, Qt::DisplayRole);
            return QList<QStandardItem*>{new QStandardItem(name), q};
        };
        QList<QStandardItem*> device = node(u"Стенд"_s, 1);
        QList<QStandardItem*> unit = node(u"Блок"_s, 2);
        // The tree is put together from the inside out. Once appended, the items belong to their
        // parent and in the end to the model, so the pointer in unit still holds when it is used
        // below.
        unit.first()->appendRow(node(u"Плата"_s, 1));
        device.first()->appendRow(unit);
        device.first()->appendRow(node(u"Винт"_s, 4));
        model.appendRow(device);
        QTreeView view;
        view.setModel(&model);

        const std::unique_ptr<RowReader> all = readView(view, ViewScope::All);
        QVERIFY(all->isTree());
        // The model has two columns; the reader puts one for the level in front, which moves the
        // name to index 1.
        QCOMPARE(all->columns().size(), 3);
        QCOMPARE(all->columns()[1].indented, true);
        // No node of the view has been expanded, so the whole tree is exported whether its
        // branches are open or not.
        QCOMPARE(modelRowTexts(*all),
                 (QStringList{u"0|Стенд|1"_s, u">1|Блок|2"_s, u">>2|Плата|1"_s, u">1|Винт|4"_s}));

        // A selected node brings its whole branch, and levels count from that node: "Блок" is at
        // level 1 in the model but starts without a tab here. The caption of a model's node is its
        // columns joined by a space.
        view.setCurrentIndex(unit.first()->index());
        const std::unique_ptr<RowReader> subtree = readView(view, ViewScope::Selection);
        QCOMPARE(tabText(*subtree), u"Блок 2\n\tПлата 1\n"_s);
    }

    void failures_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("situation");
        // Three writers by five situations, 15 rows. For PDF the format is a mere filler, as the
        // flag sends the test to printAs instead.
        for (const auto& [name, format, pdf] :
             {std::tuple{"CSV", ExportFormat::Csv, false}, std::tuple{"XLSX", ExportFormat::Xlsx, false},
              std::tuple{"PDF", ExportFormat::Csv, true}}) {
            for (const char* situation : {"missing folder", "a folder of that name", "disk full",
                                          "full file system", "read-only file system"})
                QTest::addRow("%s, %s", name, situation) << format << pdf << QString::fromLatin1(situation);
        }
    }
    // Sets up one situation, runs an export that must fail, then checks the message, the old file
    // and the folder. The old content is written before the limit, the filling or the read-only
    // switch takes hold, since it could not be written after.
    void failures()
    {
        QFETCH(ExportFormat, format);
        QFETCH(bool, pdf);
        QFETCH(QString, situation);
        QTemporaryDir plain;
        std::optional<SmallFileSystem> small;
        const bool fileSystem = situation.endsWith(u"file system");
        if (fileSystem) {
            small.emplace(64);
            // Where the small file system can't be mounted, the test is skipped with the reason
            // rather than failed.
            if (!small->isMounted())
                QSKIP(SmallFileSystem::whyMissing());
        }
        const QString folder = fileSystem ? small->path() : plain.path();
        QString file = QDir(folder).filePath(u"выгрузка"_s);
        const QByteArray old = "the file that was there before";
        std::optional<FileSizeLimit> limit;
        // The cause told in Russian, where the system gives it in English.
        QString cause;
        if (situation == u"missing folder") {
            file = QDir(folder).filePath(u"нет такой папки/выгрузка"_s);
        } else if (situation == u"a folder of that name") {
            QVERIFY(QDir(folder).mkdir(u"выгрузка"_s));
        } else if (situation == u"disk full") {
            writeBytes(file, old);
            limit.emplace(16 * 1024);
            QVERIFY(limit->isSet());
            // The workbook's own temporary files meet the limit first, and say so themselves.
            if (pdf || format != ExportFormat::Xlsx)
                cause = u"файл больше, чем системе разрешено записать"_s;
        } else if (situation == u"full file system") {
            writeBytes(file, old);
            small->fill(16 * 1024);
            cause = u"на диске не осталось свободного места"_s;
        } else {
            writeBytes(file, old);
            QVERIFY(small->makeReadOnly());
            cause = u"диск или папка доступны только для чтения"_s;
        }
        // Stays empty if the export throws nothing, and the check for the file name below then
        // fails.
        QString message;
        try {
            if (pdf)
                printAs(manyRows(4000), file);
            else
                writeAs(format, manyRows(4000), file);
        } catch (const Error& e) {
            message = e.message();
        }
        // Lifted before the checks; it would otherwise hold until the end of the function, while
        // results are being reported.
        limit.reset();
        QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message + u" / "_s + file));
        // Where no cause was set above, this holds for any message, and only the file name is
        // required.
        QVERIFY2(message.contains(cause), qPrintable(message));
        // The old file must be unchanged byte for byte after a full disk and on both small file
        // systems. The other two situations had no old file: nothing may appear in the missing
        // folder, and the folder of that name must still be one.
        if (situation.endsWith(u"full") || fileSystem)
            QCOMPARE(fileBytes(file), old);
        else if (situation == u"missing folder")
            QVERIFY(!QFile::exists(file));
        else
            QVERIFY(QFileInfo(file).isDir());
        // Nothing of the new file is left beside the old one.
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll(u".filler"_s);
        // For the missing folder the list must be empty, which also shows that the export did not
        // create the folder.
        QCOMPARE(left, situation == u"missing folder" ? QStringList() : QStringList{u"выгрузка"_s});
    }

    void cancel_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<bool>("pdf");
        QTest::newRow("CSV") << ExportFormat::Csv << false;
        QTest::newRow("XLSX") << ExportFormat::Xlsx << false;
        QTest::newRow("PDF") << ExportFormat::Csv << true;
    }
    // The folder is this test's own, so the listing at the end holds nothing from other tests.
    void cancel()
    {
        QFETCH(ExportFormat, format);
        QFETCH(bool, pdf);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"выгрузка"_s);
        const QByteArray old = "the file that was there before";
        writeBytes(file, old);
        CancelAtOnce cancel;
        bool cancelled = false;
        try {
            if (pdf)
                printAs(manyRows(3000), file, &cancel);
            else
                writeAs(format, manyRows(3000), file, &cancel);
        } catch (const ExportCancelled&) {
            cancelled = true;
        }
        // Without this flag an export that reported no progress would run to its end unnoticed as
        // such, and only the comparison of the old file would fail.
        QVERIFY(cancelled);
        QCOMPARE(fileBytes(file), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"выгрузка"_s});
    }
};

// The class with Q_OBJECT stands in this source file, so the generated moc code has to be included
// below it.
TARVELA_TEST_MAIN(TestExportFormats)
#include "test_exportformats.moc"
