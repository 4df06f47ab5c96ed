// Figure 19: 100,000 composition rows (pairs) imported into the large
// catalogue, from a CSV file and from an XLSX workbook: the file read, every
// row checked against the catalogue and the preview's plan made; then the
// store through the catalogue editor in one durable change. Against isql-fb
// running the same inserts from a script, in the same run. The catalogue is a
// copy; after each store or script its rows are deleted again (not timed).
#include "BenchFigures.h"

#include "editing/CatalogueEditor.h"
#include "export/ExportFile.h"
#include "export/XlsxExport.h"
#include "import/ImportCheck.h"
#include "import/ImportFile.h"
#include "import/ImportLayout.h"

#include <QDateTime>
#include <QFile>

using namespace Qt::StringLiterals;

namespace tarvela::bench {

void figureImport(const Options& o)
{
    const Manifest large = Manifest::read(o.large);
    // A tiny catalogue has few free mechanisms and must stay quick.
    const qint64 rows = large.value(u"mechanisms"_s) >= 1000000 ? 100000 : 5000;
    progress(u"figure 19: %1 composition rows imported against isql-fb"_s.arg(formatCount(rows)));

    const QString copy = QDir(o.work).filePath(u"import.fdb"_s);
    QFile::remove(copy);
    if (!QFile::copy(o.large, copy))
        throw Error(u"Cannot copy %1 to %2"_s.arg(o.large, copy));
    const QString folder = folderFor(o, u"import"_s, copy);
    auto dm = std::make_unique<TMainDM>();
    connectIn(*dm, folder);
    dm->setCatalogueEditable(true);
    Transaction& tr = *dm->TarvelaTr;
    tr.ensureStarted();

    // Wholes and constituents among the mechanisms that no composition holds
    // or uses: disjoint, so that the rows make no cycle.
    QList<qint32> free;
    for (const QVariantList& r :
         selectRows(*dm->TarvelaDB, tr.handle(),
                    "select first 11000 m.ID from TMECHANISM m where m.ID > 1000"
                    " and not exists (select 1 from TCOMPOSITION c where c.MECHANISM_ID = m.ID)"
                    " and not exists (select 1 from TCOMPOSITION c where c.CONSTITUENT_ID = m.ID)"
                    " order by m.ID"))
        free.append(qint32(r.value(0).toLongLong()));
    const qsizetype wholeCount = std::max<qsizetype>(1, free.size() / 11);
    const QList<qint32> wholes = free.mid(0, wholeCount);
    const QList<qint32> pool = free.mid(wholeCount);
    const qint64 perWhole = (rows + wholeCount - 1) / wholeCount;
    if (pool.size() < perWhole)
        throw Error(u"The catalogue has too few free mechanisms for %1 rows"_s.arg(rows));

    // The same rows as a CSV file, an XLSX workbook and an isql script.
    const QString csv = QDir(o.work).filePath(u"import.csv"_s);
    const QString xlsx = QDir(o.work).filePath(u"import.xlsx"_s);
    const QString script = QDir(o.work).filePath(u"import.sql"_s);
    {
        QByteArray text = "ID механизма;ID составляющей;Кол-во\r\n";
        QByteArray sql = "set autoddl off;\n";
        std::vector<ExportRow> sheet;
        qint64 made = 0;
        for (qsizetype w = 0; w < wholes.size() && made < rows; ++w)
            for (qint64 j = 0; j < perWhole && made < rows; ++j, ++made) {
                const qint32 part = pool[(w * 7 + j) % pool.size()];
                const qint64 quantity = 1 + (made % 9);
                text += QByteArray::number(wholes[w]) + ';' + QByteArray::number(part) + ';' +
                        QByteArray::number(quantity) + "\r\n";
                sql += "insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (" +
                       QByteArray::number(wholes[w]) + ", " + QByteArray::number(part) + ", " +
                       QByteArray::number(quantity) + ");\n";
                sheet.push_back({0, {}, {qint64(wholes[w]), qint64(part), quantity}});
            }
        sql += "commit;\n";
        for (const auto& [name, bytes] : {std::pair{csv, text}, std::pair{script, sql}}) {
            QFile f(name);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                throw Error(u"Cannot write %1"_s.arg(name));
        }
        ListRows listRows({{u"ID механизма"_s, true}, {u"ID составляющей"_s, true}, {u"Кол-во"_s, true}},
                          std::move(sheet));
        ExportFile file(xlsx);
        writeXlsx(listRows, {u"Импорт"_s, {}, u"Импорт"_s}, QDateTime::currentDateTime(), file, nullptr);
        file.commit();
    }

    const auto deleteRows = [&] {
        tr.ensureStarted();
        tr.makeDurable([&] {
            for (qint32 whole : wholes)
                executeStatement(*dm->TarvelaDB, tr.handle(),
                                 "delete from TCOMPOSITION where MECHANISM_ID = ?", {whole});
        });
    };
    ImportPlan plan;
    const auto check = [&](const QString& file) {
        return [&, file] {
            return timed([&] {
                SourceTable table =
                    file.endsWith(u".csv"_s) ? readCsvFile(file, {}).table : readXlsxSheet(file, 0);
                plan = checkImport(*dm->TarvelaDB, tr, table, recogniseMapping(table), {}, nullptr);
                if (!plan.problems.isEmpty() || plan.addedCount() != rows)
                    throw Error(
                        u"The import's check found %1 problems and %2 rows"_s.arg(plan.problems.size())
                            .arg(plan.addedCount()));
            });
        };
    };
    const auto store = [&] {
        CatalogueEditor editor(*dm);
        const double seconds = timed([&] { storeImport(editor, tr, plan, nullptr); });
        deleteRows();
        return seconds;
    };
    // The engine opens the file for one process at a time: the data module lets go while isql runs.
    const auto isql = [&] {
        dm->TarvelaDB->disconnect();
        const ProcessRun run = runProcess(o.isql, {u"-q"_s, u"-user"_s, u"SYSDBA"_s, u"-i"_s, script, copy},
                                          folder, u"/dev/null"_s);
        if (run.exitCode != 0)
            throw Error(u"%1 failed on the import script"_s.arg(o.isql));
        connectIn(*dm, folder);
        deleteRows();
        return run.seconds;
    };
    const int runs = std::min(o.runs, 3);
    const auto [checkCsv, isqlCsv] = timePair(runs, check(csv), isql);
    const auto [checkXlsx, isqlXlsx] = timePair(runs, check(xlsx), isql);
    check(csv)();
    const auto [stored, isqlStore] = timePair(runs, store, isql);
    const double isqlTime = median(std::vector<double>{isqlCsv, isqlXlsx, isqlStore});

    const QString size = formatCount(rows) + u" rows"_s;
    const QString baseline = u"isql-fb running the same inserts"_s;
    addRow(190, {u"19 Import checked and previewed, CSV"_s, size, formatTime(checkCsv), baseline,
                 formatTime(isqlTime), checkCsv / isqlTime, u"<= 1"_s});
    addRow(191, {u"19 Import checked and previewed, XLSX"_s, size, formatTime(checkXlsx), baseline,
                 formatTime(isqlTime), checkXlsx / isqlTime, u"<= 1"_s});
    addRow(192, {u"19 Import stored in one transaction"_s, size, formatTime(stored), baseline,
                 formatTime(isqlTime), stored / isqlTime, u"<= 1.5"_s});
    g_verdicts.push_back({u"import-check-csv-vs-isql"_s, checkCsv / isqlTime, 1.0, false, 190});
    g_verdicts.push_back({u"import-check-xlsx-vs-isql"_s, checkXlsx / isqlTime, 1.0, false, 191});
    g_verdicts.push_back({u"import-store-vs-isql"_s, stored / isqlTime, 1.5, false, 192});

    dm.reset();
    for (const QString& f : {copy, csv, xlsx, script})
        QFile::remove(f);
}

} // namespace tarvela::bench
