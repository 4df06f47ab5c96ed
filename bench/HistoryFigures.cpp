// Figures 21 and 22, the change journal read. 21: the history of a mechanism
// with 10,000 journal rows loaded into the history window's model (the rows
// read, their mechanisms' names looked up and each change worded), against a
// bare loop fetching the same rows. 22: the full composition of the
// 100,000-node device at a moment 1,000 changes back (quantities changed in
// 1,000 rows of its breakdown since), the moment prepared anew in each run,
// against today's full composition; without a target, the tree the same way.
// Both on one copy of the large catalogue, whose journal the figures fill by
// statements of their own (the generator writes none for its rows).
#include "BenchFigures.h"

#include "history/HistoryModel.h"
#include "history/Journal.h"

#include <QFile>
#include <QThread>

using namespace Qt::StringLiterals;

namespace tarvela::bench {

namespace {

QList<QVariantList> select(BenchConnection& c, const QByteArray& sql, const QVariantList& parameters = {})
{
    return selectRows(*c.db, c.tr->handle(), sql, parameters);
}

void execute(BenchConnection& c, const QByteArray& sql, const QVariantList& parameters = {})
{
    executeStatement(*c.db, c.tr->handle(), sql, parameters);
}

// The server's clock now; the next change is stamped a few milliseconds later.
QString serverNow(BenchConnection& c)
{
    const QString now = select(c, "select cast(current_timestamp as varchar(24)) from RDB$DATABASE")
                            .value(0)
                            .value(0)
                            .toString();
    QThread::msleep(5);
    return now;
}

void figureHistoryRows(const Options& o, BenchConnection& c)
{
    constexpr int changes = 10000;
    progress(u"figure 21: a mechanism's history of %1 journal rows against a bare fetch"_s.arg(
        formatCount(changes)));
    // Two mechanisms that no composition holds: one row between them, changed again and again.
    const QList<QVariantList> free = select(c, "select first 2 m.ID from TMECHANISM m "
                                               "where not exists (select 1 from TCOMPOSITION k "
                                               "where k.MECHANISM_ID = m.ID or k.CONSTITUENT_ID = m.ID) "
                                               "order by m.ID");
    if (free.size() < 2)
        throw Error(u"The catalogue has no two mechanisms outside every composition"_s);
    const qint32 whole = free[0].value(0).toInt();
    const qint32 part = free[1].value(0).toInt();
    execute(c, "insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (?, ?, 1)",
            {whole, part});
    execute(c,
            "execute block (W integer = ?, P integer = ?, N integer = ?) as "
            "declare i integer = 1; "
            "begin "
            "  while (i < N) do "
            "  begin "
            "    update TCOMPOSITION set QUANTITY = mod(QUANTITY, 9) + 1 where MECHANISM_ID = :W and "
            "CONSTITUENT_ID = :P; "
            "    i = i + 1; "
            "  end "
            "end",
            {whole, part, changes});
    c.tr->commitRetaining();

    BareLoop bare(*c.db, *c.tr,
                  journalSelect() +
                      " where (j.MECHANISM_ID = ? or j.CONSTITUENT_ID = ?) order by j.CHANGE_NO desc",
                  {part, part});
    qint64 fetched = 0;
    HistoryModel model;
    const auto [loaded, bareTime] = timePair(
        o.runs, [&] { return timed([&] {
                          model.load(*c.db, {part, std::nullopt, std::nullopt});
                      }); },
        [&] { return bare.time(&fetched); });
    if (fetched != changes || model.rowCount() != changes)
        throw Error(u"The history holds %1 rows, the fetch %2, not %3"_s.arg(model.rowCount())
                        .arg(fetched)
                        .arg(changes));
    const double ratio = loaded / bareTime;
    addRow(210,
           {u"21 A mechanism's history loaded into the history model"_s, formatCount(changes) + u" rows"_s,
            formatTime(loaded), u"bare fetch of the same rows"_s, formatTime(bareTime), ratio, u"<= 1.5"_s});
    g_verdicts.push_back({u"history-vs-fetch"_s, ratio, 1.5, false, 210});
}

void figurePastComposition(const Options& o, BenchConnection& c, qint32 device, qint64 nodes)
{
    // Composition rows of the device's breakdown, spread over it (a tiny device has fewer than 1,000).
    QList<std::pair<qint32, qint32>> rows;
    for (const QVariantList& r :
         select(c, "select distinct PARENT_ID, ID from GetStructure_AsFull_MTA(?, 1, 'F', 'T')", {device}))
        rows.append({r.value(0).toInt(), r.value(1).toInt()});
    const int changes = int(qMin<qsizetype>(1000, rows.size()));
    progress(u"figure 22: the full composition of %1 nodes %2 changes back against today's"_s.arg(
        formatCount(nodes), formatCount(changes)));
    const auto rowsOf = [&](const QByteArray& sql, const QVariantList& parameters) {
        QStringList out;
        for (const QVariantList& r : select(c, sql, parameters))
            out.append(r.value(0).toString() + u' ' + r.value(3).toString());
        return out;
    };
    const QStringList then = rowsOf("select * from GetStructure_AsFull_TG(?, 'T')", {device});
    const QString moment = serverNow(c);
    const qsizetype step = rows.size() / changes;
    for (int i = 0; i < changes; ++i) {
        const auto [whole, part] = rows[i * step];
        execute(
            c,
            "update TCOMPOSITION set QUANTITY = QUANTITY + 1 where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
            {whole, part});
    }
    c.tr->commitRetaining();
    if (rowsOf("select * from GetStructure_AsFull_TG(?, 'T')", {device}) == then)
        throw Error(u"The changes did not change the device's full composition"_s);
    if (rowsOf("select * from GetStructureAt_AsFull_TG(?, ?, 'T')", {moment, device}) != then)
        throw Error(u"The full composition at the moment is not what it was then"_s);

    // Each run at the date prepares the moment anew: the commit ends what the transaction had prepared.
    const auto pair = [&](const QByteArray& at, const QByteArray& today) {
        BareLoop atLoop(*c.db, *c.tr, at, {moment, device});
        BareLoop todayLoop(*c.db, *c.tr, today, {device});
        qint64 atRows = 0;
        qint64 todayRows = 0;
        const auto times = timePair(
            o.runs,
            [&] {
                c.tr->commitRetaining();
                return atLoop.time(&atRows);
            },
            [&] { return todayLoop.time(&todayRows); });
        if (atRows != todayRows)
            throw Error(u"%1 rows at the date, %2 today"_s.arg(atRows).arg(todayRows));
        return std::pair{times, atRows};
    };
    const auto [full, fullRows] = pair("select * from GetStructureAt_AsFull_TG(?, ?, 'T')",
                                       "select * from GetStructure_AsFull_TG(?, 'T')");
    const double ratio = full.first / full.second;
    addRow(220,
           {u"22 Full composition at a date %1 changes back"_s.arg(formatCount(changes)),
            formatCount(nodes) + u" nodes, "_s + formatCount(fullRows) + u" rows"_s, formatTime(full.first),
            u"today's full composition"_s, formatTime(full.second), ratio, u"<= 2"_s});
    g_verdicts.push_back({u"full-composition-at-date-vs-today"_s, ratio, 2, false, 220});
    const auto [tree, treeRows] = pair("select * from GetStructureAt_AsFull_MTA(?, ?, 1, 'T', 'T')",
                                       "select * from GetStructure_AsFull_MTA(?, 1, 'T', 'T')");
    addRow(221, {u"22 Tree at a date %1 changes back"_s.arg(formatCount(changes)),
                 formatCount(treeRows) + u" rows"_s, formatTime(tree.first), u"today's tree"_s,
                 formatTime(tree.second), tree.first / tree.second, QString()});
}

} // namespace

void figureHistory(const Options& o)
{
    const Manifest large = Manifest::read(o.large);
    const QString copy = QDir(o.work).filePath(u"history.fdb"_s);
    QFile::remove(copy);
    if (!QFile::copy(o.large, copy))
        throw Error(u"Cannot copy %1 to %2"_s.arg(o.large, copy));
    {
        BenchConnection c(copy);
        if (o.wants(21))
            figureHistoryRows(o, c);
        if (o.wants(22))
            figurePastComposition(o, c, qint32(large.value(u"device"_s)), large.value(u"device_nodes"_s));
    }
    QFile::remove(copy);
}

} // namespace tarvela::bench
