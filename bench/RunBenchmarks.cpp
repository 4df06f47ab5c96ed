// tarvela-bench: the performance figures on large catalogues, each against a
// baseline measured in the same run, printed as one table followed by one
// "TARGET <name> ratio=<x> limit=<y> holds|falls-short" line per target.
//
//   tarvela-bench --small DB --large DB --wide-small DB --wide-large DB [--usage DB]
//                 [--memory-small DB --memory-large DB]
//                 --bin DIR --work DIR [--runs N] [--isql PATH] [--figures 1,2,...]
//
// DB files come from tarvela-generate (with their manifests): small is the
// 1,000-mechanism catalogue, large the 1,000,000-mechanism one with the
// 100,000-node device and the deep chain, wide-small and wide-large hold the
// compositions of 10,000 and 100,000 rows, usage the part used in 100,000
// places and the two versions of a 100,000-node device, memory-small and
// memory-large the devices of 10,000 and 1,000,000 nodes. DIR holds the probe programs; the
// working folders go under --work. Times are medians of --runs runs.
#include "BenchFigures.h"

#include "app/Application.h"
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "data/FbClient.h"
#include "data/Statement.h"
#include "data/Table.h"
#include "usage/Compare.h"
#include "usage/CompareUnit.h"
#include "usage/UsageModels.h"
#include "usage/UsageReading.h"
#include "usage/UsageUnit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace tarvela;
using namespace tarvela::bench;

