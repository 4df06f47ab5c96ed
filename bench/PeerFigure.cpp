// Figure 17: the program against the peer, what a Qt developer writes with
// Qt's own SQL stack (QtSqlPeer.h), on the same catalogues, in the same
// process, each measurement of the program interleaved with the peer's: the
// list opened, the class filter changed with the current row at row 10, 10 %,
// 50 % and the end, the 100,000-node tree, the where-used tree of the part in
// 100,000 places, the compare of two 100,000-node devices and the list to CSV.
#include "BenchFigures.h"
#include "QtSqlPeer.h"

#include "browser/DBGrid.h"
#include "core/ErrorDisplay.h"
#include "export/ExportData.h"
#include "export/ViewExport.h"
#include "export/ViewRows.h"
#include "usage/CompareUnit.h"
#include "usage/UsageModels.h"
#include "usage/UsageReading.h"
#include "usage/UsageUnit.h"

#include <QTreeView>

using namespace Qt::StringLiterals;

namespace tarvela::bench {

namespace {

// The flags follow the order of the peer's class words, so the false at index 3 leaves out
// "Деталь" alone. The program reaches its filter through a menu item instead, and the comparison
// holds only while both ways drop the same class.
constexpr std::array<bool, 5> allClasses{true, true, true, true, true};
constexpr std::array<bool, 5> withoutParts{true, true, true, false, true};

// One row of the figure and its verdict: the program's time against the peer's.
void compareRow(int order, const QString& what, const QString& size, double program, double peer,
                double limit, const QString& verdict)
{
    // A ratio below 1 means the program was faster: 0.8 s against the peer's 1.0 s gives 0.8. The
    // limit goes into the row as text and into the verdict as a number, both under the same order,
    // which ties the verdict to its row.
    addRow(order, {u"17 "_s + what, size, formatTime(program), u"Qt SQL peer (QIBASE), same work"_s,
                   formatTime(peer), program / peer, u"<= %1"_s.arg(limit)});
    g_verdicts.push_back({verdict, program / peer, limit, false, order});
}

// Measures the opening, the class changes and the export on one program list and one peer list,
// kept for the whole function. The parts depend on their order: each works on the lists as the
// part before left them, which is why Start() and a settle come, untimed, before the second and
// the third.
void listFigures(const Options& o, QtSqlPeer& peer)
{
    const Manifest large = Manifest::read(o.large);
    const qint64 total = large.value(u"mechanisms"_s);
    const QString size = formatCount(total) + u" mechanisms"_s;
    progress(u"figure 17: the mechanism list against the Qt SQL peer, %1"_s.arg(size));
    ListSetup s(folderFor(o, u"peer-list"_s, o.large));
    // Destroyed on return, before the caller's connection goes, so the model's query never
    // outlives the connection it reads from.
    PeerList p(peer);

    // Opening, until the first screen has painted.
    const auto [opened, peerOpened] = timePair(
        o.runs,
        [&] {
            // Closing and the repaint that follows stay outside the clock, so each run times an
            // opening from an empty list. The peer's model is cleared for the same reason.
            s.dm->MechanismT->close();
            settle(s.grid());
            return timed([&] {
                s.dm->MechanismT->open();
                settle(s.grid());
            });
        },
        [&] {
            p.model().clear();
            settle(p.view());
            return timed([&] {
                p.open(allClasses);
                settle(p.view());
            });
        });
    compareRow(170, u"Mechanism list opened, first screen painted"_s, size, opened, peerOpened, 1.0,
               u"list-open-vs-peer"_s);

    // The class change with a row that stays current, at four positions.
    s.list->Start();
    settle(s.grid());
    Table& t = *s.dm->MechanismT;
    // Makes current the nearest row, from the position in the direction of step, that the filter
    // change will keep, and returns its identifier. If rows 10 and 11 are "Деталь" and row 12 is
    // not, a search from 10 with step 1 stops at 12.
    auto keptRowFrom = [&](qint64 position, int step) {
        for (qint64 row = position;; row += step) {
            t.moveTo(int(row));
            // The loop has no bound of its own: a move that does not arrive at the wanted row is
            // what ends a search that found nothing.
            if (t.currentRow() != row)
                throw Error(u"The catalogue has no row to keep from row %1"_s.arg(position));
            // A "Деталь" row disappears with the change and could not stay current.
            if (s.dm->MechanismTClass->asString().trimmed() != u"Деталь")
                break;
        }
        settle(s.grid());
        return s.dm->MechanismTID->asInteger();
    };
    // Flips the filter through the menu item and times it until the grid has settled. Calls must
    // come in pairs, or the next round starts from the wrong filter.
    auto toggle = [&] {
        return timed([&] {
            invoke(s.list->Mech_ShowComponentsMI);
            settle(s.grid());
        });
    };
    const qint64 last = total - 1;
    // Rows count from 0: with 1,000,000 mechanisms they are 10, 100,000, 500,000 and 999,999. Only
    // row 10 is allowed more than the peer's time, up to 1.1 of it.
    const struct
    {
        const char* name;
        const char* verdict;
        qint64 row;
        double limit;
    } positions[] = {{"row 10", "class-change-row-10-vs-peer", 10, 1.1},
                     {"10 %", "class-change-10-percent-vs-peer", total / 10, 1.0},
                     {"50 %", "class-change-50-percent-vs-peer", total / 2, 1.0},
                     {"the end", "class-change-end-vs-peer", last, 1.0}};
    int order = 171;
    for (const auto& position : positions) {
        std::vector<double> program, theirs;
        // At least three measured rounds and one more for the warm-up: 5 runs give 3 + 1, 10 runs
        // give 5 + 1.
        for (int i = 0; i < qMax(3, o.runs / 2) + 1; ++i) {
            // No row follows the last one, so from the end the search goes upwards.
            const qint32 kept = keptRowFrom(position.row, position.row == last ? -1 : 1);
            const double out = toggle();
            if (s.dm->MechanismTID->asInteger() != kept)
                throw Error(u"The filter change lost the current row"_s);
            // Puts the filter back for the next round; its time is dropped.
            toggle();
            // The peer: the same row current in the full list, then the change.
            if (p.changeFilter(allClasses, kept) < 0)
                throw Error(u"The peer's list lacks %1"_s.arg(kept));
            settle(p.view());
            double peerOut = 0;
            int found = -1;
            // The clock covers the new query, the fetching up to the kept row, its selection and
            // the painting. The return to the full list above is preparation only.
            peerOut = timed([&] {
                found = p.changeFilter(withoutParts, kept);
                settle(p.view());
            });
            if (found < 0)
                throw Error(u"The peer's filter change lost %1"_s.arg(kept));
            // The first round is dropped only here, after its checks, so a lost row fails the
            // figure even in the warm-up.
            if (i == 0)
                continue; // warm-up
            program.push_back(out);
            theirs.push_back(peerOut);
        }
        compareRow(order++, u"Class filter change, current row at "_s + QString::fromLatin1(position.name),
                   size, median(program), median(theirs), position.limit,
                   QString::fromLatin1(position.verdict));
    }

    // The list to CSV, every row of the filter.
    const QString file = QDir(o.work).filePath(u"peer-list.csv"_s);
    const ViewTitle title{u"Бенчмарк"_s, u"все строки"_s, u"Бенчмарк"_s};
    s.list->Start();
    settle(s.grid());
    qint64 peerRows = 0;
    // Half the usual runs, but never none: 5 give 2, and 1 still gives 1.
    const auto [exported, peerExported] = timePair(
        qMax(1, o.runs / 2),
        [&] {
            // The first row current, so that the query reads its first rows
            // only, as after a filter change: the export fetches the rest.
            t.moveTo(0);
            t.requery();
            settle(s.grid());
            // The reader is made inside the clock, so that fetching the remaining rows counts, as
            // it does for the peer, whose query also runs within its time.
            return timed([&] {
                const std::unique_ptr<RowReader> rows = readView(*s.grid(), ViewScope::All);
                exportRows(*rows, title, QDateTime::currentDateTime(), file, ExportFormat::Csv, nullptr);
            });
        },
        [&] { return timed([&] { peerRows = peerListToCsv(peer, allClasses, file); }); });
    // Checked once, after the timing: times are comparable only if both sides went through every
    // mechanism of the catalogue.
    if (peerRows != total || t.rowCount() != total)
        throw Error(
            u"The CSV has %1 rows, the peer's %2, not %3"_s.arg(t.rowCount()).arg(peerRows).arg(total));
    compareRow(178, u"Mechanism list to CSV, every row"_s, size, exported, peerExported, 1.0,
               u"csv-list-vs-peer"_s);
}

void treeFigure(const Options& o, QtSqlPeer& peer)
{
    const Manifest large = Manifest::read(o.large);
    const qint32 device = qint32(large.value(u"device"_s));
    const qint64 nodes = large.value(u"device_nodes"_s);
    progress(u"figure 17: the %1-node tree against the Qt SQL peer"_s.arg(formatCount(nodes)));
    TreeSetup s(folderFor(o, u"peer-tree"_s, o.large));
    // The device is selected before any run, so the timed part is the rebuild alone.
    s.select(device);
    PeerTree p;
    // PeerTree::build reads the columns by position (0 the identifier, 2 the name, 3 the quantity,
    // 4 the parent), so their order here must not change. The class is fetched without being
    // shown.
    const QString sql =
        u"select ID, %1, %2, QUANTITY, PARENT_ID from GetStructure_AsFull_MTA(?, 1, 'T', 'T')"_s.arg(
            QtSqlPeer::text(u"CLASS"_s, 20), QtSqlPeer::text(u"NAME"_s, 80));
    const auto [rebuilt, peerBuilt] = timePair(
        o.runs, [&] { return timedRebuild(s); },
        [&] {
            return timed([&] {
                p.build(peer, sql, device);
                settle(p.view());
            });
        });
    // The count comes from the peer's last build. A tree cut short would have been faster to
    // build, so a difference voids the figure.
    if (p.nodes() != nodes)
        throw Error(u"The peer's tree has %1 nodes, not %2"_s.arg(p.nodes()).arg(nodes));
    compareRow(179, u"Tree built, expanded and painted"_s, formatCount(nodes) + u" nodes"_s, rebuilt,
               peerBuilt, 1.0, u"tree-vs-peer"_s);
}

void usageFigures(const Options& o, QtSqlPeer& peer)
{
    const Manifest m = Manifest::read(o.usage);
    const qint32 part = qint32(m.value(u"used"_s));
    const qint64 places = m.value(u"used_places"_s);
    progress(u"figure 17: where-used and compare against the Qt SQL peer"_s);
    TreeSetup s(folderFor(o, u"peer-usage"_s, o.usage));
    // Both forms are made and shown before the timing, so the runs include painting but not the
    // creation of the windows.
    TUsageForm usage(*s.dm, s.page->options());
    TCompareForm compare(*s.dm->TarvelaDB);
    usage.show();
    compare.show();
    Connection& db = *s.dm->TarvelaDB;

    PeerTree p;
    const QString usageSql = u"select ID, %1, %2, QUANTITY, PARENT_ID from GetUsage_AsTree(?, 1, 'T')"_s.arg(
        QtSqlPeer::text(u"CLASS"_s, 20), QtSqlPeer::text(u"NAME"_s, 80));
    const auto [used, peerUsed] = timePair(
        o.runs,
        [&] {
            return timed([&] {
                // Reading, filling, expanding and painting all count, because the peer's build
                // does the same four steps in one call.
                usage.UsageModel->setTree(readWhereUsedTree(db, part, true), s.page->captionFields());
                usage.UsageTV->expandAll();
                settle(usage.UsageTV);
            });
        },
        [&] {
            return timed([&] {
                p.build(peer, usageSql, part);
                settle(p.view());
            });
        });
    if (p.nodes() != places)
        throw Error(u"The peer's where-used tree has %1 nodes, not %2"_s.arg(p.nodes()).arg(places));
    compareRow(180, u"Where-used tree, filled and expanded"_s, formatCount(places) + u" places"_s, used,
               peerUsed, 1.0, u"where-used-vs-peer"_s);

    const qint32 first = qint32(m.value(u"device"_s));
    const qint32 second = qint32(m.value(u"variant"_s));
    // The pair is set once, outside the clock; each run repeats only the refresh and the painting.
    compare.setMechanisms({.ID = first, .Quantity = 1, .Class = {}, .Name = {}},
                          {.ID = second, .Quantity = 1, .Class = {}, .Name = {}});
    PeerCompare pc;
    const auto [compared, peerCompared] = timePair(
        o.runs,
        [&] {
            return timed([&] {
                compare.RefreshCompare();
                settle(compare.CompareSG);
            });
        },
        [&] {
            return timed([&] {
                pc.compare(peer, first, second);
                settle(pc.view());
            });
        });
    // The peer makes one row for each mechanism found in either device. A different count in the
    // program's table would mean that the two did not do the same work.
    if (pc.rows() != compare.Model->rowCount())
        throw Error(u"The peer's compare has %1 rows, the program's %2"_s.arg(pc.rows()).arg(
            compare.Model->rowCount()));
    compareRow(181, u"Compare of two devices, table filled"_s,
               formatCount(m.value(u"device_nodes"_s)) + u"-node devices"_s, compared, peerCompared, 1.0,
               u"compare-vs-peer"_s);
}

} // namespace

// The blocks matter: every QtSqlPeer registers its connection under the same fixed name, so the
// first must be destroyed before the second is made.
void figurePeer(const Options& o)
{
    {
        QtSqlPeer peer(o.large);
        listFigures(o, peer);
        treeFigure(o, peer);
    }
    // Without a usage catalogue the where-used and compare rows are left out, and their verdicts
    // with them.
    if (!o.usage.isEmpty()) {
        QtSqlPeer peer(o.usage);
        usageFigures(o, peer);
    }
}

} // namespace tarvela::bench
