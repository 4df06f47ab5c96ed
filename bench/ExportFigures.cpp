// Figure 9: the exports of the largest views, as the export commands run them
// without their dialogs: the 1,000,000-row mechanism list (every row of the
// filter, most not fetched yet) and the 100,000-node tree to CSV, each against
// a bare fetch loop of the same rows; the tree to XLSX and a list of 10,000
// rows to PDF, printed as time per row and per page.
#include "BenchFigures.h"

#include "browser/DBGrid.h"
#include "export/ExportData.h"
#include "export/PrintLayout.h"
#include "export/ViewExport.h"
#include "export/ViewRows.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace tarvela::bench {

namespace {

const ViewTitle title{u"Бенчмарк"_s, u"все строки"_s, u"Бенчмарк"_s};

// Lines of a text file, to check that an export holds every row.
qint64 lineCount(const QString& file)
{
    // Counts newline characters, so a last line without one would not be included. Reading in
    // blocks of 1 MiB keeps a large export out of memory.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(u"Cannot read %1"_s.arg(file));
    qint64 lines = 0;
    QByteArray block(1 << 20, Qt::Uninitialized);
    // Ends at 0, the end of the file, and also at -1, a read error; the count then falls short and
    // the caller's comparison fails.
    for (qint64 n; (n = f.read(block.data(), block.size())) > 0;)
        lines += std::count(block.constData(), block.constData() + n, '\n');
    return lines;
}

QString perRow(double seconds, qint64 rows)
{
    // 2 s over 1,000,000 rows gives "2.00 s (2.00 us a row)". The qMax avoids a division by zero
    // for an empty view.
    return formatTime(seconds) + u" ("_s + formatTime(seconds / double(qMax<qint64>(1, rows))) + u" a row)"_s;
}

void listToCsv(const Options& o)
{
    // The setup is local, so its widgets and data module are gone before the next export figure
    // begins.
    ListSetup s(folderFor(o, u"export-list"_s, o.large));
    Table& table = *s.dm->MechanismT;
    table.open();
    s.list->Start(); // all five classes, as after login
    settle(s.grid());
    const QString file = QDir(o.work).filePath(u"list.csv"_s);
    progress(u"figure 9: the mechanism list to CSV against the bare fetch loop"_s);
    // Requery and settling stay outside the timed part, so each run starts from the same state and
    // only reading the view and writing the file are measured.
    auto exportList = [&] {
        // The grid has its first rows only, as after a filter change.
        table.requery();
        settle(s.grid());
        return timed([&] {
            const std::unique_ptr<RowReader> rows = readView(*s.grid(), ViewScope::All);
            exportRows(*rows, title, QDateTime::currentDateTime(), file, ExportFormat::Csv, nullptr);
        });
    };
    // Built after Start() has settled, so selectText() is taken from the table in the state the
    // export uses.
    BareLoop bare(*s.dm->TarvelaDB, *s.dm->TarvelaTr, table.selectText(), {});
    qint64 fetched = 0;
    const auto [exported, loop] = timePair(o.runs, exportList, [&] { return bare.time(&fetched); });
    // Guards the figure against a partial export: the file needs two lines beyond the rows, so
    // 1,000,000 rows make 1,000,002 lines, and the table must hold as many rows as the bare loop
    // fetched.
    if (lineCount(file) != fetched + 2 || table.rowCount() != fetched)
        throw Error(u"The CSV of the list has %1 lines for %2 rows"_s.arg(lineCount(file)).arg(fetched));
    addRow(90, {u"9 Mechanism list to CSV, every row of the filter"_s, formatCount(fetched) + u" rows"_s,
                perRow(exported, fetched), u"bare fetch loop, the table's statement"_s, formatTime(loop),
                exported / loop, u"<= 2"_s});
    g_verdicts.push_back({u"csv-list-vs-fetch-loop"_s, exported / loop, 2.0, false, 90});
}

void treeToFiles(const Options& o)
{
    const Manifest large = Manifest::read(o.large);
    const qint32 device = qint32(large.value(u"device"_s));
    const qint64 nodes = large.value(u"device_nodes"_s);
    TreeSetup s(folderFor(o, u"export-tree"_s, o.large));
    s.select(device);
    s.rebuild();
    // The tree holds one node more than the manifest counts: 100,000 there means 100,001 here. A
    // different size would make the comparison with the procedure's rows meaningless.
    if (s.page->model->tree().size() != nodes + 1)
        throw Error(u"The tree has %1 nodes, not %2"_s.arg(s.page->model->tree().size()).arg(nodes + 1));
    BareLoop bare(*s.dm->TarvelaDB, *s.dm->TarvelaTr, "select * from GetStructure_AsFull_MTA(?, ?, ?, ?)",
                  {QVariant(qint64(device)), QVariant(qint64(1)), QVariant(u"T"_s), QVariant(u"T"_s)});
    // The tree was built once above and is not rebuilt here, so the time covers the export alone.
    // The bare loop, by contrast, runs the procedure anew each time.
    auto exportTree = [&](ExportFormat format, const QString& file) {
        return timed([&] {
            const std::unique_ptr<RowReader> rows = readView(*s.page->StructureTV, ViewScope::All);
            exportRows(*rows, title, QDateTime::currentDateTime(), file, format, nullptr);
        });
    };

    progress(u"figure 9: the %1-node tree to CSV against the bare fetch loop"_s.arg(formatCount(nodes)));
    const QString csv = QDir(o.work).filePath(u"tree.csv"_s);
    const auto [csvTime, loop] = timePair(
        o.runs, [&] { return exportTree(ExportFormat::Csv, csv); }, [&] { return bare.time(); });
    // The tree's nodes plus two further lines: for 100,000 in the manifest, 100,001 nodes and
    // 100,003 lines.
    if (lineCount(csv) != nodes + 3)
        throw Error(u"The CSV of the tree has %1 lines for %2 nodes"_s.arg(lineCount(csv)).arg(nodes + 1));
    addRow(91,
           {u"9 Structure tree to CSV"_s, formatCount(nodes + 1) + u" nodes"_s, perRow(csvTime, nodes + 1),
            u"bare fetch loop, same procedure"_s, formatTime(loop), csvTime / loop, u"<= 2"_s});
    g_verdicts.push_back({u"csv-tree-vs-fetch-loop"_s, csvTime / loop, 2.0, false, 91});

    progress(u"figure 9: the %1-node tree to XLSX"_s.arg(formatCount(nodes)));
    const QString xlsx = QDir(o.work).filePath(u"tree.xlsx"_s);
    // Half the runs, but at least one: 7 becomes 3 and 1 stays 1. The bare loop is timed again so
    // that both sides of this ratio come from the same stretch of time.
    const auto [xlsxTime, loop2] = timePair(
        qMax(1, o.runs / 2), [&] { return exportTree(ExportFormat::Xlsx, xlsx); },
        [&] { return bare.time(); });
    addRow(92, {u"  (no target) the same to XLSX"_s, formatCount(nodes + 1) + u" nodes"_s,
                perRow(xlsxTime, nodes + 1), u"bare fetch loop, same procedure"_s, formatTime(loop2),
                xlsxTime / loop2, QString()});
}

void listToPdf(const Options& o)
{
    ListSetup s(folderFor(o, u"export-pdf"_s, o.wideSmall));
    Table& table = *s.dm->MechanismT;
    table.open();
    s.list->Start();
    // Fetches every row before the timing starts, so the figure covers laying out and saving the
    // pages, not the database.
    table.fetchAll();
    settle(s.grid());
    const qint64 rows = table.rowCount();
    progress(u"figure 9: %1 rows to PDF"_s.arg(formatCount(rows)));
    const QString file = QDir(o.work).filePath(u"list.pdf"_s);
    int pages = 0;
    std::vector<double> times;
    // One pass more than is counted: 7 runs give 4 passes with 3 timed, and a single run still
    // gives 2 passes with 1 timed.
    for (int i = 0; i < qMax(1, o.runs / 2) + 1; ++i) {
        const double seconds = timed([&] {
            const std::unique_ptr<RowReader> reader = readView(*s.grid(), ViewScope::All);
            pages =
                savePdf(printDocument(*reader, title, QDateTime::currentDateTime(), nullptr), file, nullptr);
        });
        if (i > 0) // the first is a warm-up
            times.push_back(seconds);
    }
    const double seconds = median(times);
    // With no baseline, the ratio of -1 marks the row as having none, and no verdict is recorded.
    // The page count comes from the last pass.
    addRow(93, {u"  (no target) a list to PDF"_s,
                formatCount(rows) + u" rows, "_s + formatCount(pages) + u" pages"_s,
                formatTime(seconds) + u" ("_s + formatTime(seconds / qMax(1, pages)) + u" a page)"_s,
                QString(), QString(), -1, QString()});
}

} // namespace

// The order matters only for progress messages and for failures: an Error in one export ends the
// figure, and those after it do not run.
void figureExport(const Options& o)
{
    listToCsv(o);
    treeToFiles(o);
    listToPdf(o);
}

} // namespace tarvela::bench