namespace {

// ---------------------------------------------------------------- figures 1 and 2

void figureList(const Options& o)
{
    const Manifest small = Manifest::read(o.small);
    const Manifest large = Manifest::read(o.large);
    const QString smallSize = formatCount(small.value(QStringLiteral("mechanisms")));
    const QString largeSize = formatCount(large.value(QStringLiteral("mechanisms")));
    progress(
        QStringLiteral("figure 1: opening the mechanism table, %1 against %2").arg(largeSize, smallSize));

    ListSetup a(folderFor(o, QStringLiteral("list-small"), o.small));
    ListSetup b(folderFor(o, QStringLiteral("list-large"), o.large));
    const int runs = 3 * o.runs;

    auto open = [](ListSetup& s) {
        s.dm->MechanismT->close();
        settle(s.grid());
        return timed([&] {
            s.dm->MechanismT->open();
            settle(s.grid());
        });
    };
    const auto [openSmall, openLarge] = timePair(
        runs, [&] { return open(a); }, [&] { return open(b); });
    const double openRatio = openLarge / openSmall;
    addRow(10, {QStringLiteral("1 Open MechanismT, first screen of the grid"), largeSize,
                formatTime(openLarge), QStringLiteral("the same on ") + smallSize, formatTime(openSmall),
                openRatio, QStringLiteral("<= 1.5")});
    g_verdicts.push_back({QStringLiteral("open-mechanism-table"), openRatio, 1.5, false, 10});

    progress(QStringLiteral("figure 2: a class filter change, %1 against %2").arg(largeSize, smallSize));
    // All five classes, as after login.
    for (ListSetup* s : {&a, &b}) {
        s->list->Start();
        settle(s->grid());
    }
    // Makes current the first row from the eleventh on that is a part (or is not).
    auto rowNearTheTop = [](ListSetup& s, bool part) {
        Table& t = *s.dm->MechanismT;
        for (int row = 10;; ++row) {
            t.moveTo(row);
            if (t.currentRow() != row)
                throw Error(QStringLiteral("The catalogue has no fitting row near the top"));
            if ((s.dm->MechanismTClass->asString().trimmed() == u"Деталь") == part)
                break;
        }
        settle(s.grid());
        return s.dm->MechanismTID->asInteger();
    };
    // Leaves the parts out or takes them back in; returns the time and the current identifier.
    auto toggle = [](ListSetup& s) {
        const double seconds = timed([&] {
            invoke(s.list->Mech_ShowComponentsMI);
            settle(s.grid());
        });
        return std::pair{seconds, s.dm->MechanismTID->asInteger()};
    };
    // A row that stays through both changes, and a part, which the first
    // change leaves out (the search for it reads on past where it stood).
    std::vector<double> times[2][3]; // [catalogue][out, back in, current row dropped]
    for (int i = 0; i < runs + 1; ++i) {
        for (int k = 0; k < 2; ++k) {
            ListSetup& s = k == 0 ? a : b;
            const qint32 kept = rowNearTheTop(s, false);
            const auto out = toggle(s);
            const auto in = toggle(s);
            if (out.second != kept || in.second != kept)
                throw Error(QStringLiteral("The filter change lost the current row"));
            rowNearTheTop(s, true);
            const auto dropped = toggle(s);
            if (s.dm->MechanismT->currentRow() != 0)
                throw Error(QStringLiteral("The filter change left a dropped row current"));
            toggle(s);
            if (i == 0)
                continue; // warm-up
            times[k][0].push_back(out.first);
            times[k][1].push_back(in.first);
            times[k][2].push_back(dropped.first);
        }
    }
    const QString titles[3] = {QStringLiteral("2 Class filter change: parts left out"),
                               QStringLiteral("2 Class filter change: parts taken back"),
                               QStringLiteral("2 Class filter change: current part left out")};
    double worst = 0;
    for (int m = 0; m < 3; ++m) {
        const double large = median(times[1][m]);
        const double small = median(times[0][m]);
        worst = qMax(worst, large / small);
        addRow(20 + m, {titles[m], largeSize, formatTime(large), QStringLiteral("the same on ") + smallSize,
                        formatTime(small), large / small, QStringLiteral("<= 1.5")});
    }
    g_verdicts.push_back({QStringLiteral("class-filter-change"), worst, 1.5, false, 20});
}

// ---------------------------------------------------------------- figure 7

void figureLastRow(const Options& o)
{
    const Manifest large = Manifest::read(o.large);
    const QString largeSize = formatCount(large.value(QStringLiteral("mechanisms")));
    progress(QStringLiteral("figure 7: Ctrl+End in the mechanism grid, %1, against the bare fetch loop")
                 .arg(largeSize));

    ListSetup s(folderFor(o, QStringLiteral("last-row-large"), o.large));
    Table& table = *s.dm->MechanismT;
    DBGrid* grid = s.grid();
    // One press, from the first screen to the last row painted.
    auto lastRow = [&] {
        table.close();
        table.open();
        settle(grid);
        grid->setFocus();
        const double seconds = timed([&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QApplication::sendEvent(grid, &key);
            settle(grid);
        });
        if (!table.allFetched() || table.currentRow() != table.rowCount() - 1 ||
            grid->currentIndex().row() != table.rowCount() - 1)
            throw Error(QStringLiteral("Ctrl+End did not reach the last row"));
        return seconds;
    };
    table.open();
    BareLoop bare(*s.dm->TarvelaDB, *s.dm->TarvelaTr, table.selectText(), {});
    qint64 fetched = 0;
    const auto [press, loop] = timePair(o.runs, lastRow, [&] { return bare.time(&fetched); });
    if (fetched != table.rowCount())
        throw Error(QStringLiteral("The grid holds %1 rows and the table's statement gives %2")
                        .arg(table.rowCount())
                        .arg(fetched));
    const double ratio = press / loop;
    addRow(70, {QStringLiteral("7 Ctrl+End in the mechanism grid, last row painted"),
                formatCount(fetched) + QStringLiteral(" mechanisms"), formatTime(press),
                QStringLiteral("bare fetch loop, the table's statement"), formatTime(loop), ratio,
                QStringLiteral("<= 1.5")});
    g_verdicts.push_back({QStringLiteral("last-row-vs-fetch-loop"), ratio, 1.5, false, 70});
}

// ---------------------------------------------------------------- figure 11

// The tree procedure on chains of growing depth, processor time of the
// bench's thread per row through the client library (the embedded engine
// works in it), beside the baseline procedure on the same chains. A chain
// reads in milliseconds, whose wall times spread by a third on a busy
// machine: each side is the minimum over rounds of the median of the runs,
// with at least 15 runs a round.
void figureDepth(const Options& o)
{
    const Manifest large = Manifest::read(o.large);
    const int depths[] = {225, 450, 900, 1800};
    progress(QStringLiteral("figure 11: the tree procedure on chains of 225 to 1,800 levels"));
    BenchConnection c(o.large);
    double perRow[std::size(depths)] = {};
    for (std::size_t i = 0; i < std::size(depths); ++i) {
        const qint64 chain = large.value(QStringLiteral("chain_%1").arg(depths[i]));
        const QVariantList parameters{QVariant(chain)};
        BareLoop current(*c.db, *c.tr, "select * from GetStructure_AsFull_MTA(?, 1, 'T', 'T')", parameters);
        BareLoop before(*c.db, *c.tr, "select * from Baseline_AsFull_MTA(?, 1, 'T', 'T')", parameters);
        qint64 rows[2] = {0, 0};
        const auto [now, then] = timePairSteady(
            3, qMax(15, o.runs), [&] { return current.cpuTime(&rows[0]); },
            [&] { return before.cpuTime(&rows[1]); });
        if (rows[0] != depths[i] || rows[1] != depths[i])
            throw Error(QStringLiteral("The chain of %1 levels gave %2 rows (baseline: %3)")
                            .arg(depths[i])
                            .arg(rows[0])
                            .arg(rows[1]));
        perRow[i] = now / depths[i];
        addRow(110 + int(i), {QStringLiteral("11 Tree procedure on a chain, per row"),
                              formatCount(depths[i]) + QStringLiteral(" levels"),
                              formatTime(perRow[i]) + QStringLiteral(" (") + formatTime(now) + u')',
                              QStringLiteral("baseline procedure, per row"),
                              formatTime(then / depths[i]) + QStringLiteral(" (") + formatTime(then) + u')',
                              -1, QString()});
    }
    const double growth = perRow[3] / perRow[2];
    addRow(114, {QStringLiteral("11 Growth of the time per row from 900 to 1,800 levels"), QString(),
                 formatTime(perRow[3]), QStringLiteral("at 900 levels"), formatTime(perRow[2]), growth,
                 QStringLiteral("<= 1.3")});
    g_verdicts.push_back({QStringLiteral("tree-per-row-900-to-1800-levels"), growth, 1.3, false, 114});
}

// ---------------------------------------------------------------- figure 12

// The class filter change in the program as a user has it after login: the
// main window with the mechanism list, the structure table and the tree wired
// to the data module, the current row (one that stays) at row 10, at 10 %,
// at 50 % and at the end of the list. The baseline is a bare loop in the same
// process that prepares the statement of the new filter and fetches the rows
// the search reads: those up to the current row.
void figureWiredFilter(const Options& o)
{
    const Manifest large = Manifest::read(o.large);
    const qint64 total = large.value(QStringLiteral("mechanisms"));
    progress(QStringLiteral("figure 12: a class filter change in the wired program, %1 mechanisms")
                 .arg(formatCount(total)));
    const QString folder = folderFor(o, QStringLiteral("wired-large"), o.large);
    const QString old = QDir::currentPath();
    QDir::setCurrent(folder);
    auto units = std::make_unique<ProgramInstances>();
    QDir::setCurrent(old);
    TMainForm& form = *units->MainForm;
    TMainDM& dm = *units->MainDM;
    form.show();
    connectIn(dm, folder);
    dm.MechanismT->open();
    form.MechanismGB->show();
    form.StructurePC->show();
    form.mechanismList->Start();
    form.structureTable->Start();
    form.structureTree->Start();
    DBGrid* grid = form.mechanismList->MechanismDBG;
    settle(grid);
    Table& t = *dm.MechanismT;

    // The first row from the position on, forward or (step -1) back, that is
    // not a part, made current.
    auto keptRowFrom = [&](int position, int step) {
        for (int row = position;; row += step) {
            t.moveTo(row);
            if (t.currentRow() != row)
                throw Error(QStringLiteral("The catalogue has no row to keep from row %1").arg(position));
            if (dm.MechanismTClass->asString().trimmed() != u"Деталь")
                break;
        }
        settle(grid);
        return dm.MechanismTID->asInteger();
    };
    auto toggle = [&] {
        const double seconds = timed([&] {
            invoke(form.mechanismList->Mech_ShowComponentsMI);
            settle(grid);
        });
        return seconds;
    };
    BenchConnection c(o.large);
    const qint64 last = total - 1;
    const struct
    {
        const char* name;
        qint64 row;
    } positions[] = {{"row 10", 10}, {"10 %", total / 10}, {"50 %", total / 2}, {"the end", last}};
    int order = 120;
    std::optional<double> memoryRise; // KiB, over the last change from the end (below 0: memory fell)
    double rowBytes = 0;
    for (const auto& p : positions) {
        std::vector<double> changes, loops;
        qint64 rowsRead = 0;
        for (int i = 0; i < qMax(3, o.runs / 2) + 1; ++i) {
            // From the end, the kept row is the last one that is not a part.
            const qint32 kept = keptRowFrom(int(p.row), p.row == last ? -1 : 1);
            const long residentBefore = residentKiB();
            const bool peakReset = p.row == last && resetPeakResident();
            const double out = toggle();
            if (peakReset) {
                memoryRise = double(peakResidentKiB() - residentBefore);
                rowBytes = double(t.rowCount()) * (t.layout().length() + sizeof(char*)) / 1024;
            }
            if (dm.MechanismTID->asInteger() != kept)
                throw Error(QStringLiteral("The filter change lost the current row"));
            rowsRead = t.currentRow() + 1;
            // A new filter is a new statement: the loop prepares its own.
            const double loop = timed([&] { BareLoop(*c.db, *c.tr, t.selectText(), {}).run(rowsRead); });
            toggle(); // the parts back, the full list for the next round
            if (i == 0)
                continue; // warm-up
            changes.push_back(out);
            loops.push_back(loop);
        }
        const double change = median(changes);
        const double loop = median(loops);
        // No target: the program's class change is judged against the Qt SQL
        // peer (figure 17); near the top a repaint of the grid alone costs more
        // than the bare loop of a few rows.
        addRow(order++,
               {QStringLiteral("  (no target) class filter change in the wired program, current row at ") +
                    QString::fromLatin1(p.name),
                formatCount(rowsRead) + QStringLiteral(" rows read"), formatTime(change),
                QStringLiteral("bare fetch loop of those rows"), formatTime(loop), change / loop, QString()});
    }
    // The change from the end drops the rows of the whole list and reads half
    // of them again: the peak may rise by what it keeps, no more.
    if (memoryRise) {
        const double rise = qMax(0.0, *memoryRise);
        const double ratio = rise / rowBytes;
        addRow(order, {QStringLiteral("12 Peak memory rise during the change from the end"), QString(),
                       QString::asprintf("%.1f MiB", rise / 1024), QStringLiteral("the rows it keeps"),
                       QString::asprintf("%.1f MiB", rowBytes / 1024), ratio, QStringLiteral("<= 1")});
        g_verdicts.push_back(
            {QStringLiteral("wired-filter-change-memory-vs-rows-kept"), ratio, 1.0, false, 121});
    }
    units.reset();
}

// ---------------------------------------------------------------- figure 3

void figureTree(const Options& o)
{
    const Manifest large = Manifest::read(o.large);
    const qint32 device = qint32(large.value(QStringLiteral("device")));
    const qint64 nodes = large.value(QStringLiteral("device_nodes"));
    progress(QStringLiteral("figure 3: RebuildStructureTree of %1 nodes against the bare fetch loop")
                 .arg(formatCount(nodes)));

    TreeSetup s(folderFor(o, QStringLiteral("tree-large"), o.large));
    const QByteArray sql = "select * from GetStructure_AsFull_MTA(?, ?, ?, ?)";
    auto bareFor = [&](qint32 id) {
        // The parameters as the tree page sets them: integers, then one-letter texts.
        return std::make_unique<BareLoop>(*s.dm->TarvelaDB, *s.dm->TarvelaTr, sql,
                                          QVariantList{QVariant(qint64(id)), QVariant(qint64(1)),
                                                       QVariant(QStringLiteral("T")),
                                                       QVariant(QStringLiteral("T"))});
    };

    s.select(device);
    auto bare = bareFor(device);
    qint64 fetched = 0;
    const auto [rebuild, loop] = timePair(
        o.runs, [&] { return timedRebuild(s); }, [&] { return bare->time(&fetched); });
    if (fetched != nodes || s.page->model->tree().size() != nodes + 1)
        throw Error(QStringLiteral("The device's breakdown has %1 rows and the tree %2 nodes, not %3")
                        .arg(fetched)
                        .arg(s.page->model->tree().size())
                        .arg(nodes));
    const double ratio = rebuild / loop;
    addRow(30, {QStringLiteral("3 RebuildStructureTree, tree filled and expanded"),
                formatCount(nodes) + QStringLiteral(" nodes"), formatTime(rebuild),
                QStringLiteral("bare fetch loop, same procedure"), formatTime(loop), ratio,
                QStringLiteral("<= 1.5")});
    g_verdicts.push_back({QStringLiteral("tree-rebuild-vs-fetch-loop"), ratio, 1.5, false, 30});

    // The tree's expand commands on the tree just built, from all collapsed
    // until the view has painted, within the rebuild's limit.
    struct ExpandCommand
    {
        const char* verdict;
        QString label;
        QAction* item;
    };
    const ExpandCommand commands[] = {
        {"tree-expand-all-vs-fetch-loop", QStringLiteral("  \"Развернуть всё\" from all collapsed"),
         s.page->Tree_ExpandAllMI},
        {"tree-expand-to-level-9-vs-fetch-loop",
         QStringLiteral("  \"Развернуть до уровня\" 9 from all collapsed"), s.page->Tree_ExpandToMIs.at(8)},
    };
    for (const ExpandCommand& command : commands) {
        auto expand = [&] {
            s.page->StructureTV->collapseAll();
            settle(s.page->StructureTV);
            return timed([&] {
                command.item->trigger();
                settle(s.page->StructureTV);
            });
        };
        const auto [expanded, bareLoop] = timePair(o.runs, expand, [&] { return bare->time(); });
        const double expandRatio = expanded / bareLoop;
        addRow(30, {command.label, formatCount(nodes) + QStringLiteral(" nodes"), formatTime(expanded),
                    QStringLiteral("bare fetch loop, same procedure"), formatTime(bareLoop), expandRatio,
                    QStringLiteral("<= 1.5")});
        g_verdicts.push_back({QString::fromLatin1(command.verdict), expandRatio, 1.5, false, 30});
    }

    if (large.has(QStringLiteral("chain"))) {
        const qint32 chain = qint32(large.value(QStringLiteral("chain")));
        const qint64 depth = large.value(QStringLiteral("chain_depth"));
        s.select(chain);
        auto chainBare = bareFor(chain);
        const auto [chainRebuild, chainLoop] = timePair(
            qMax(1, o.runs / 2), [&] { return timedRebuild(s); }, [&] { return chainBare->time(); });
        addRow(31, {QStringLiteral("  (no target) the same for the deep chain"),
                    formatCount(depth) + QStringLiteral(" levels"), formatTime(chainRebuild),
                    QStringLiteral("bare fetch loop, same procedure"), formatTime(chainLoop),
                    chainRebuild / chainLoop, QString()});
    }
    // The same rebuild over the tree procedure as it stood before (bench/BaselineTree.sql).
    progress(QStringLiteral("figure 3: RebuildStructureTree of %1 nodes against the baseline procedure")
                 .arg(formatCount(nodes)));
    TreeSetup before(folderFor(o, QStringLiteral("tree-baseline"), o.large));
    before.useProcedure(QStringLiteral("Baseline_AsFull_MTA"));
    before.select(device);
    s.select(device);
    const auto [current, baseline] = timePair(
        o.runs, [&] { return timedRebuild(s); }, [&] { return timedRebuild(before); });
    if (before.page->model->tree().size() != s.page->model->tree().size())
        throw Error(QStringLiteral("The baseline procedure gave a tree of %1 nodes, the catalogue's of %2")
                        .arg(before.page->model->tree().size())
                        .arg(s.page->model->tree().size()));
    // No target: what is left of the rebuild against its bare fetch (figure 3's
    // first row) is the engine's work per row, which only a schema change could cut.
    addRow(33, {QStringLiteral("  (no target) RebuildStructureTree, the catalogue's tree procedure"),
                formatCount(nodes) + QStringLiteral(" nodes"), formatTime(current),
                QStringLiteral("the same, baseline procedure"), formatTime(baseline), current / baseline,
                QString()});
}

// ---------------------------------------------------------------- figure 4

void figureProcedures(const Options& o)
{
    struct Procedure
    {
        QString name;
        QByteArray sql;
        QString idKey;     // the manifest key of the mechanism; empty: no parameters
        QString countKey;  // what the time is divided by
        QString countWhat; // "rows" or "mechanisms counted"
    };
    const Procedure procedures[] = {
        {QStringLiteral("GetStructure_AsDirect_T"), "select * from GetStructure_AsDirect_T(?, 'T')",
         QStringLiteral("kit"), QStringLiteral("wide_rows"), QStringLiteral("rows")},
        {QStringLiteral("GetStructure_AsInDirect_TG"), "select * from GetStructure_AsInDirect_TG(?, 'T')",
         QStringLiteral("wide"), QStringLiteral("wide_leaves"), QStringLiteral("rows")},
        {QStringLiteral("GetStructure_AsFull_TG"), "select * from GetStructure_AsFull_TG(?, 'T')",
         QStringLiteral("wide"), QStringLiteral("wide_rows"), QStringLiteral("rows")},
        {QStringLiteral("GetStructure_AsFull_MTA"), "select * from GetStructure_AsFull_MTA(?, 1, 'T', 'T')",
         QStringLiteral("wide"), QStringLiteral("wide_rows"), QStringLiteral("rows")},
        {QStringLiteral("GetStatistics_AsRegistered"), "select * from GetStatistics_AsRegistered", QString(),
         QStringLiteral("mechanisms"), QStringLiteral("mechanisms counted")},
    };
    const Manifest manifests[2] = {Manifest::read(o.wideSmall), Manifest::read(o.wideLarge)};
    const QString files[2] = {o.wideSmall, o.wideLarge};
    progress(QStringLiteral("figure 4: the five procedures at %1 and %2 rows")
                 .arg(formatCount(manifests[0].value(QStringLiteral("wide_rows"))),
                      formatCount(manifests[1].value(QStringLiteral("wide_rows")))));

    BenchConnection sides[2] = {BenchConnection(files[0]), BenchConnection(files[1])};
    for (const Procedure& p : procedures) {
        double perUnit[2] = {0, 0};
        qint64 counts[2] = {0, 0};
        double medians[2] = {0, 0};
        std::unique_ptr<BareLoop> loops[2];
        for (int k = 0; k < 2; ++k) {
            QVariantList parameters;
            if (!p.idKey.isEmpty())
                parameters.append(QVariant(qint64(manifests[k].value(p.idKey))));
            loops[k] = std::make_unique<BareLoop>(*sides[k].db, *sides[k].tr, p.sql, parameters);
            counts[k] = manifests[k].value(p.countKey);
        }
        qint64 rows[2] = {0, 0};
        const auto [small, large] = timePairSteady(
            3, o.runs, [&] { return loops[0]->cpuTime(&rows[0]); },
            [&] { return loops[1]->cpuTime(&rows[1]); });
        medians[0] = small;
        medians[1] = large;
        for (int k = 0; k < 2; ++k) {
            if (p.countWhat == u"rows" && rows[k] != counts[k])
                throw Error(
                    QStringLiteral("%1 gave %2 rows, not %3").arg(p.name).arg(rows[k]).arg(counts[k]));
            perUnit[k] = medians[k] / double(counts[k]);
        }
        const double growth = perUnit[1] / perUnit[0];
        addRow(40, {QStringLiteral("4 ") + p.name + QStringLiteral(", per ") +
                        (p.countWhat == u"rows" ? QStringLiteral("row") : QStringLiteral("mechanism")),
                    formatCount(counts[1]) + u' ' + p.countWhat,
                    formatTime(perUnit[1]) + QStringLiteral(" (") + formatTime(medians[1]) + u')',
                    QStringLiteral("at ") + formatCount(counts[0]),
                    formatTime(perUnit[0]) + QStringLiteral(" (") + formatTime(medians[0]) + u')', growth,
                    QStringLiteral("<= 1.3")});
        g_verdicts.push_back({QStringLiteral("per-row-") + p.name, growth, 1.3, false, 40});
    }
}

// ---------------------------------------------------------------- figure 8

// The where-used window and the compare window as the commands open them,
// over the tree page whose options they follow.
struct UsageSetup : TreeSetup
{
    std::unique_ptr<TUsageForm> usage;
    std::unique_ptr<TCompareForm> compare;

    explicit UsageSetup(const QString& folder) : TreeSetup(folder)
    {
        usage = std::make_unique<TUsageForm>(*dm, page->options());
        compare = std::make_unique<TCompareForm>(*dm->TarvelaDB);
        usage->show();
        compare->show();
    }
    ~UsageSetup()
    {
        compare.reset();
        usage.reset();
    }
};

// Times three things over one setup: the where-used tree alone, the whole where-used window, and
// the compare of two devices. The catalogue has to be generated with --used, --device and
// --variant together, as the part, the device and its second version are all looked up in its
// manifest.
void figureUsage(const Options& o)
{
    const Manifest m = Manifest::read(o.usage);
    const qint32 part = qint32(m.value(QStringLiteral("used")));
    const qint64 places = m.value(QStringLiteral("used_places"));
    // The devices above the part. For 100,000 places the generator makes 25,000 assemblies in
    // 2,500 modules under 250 devices, so the totals should have 250 rows.
    const qint64 tops = m.value(QStringLiteral("used_tops"));
    progress(QStringLiteral("figure 8: where-used tree of a part in %1 places against the bare fetch loop")
                 .arg(formatCount(places)));
    UsageSetup s(folderFor(o, QStringLiteral("usage"), o.usage));
    Connection& db = *s.dm->TarvelaDB;
    TUsageForm& w = *s.usage;
    s.select(part);

    // The tree as the window reads and shows it.
    auto tree = [&] {
        // Reading the rows, building the model, expanding and painting are timed as one, since the
        // user waits for all of it.
        return timed([&] {
            w.UsageModel->setTree(readWhereUsedTree(db, part, true), s.page->captionFields());
            w.UsageTV->expandAll();
            settle(w.UsageTV);
        });
    };
    // The parameters as the reader binds them.
    BareLoop treeLoop(db, *s.dm->TarvelaTr, "select * from GetUsage_AsTree(?, ?, ?)",
                      {QVariant(qint64(part)), QVariant(qint64(1)), QVariant(QStringLiteral("T"))});
    BareLoop totalsLoop(db, *s.dm->TarvelaTr, "select * from GetUsage_AsTotals(?)", {QVariant(qint64(part))});
    qint64 fetched = 0;
    const auto [built, loop] = timePair(o.runs, tree, [&] { return treeLoop.time(&fetched); });
    // No node is added here, unlike in the structure tree of figure 3: the nodes are as many as
    // the rows, one for each place.
    if (fetched != places || w.UsageModel->tree().size() != places)
        throw Error(QStringLiteral("The where-used tree has %1 rows and %2 nodes, not %3")
                        .arg(fetched)
                        .arg(w.UsageModel->tree().size())
                        .arg(places));
    addRow(80, {QStringLiteral("8 Where-used tree, filled and expanded"),
                formatCount(places) + QStringLiteral(" places"), formatTime(built),
                QStringLiteral("bare fetch loop, same procedure"), formatTime(loop), built / loop,
                QStringLiteral("<= 1.5")});
    g_verdicts.push_back({QStringLiteral("where-used-tree-vs-fetch-loop"), built / loop, 1.5, false, 80});

    // The whole window: the tree and the totals.
    const auto [refresh, loops] = timePair(
        qMax(1, o.runs / 2),
        [&] {
            // One call refreshes both halves of the window, so both views must settle before the
            // clock stops; the baseline is accordingly the sum of two loops.
            return timed([&] {
                w.RefreshUsage();
                settle(w.UsageTV);
                settle(w.TotalsSG);
            });
        },
        [&] { return treeLoop.time() + totalsLoop.time(); });
    // Checked after the timing, on what the last refresh left in the window.
    if (w.TotalsModel->rowCount() != tops)
        throw Error(
            QStringLiteral("The totals have %1 rows, not %2").arg(w.TotalsModel->rowCount()).arg(tops));
    addRow(81, {QStringLiteral("  (no target) the where-used window, tree and totals"),
                formatCount(tops) + QStringLiteral(" top-level"), formatTime(refresh),
                QStringLiteral("bare fetch loops, both procedures"), formatTime(loops), refresh / loops,
                QString()});

    // Two versions of a device compared: both full compositions read,
    // compared, sorted and shown.
    const qint32 first = qint32(m.value(QStringLiteral("device")));
    const qint32 second = qint32(m.value(QStringLiteral("variant")));
    const qint64 nodes = m.value(QStringLiteral("device_nodes"));
    progress(
        QStringLiteral("figure 8: compare of two %1-node devices against fetching both full compositions")
            .arg(formatCount(nodes)));
    TCompareForm& c = *s.compare;
    // One piece of each, so that the quantities on both sides are on the same footing. Set once,
    // before the timing; each run then repeats the refresh alone.
    c.setMechanisms({.ID = first, .Quantity = 1, .Class = {}, .Name = {}},
                    {.ID = second, .Quantity = 1, .Class = {}, .Name = {}});
    const QByteArray full = "select * from GetStructure_AsFull_TG(?, ?)";
    // A loop for each device, run one after the other and added up, as the compare has to read
    // both compositions in full.
    BareLoop firstLoop(db, *s.dm->TarvelaTr, full, {QVariant(qint64(first)), QVariant(QStringLiteral("T"))});
    BareLoop secondLoop(db, *s.dm->TarvelaTr, full,
                        {QVariant(qint64(second)), QVariant(QStringLiteral("T"))});
    qint64 rows[2] = {0, 0};
    const auto [compared, fetchedBoth] = timePair(
        o.runs,
        [&] {
            return timed([&] {
                c.RefreshCompare();
                settle(c.CompareSG);
            });
        },
        [&] { return firstLoop.time(&rows[0]) + secondLoop.time(&rows[1]); });
    // The second version has a new part, another copy of the last module and one more piece of the
    // first, so rows of each of the four kinds must turn up. The result also can't be shorter than
    // the longer composition, because a mechanism found on one side alone still takes a row.
    const CompareSummary summary = summarize(c.Model->allRows());
    if (summary.added == 0 || summary.removed == 0 || summary.changed == 0 || summary.equal == 0 ||
        c.Model->allRows().size() < qMax(rows[0], rows[1]))
        throw Error(QStringLiteral("The compare found %1").arg(summaryText(summary)));
    addRow(82,
           {QStringLiteral("8 Compare of two devices, table filled"),
            formatCount(rows[0]) + QStringLiteral(" and ") + formatCount(rows[1]) + QStringLiteral(" rows"),
            formatTime(compared), QStringLiteral("bare fetch loops of both full compositions"),
            formatTime(fetchedBoth), compared / fetchedBoth, QStringLiteral("<= 1.5")});
    g_verdicts.push_back({QStringLiteral("compare-vs-fetch-loops"), compared / fetchedBoth, 1.5, false, 82});
}

// ---------------------------------------------------------------- whole processes

QString readText(const QString& file)
{
    // A file that can't be opened gives an empty text, not an error; the check of the probe's
    // output then fails on it and reports the empty text.
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

// Set in main() before the first child is started; checked() names it in its message, so that the
// reason for a failed child can be looked up.
QString g_childLog; // standard error of the child processes

// Given to each child process started here. With the offscreen platform the windows need no
// display, and the second entry turns off the messages of Qt's platform categories.
const QStringList g_environment = {QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                                   QStringLiteral("QT_LOGGING_RULES=qt.qpa.*=false")};

ProcessRun checked(const ProcessRun& run, const QString& what)
{
    if (run.exitCode != 0)
        throw Error(QStringLiteral("%1 ended with exit code %2 (see %3)")
                        .arg(what)
                        .arg(run.exitCode)
                        .arg(g_childLog));
    return run;
}

// One run of the rebuild probe on a device of a catalogue, in a working
// folder of that catalogue; checks the nodes it reports.
ProcessRun runRebuildProbe(const Options& o, const QString& folder, qint32 device, qint64 nodes, bool rebuild)
{
    const QString probe = QDir(o.bin).filePath(QStringLiteral("tarvela-rebuild-probe"));
    const QString probeOut = QDir(folder).filePath(QStringLiteral("probe.out"));
    QStringList args{QStringLiteral("--device"), QString::number(device)};
    if (!rebuild)
        args.append(QStringLiteral("--no-rebuild"));
    const ProcessRun run =
        checked(runProcess(probe, args, folder, probeOut, g_environment, g_childLog), probe);
    const QString out = readText(probeOut);
    // With the rebuild, the tree has one node more than the breakdown has rows; without it, the
    // tree is still empty and the probe prints 0.
    const qint64 expected = rebuild ? nodes + 1 : 0;
    // The blank after the number is part of the test: without it, an expected 10 would also accept
    // "nodes=100".
    if (!out.startsWith(QStringLiteral("nodes=%1 ").arg(expected)))
        throw Error(
            QStringLiteral("The rebuild probe printed \"%1\", expected %2 nodes").arg(out).arg(expected));
    return run;
}

void figureProcesses(const Options& o)
{
    const Manifest large = Manifest::read(o.large);
    const qint32 device = qint32(large.value(QStringLiteral("device")));
    const qint64 nodes = large.value(QStringLiteral("device_nodes"));
    const QString folder = folderFor(o, QStringLiteral("probe-large"), o.large);
    const QString script = QDir(folder).filePath(QStringLiteral("tree.sql"));
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            throw Error(QStringLiteral("Cannot write %1").arg(script));
        f.write("select * from GetStructure_AsFull_MTA(" + QByteArray::number(device) + ", 1, 'T', 'T');\n");
    }
    progress(
        QStringLiteral("figure 3: the rebuild process against isql-fb, %1 nodes").arg(formatCount(nodes)));

    std::vector<double> probeTimes, isqlTimes;
    auto runIsql = [&] {
        return checked(runProcess(o.isql,
                                  {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                   QStringLiteral("-i"), script, QFileInfo(o.large).absoluteFilePath()},
                                  folder, QStringLiteral("/dev/null"), g_environment, g_childLog),
                       o.isql);
    };
    runRebuildProbe(o, folder, device, nodes, true);
    runIsql();
    for (int i = 0; i < o.runs; ++i) {
        probeTimes.push_back(runRebuildProbe(o, folder, device, nodes, true).seconds);
        isqlTimes.push_back(runIsql().seconds);
    }
    const double ratio = median(probeTimes) / median(isqlTimes);
    addRow(32, {QStringLiteral("3 Rebuild as a whole process"), formatCount(nodes) + QStringLiteral(" nodes"),
                formatTime(median(probeTimes)), QStringLiteral("isql-fb printing the rows to /dev/null"),
                formatTime(median(isqlTimes)), ratio, QStringLiteral("< 1")});
    g_verdicts.push_back({QStringLiteral("tree-rebuild-vs-isql"), ratio, 1.0, true, 32});
}

// ---------------------------------------------------------------- figure 5

// Peak memory of the rebuild process: per node of the tree, and the rise over
// the same process without the rebuild per node, on the device of shared
// names at three sizes and on the device of distinct names.
void figureMemory(const Options& o)
{
    const struct
    {
        const char* names;
        QString file;
        QString idKey;
        QString nodesKey;
    } devices[] = {
        {"shared names", o.memorySmall, QStringLiteral("device"), QStringLiteral("device_nodes")},
        {"shared names", o.large, QStringLiteral("device"), QStringLiteral("device_nodes")},
        {"shared names", o.memoryLarge, QStringLiteral("device"), QStringLiteral("device_nodes")},
        {"distinct names", o.wideLarge, QStringLiteral("wide"), QStringLiteral("wide_rows")},
    };
    int order = 50;
    for (const auto& d : devices) {
        const Manifest m = Manifest::read(d.file);
        const qint32 device = qint32(m.value(d.idKey));
        const qint64 nodes = m.value(d.nodesKey);
        const QString size = formatCount(nodes) + QStringLiteral(" nodes, ") + QString::fromLatin1(d.names);
        progress(QStringLiteral("figure 5: peak memory of the rebuild process, %1").arg(size));
        const QString folder = folderFor(o, QStringLiteral("memory-%1").arg(order), d.file);
        std::vector<double> peaks, bases;
        for (int i = 0; i < qMax(3, o.runs / 2); ++i) {
            peaks.push_back(double(runRebuildProbe(o, folder, device, nodes, true).maxRssKiB) * 1024);
            bases.push_back(double(runRebuildProbe(o, folder, device, nodes, false).maxRssKiB) * 1024);
        }
        const double peak = median(peaks);
        const double base = median(bases);
        const double rise = (peak - base) / double(nodes);
        addRow(order++, {QStringLiteral("5 Peak memory of the rebuild process, per node"), size,
                         QString::asprintf("%.0f B (%.1f MiB)", peak / double(nodes), peak / 1048576),
                         QStringLiteral("without the rebuild"), QString::asprintf("%.1f MiB", base / 1048576),
                         -1, QString()});
        // The smallest device's rise is mostly fixed costs (the engine's
        // caches, the view's first screen): it is shown, and judged at the
        // larger sizes only.
        const bool judged = &d != &devices[0];
        addRow(order++, {judged ? QStringLiteral("5 Rise over the process without the rebuild, per node")
                                : QStringLiteral("  (no target) rise per node, fixed costs dominate"),
                         size, QString::asprintf("%.0f B", rise), QStringLiteral("512 B per node"),
                         QStringLiteral("512 B"), rise / 512, judged ? QStringLiteral("<= 1") : QString()});
        if (judged)
            g_verdicts.push_back({QStringLiteral("memory-rise-per-node-%1-%2")
                                      .arg(nodes)
                                      .arg(QString::fromLatin1(d.names).replace(u' ', u'-')),
                                  rise / 512, 1.0, false, order});
    }
}

// The memory of the 100,000-node tree against the Qt SQL peer's: the rise of
// each whole process over its own run without the tree, per node; and the
// peak of the 10,000-node tree, where fixed costs weigh most, against the
// peer's peak.
ProcessRun runPeerProbe(const Options& o, const QString& folder, const QString& database, qint32 device,
                        qint64 nodes, bool build)
{
    const QString probe = QDir(o.bin).filePath(QStringLiteral("tarvela-peer-probe"));
    const QString probeOut = QDir(folder).filePath(QStringLiteral("peer-probe.out"));
    QStringList args{QStringLiteral("--database"), database, QStringLiteral("--device"),
                     QString::number(device)};
    if (!build)
        args.append(QStringLiteral("--no-build"));
    const ProcessRun run =
        checked(runProcess(probe, args, folder, probeOut, g_environment, g_childLog), probe);
    const QString out = readText(probeOut);
    if (!out.startsWith(QStringLiteral("nodes=%1 ").arg(build ? nodes : 0)))
        throw Error(QStringLiteral("The peer probe printed \"%1\", expected %2 nodes").arg(out).arg(nodes));
    return run;
}

void figurePeerMemory(const Options& o)
{
    const struct
    {
        QString file;
        bool peak; // judge the peak, else the rise per node
        int order;
    } devices[] = {{o.memorySmall, true, 176}, {o.large, false, 177}};
    for (const auto& d : devices) {
        const Manifest m = Manifest::read(d.file);
        const qint32 device = qint32(m.value(QStringLiteral("device")));
        const qint64 nodes = m.value(QStringLiteral("device_nodes"));
        progress(QStringLiteral("figure 17: memory of the %1-node tree against the Qt SQL peer")
                     .arg(formatCount(nodes)));
        const QString folder = folderFor(o, QStringLiteral("peer-memory-%1").arg(d.order), d.file);
        std::vector<double> program, programBase, peer, peerBase;
        for (int i = 0; i < qMax(3, o.runs / 2); ++i) {
            program.push_back(double(runRebuildProbe(o, folder, device, nodes, true).maxRssKiB) * 1024);
            programBase.push_back(double(runRebuildProbe(o, folder, device, nodes, false).maxRssKiB) * 1024);
            peer.push_back(double(runPeerProbe(o, folder, d.file, device, nodes, true).maxRssKiB) * 1024);
            peerBase.push_back(double(runPeerProbe(o, folder, d.file, device, nodes, false).maxRssKiB) *
                               1024);
        }
        const QString size = formatCount(nodes) + QStringLiteral(" nodes");
        if (d.peak) {
            const double ours = median(program);
            const double theirs = median(peer);
            addRow(d.order,
                   {QStringLiteral("17 Peak memory of the tree process"), size,
                    QString::asprintf("%.1f MiB", ours / 1048576), QStringLiteral("Qt SQL peer's process"),
                    QString::asprintf("%.1f MiB", theirs / 1048576), ours / theirs, QStringLiteral("<= 1")});
            g_verdicts.push_back(
                {QStringLiteral("tree-peak-memory-10000-vs-peer"), ours / theirs, 1.0, false, d.order});
        } else {
            const double ours = (median(program) - median(programBase)) / double(nodes);
            const double theirs = (median(peer) - median(peerBase)) / double(nodes);
            addRow(d.order, {QStringLiteral("17 Memory rise of the tree, per node"), size,
                             QString::asprintf("%.0f B", ours), QStringLiteral("Qt SQL peer's rise per node"),
                             QString::asprintf("%.0f B", theirs), ours / theirs, QStringLiteral("<= 1")});
            g_verdicts.push_back(
                {QStringLiteral("tree-memory-per-node-vs-peer"), ours / theirs, 1.0, false, d.order});
        }
    }
}

// QFile::copy() refuses to overwrite, so the target is removed first; this lets a working folder
// from an earlier run be used again.
void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw Error(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
}

void figureStartup(const Options& o)
{
    progress(QStringLiteral("figure 6: start-up against a minimal Qt Widgets program"));
    const QString folder = QDir(o.work).filePath(QStringLiteral("startup"));
    QDir().mkpath(folder + QStringLiteral("/profiles"));
    const QString assets = QStringLiteral(TARVELA_SOURCE_DIR "/assets");
    // The shipped settings, the tip of the day at start among them: the first
    // window the user sees is the tip's, over the main window.
    copyFile(assets + QStringLiteral("/config.ini"), folder + QStringLiteral("/config.ini"));
    copyFile(assets + QStringLiteral("/database.ini"), folder + QStringLiteral("/database.ini"));
    for (const QString& f : QDir(assets + QStringLiteral("/profiles")).entryList(QDir::Files))
        copyFile(assets + QStringLiteral("/profiles/") + f, folder + QStringLiteral("/profiles/") + f);

    const QString program = QDir(o.bin).filePath(QStringLiteral("tarvela-startup-probe"));
    const QString minimal = QDir(o.bin).filePath(QStringLiteral("tarvela-minimal-window"));
    // One whole process in the start-up folder, in seconds.
    auto secondsOf = [&](const QString& binary, const QStringList& arguments) {
        return checked(runProcess(binary, arguments, folder, QStringLiteral("/dev/null"), g_environment,
                                  g_childLog),
                       binary)
            .seconds;
    };
    const auto [startup, baseline] = timePair(
        3 * o.runs, [&] { return secondsOf(program, {}); }, [&] { return secondsOf(minimal, {}); });
    const double ratio = startup / baseline;
    addRow(60,
           {QStringLiteral("6 Start-up as shipped until its first window has painted"),
            QStringLiteral("whole process"), formatTime(startup), QStringLiteral("minimal Qt Widgets window"),
            formatTime(baseline), ratio, QStringLiteral("<= 1.5")});
    g_verdicts.push_back({QStringLiteral("startup"), ratio, 1.5, false, 60});
    // What of the difference any text costs: the same minimal window with one line of text.
    const auto [withText, bare] = timePair(
        3 * o.runs, [&] { return secondsOf(minimal, {QStringLiteral("--text")}); },
        [&] { return secondsOf(minimal, {}); });
    addRow(61, {QStringLiteral("  (no target) the minimal window with one line of text"),
                QStringLiteral("whole process"), formatTime(withText),
                QStringLiteral("minimal Qt Widgets window"), formatTime(bare), withText / bare, QString()});
}

// ---------------------------------------------------------------- report

} // namespace

namespace {

// The handler that was in place before main() installed quietHandler(), which passes on to it
// whatever it does not drop.
QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform's note on every shown window says nothing about the figures.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(u"propagateSizeHints"))
        return;
    g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_defaultHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    int status = 0;
    try {
        const Options o = parse(QCoreApplication::arguments().mid(1));
        QDir().mkpath(o.work);
        g_childLog = QDir(o.work).filePath(QStringLiteral("children.log"));
        // Whole processes first, while this process holds no database open:
        // the embedded engine opens a database file for one process at a time.
        if (o.wants(6))
            figureStartup(o);
        if (o.wants(3))
            figureProcesses(o);
        if (o.wants(5))
            figureMemory(o);
        if (o.wants(17))
            figurePeerMemory(o);
        FbClient::load();
        if (o.wants(1) || o.wants(2))
            figureList(o);
        if (o.wants(7))
            figureLastRow(o);
        if (o.wants(3))
            figureTree(o);
        if (o.wants(4))
            figureProcedures(o);
        if (o.wants(8) && !o.usage.isEmpty())
            figureUsage(o);
        if (o.wants(9))
            figureExport(o);
        if (o.wants(10))
            figureEditing(o);
        if (o.wants(11))
            figureDepth(o);
        if (o.wants(12))
            figureWiredFilter(o);
        if (o.wants(16) && !o.usage.isEmpty())
            figureRequirement(o);
        if (o.wants(17))
            figurePeer(o);
        if (o.wants(19))
            figureImport(o);
        if (o.wants(20))
            figureEngineering(o);
        if (o.wants(21) || o.wants(22))
            figureHistory(o);
        std::stable_sort(g_rows.begin(), g_rows.end(),
                         [](const Row& a, const Row& b) { return a.order < b.order; });
        std::stable_sort(g_verdicts.begin(), g_verdicts.end(),
                         [](const Verdict& a, const Verdict& b) { return a.order < b.order; });
        printReport();
    } catch (const Error& e) {
        std::fprintf(stderr, "tarvela-bench: %s\n", e.message().toLocal8Bit().constData());
        status = 1;
    }
    FbClient::shutdownIfLoaded();
    return status;
}
