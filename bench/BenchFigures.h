#pragma once

// What the figures of tarvela-bench share: the options, the table of results
// and the verdicts, timing, the mechanism list as the main window has it, and
// the bare fetch loop that the baselines run.
#include "BenchSupport.h"
#include "TreeSetup.h"

#include "browser/MechanismList.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Error.h"
#include "data/DataUnit.h"
#include "data/FbClient.h"
#include "data/Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <time.h>

namespace tarvela::bench {

struct Options
{
    QString small, large, wideSmall, wideLarge, usage, memorySmall, memoryLarge, bin, work;
    QString isql = QStringLiteral("/usr/bin/isql-fb");
    int runs = 7;
    QList<int> figures = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 19, 20, 21, 22};
    bool wants(int figure) const { return figures.contains(figure); }
};

inline Options parse(const QStringList& args)
{
    Options o;
    // The options that name a file or a folder; the probes run in folders of
    // their own, so each is made absolute.
    const std::pair<QStringView, QString*> paths[] = {
        {u"--small", &o.small},
        {u"--large", &o.large},
        {u"--wide-small", &o.wideSmall},
        {u"--wide-large", &o.wideLarge},
        {u"--usage", &o.usage},
        {u"--memory-small", &o.memorySmall},
        {u"--memory-large", &o.memoryLarge},
        {u"--bin", &o.bin},
        {u"--work", &o.work},
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&] {
            if (i + 1 >= args.size())
                throw Error(QStringLiteral("%1 needs a value").arg(a));
            return args[++i];
        };
        const auto path =
            std::find_if(std::begin(paths), std::end(paths), [&](const auto& p) { return p.first == a; });
        if (path != std::end(paths))
            *path->second = value();
        else if (a == u"--isql")
            o.isql = value();
        else if (a == u"--runs")
            o.runs = qMax(1, value().toInt());
        else if (a == u"--figures") {
            o.figures.clear();
            for (const QString& f : value().split(u','))
                o.figures.append(f.toInt());
        } else
            throw Error(QStringLiteral("unknown argument %1").arg(a));
    }
    if (o.small.isEmpty() || o.large.isEmpty() || o.wideSmall.isEmpty() || o.wideLarge.isEmpty() ||
        o.bin.isEmpty() || o.work.isEmpty())
        throw Error(
            QStringLiteral("--small, --large, --wide-small, --wide-large, --bin and --work are required"));
    // Without catalogues of their own, the memory figure measures the large device alone.
    if (o.memorySmall.isEmpty())
        o.memorySmall = o.large;
    if (o.memoryLarge.isEmpty())
        o.memoryLarge = o.large;
    for (const auto& [name, path] : paths)
        if (!path->isEmpty())
            *path = QFileInfo(*path).absoluteFilePath();
    return o;
}

// ---------------------------------------------------------------- results

struct Row
{
    QString figure;
    QString size;
    QString value;
    QString baseline;
    QString baselineValue;
    double ratio = -1; // < 0: none
    QString limit;
    int order = 0; // figure and line within it
};

struct Verdict
{
    QString name;
    double ratio;
    double limit;
    bool strict; // "faster than": the ratio must stay below the limit
    int order = 0;
};

inline std::vector<Row> g_rows;
inline std::vector<Verdict> g_verdicts;

inline void addRow(int order, Row row)
{
    row.order = order;
    g_rows.push_back(std::move(row));
}

// Prints the table of the rows, then a TARGET line for each verdict.
inline void printReport()
{
    const char* header[] = {"Figure", "Size", "Median", "Baseline", "Baseline median", "Ratio", "Limit"};
    int widths[7] = {0};
    for (int i = 0; i < 7; ++i)
        widths[i] = int(qstrlen(header[i]));
    auto cells = [](const Row& r) {
        return QStringList{r.figure,        r.size,
                           r.value,         r.baseline,
                           r.baselineValue, r.ratio < 0 ? QString() : QString::asprintf("%.2f", r.ratio),
                           r.limit};
    };
    for (const Row& r : g_rows) {
        const QStringList c = cells(r);
        for (int i = 0; i < 7; ++i)
            widths[i] = qMax(widths[i], int(c[i].size()));
    }
    auto line = [&](const QStringList& c) {
        QString text;
        for (int i = 0; i < 7; ++i)
            text += c[i].leftJustified(widths[i]) + (i < 6 ? QStringLiteral("  ") : QString());
        while (text.endsWith(u' '))
            text.chop(1);
        std::printf("%s\n", text.toUtf8().constData());
    };
    QStringList head;
    for (const char* h : header)
        head.append(QString::fromLatin1(h));
    line(head);
    QStringList rule;
    for (int w : widths)
        rule.append(QString(w, u'-'));
    line(rule);
    for (const Row& r : g_rows)
        line(cells(r));
    std::printf("\n");
    for (const Verdict& v : g_verdicts) {
        const bool holds = v.strict ? v.ratio < v.limit : v.ratio <= v.limit;
        std::printf("TARGET %s ratio=%.3f limit=%.3g %s\n", qPrintable(v.name), v.ratio, v.limit,
                    holds ? "holds" : "falls-short");
    }
    std::fflush(stdout);
}

inline QString formatTime(double seconds)
{
    if (seconds < 1e-3)
        return QString::asprintf("%.2f us", seconds * 1e6);
    if (seconds < 1)
        return QString::asprintf("%.1f ms", seconds * 1e3);
    return QString::asprintf("%.2f s", seconds);
}

inline QString formatCount(qint64 n)
{
    QString s = QString::number(n);
    for (qsizetype i = s.size() - 3; i > 0; i -= 3)
        s.insert(i, u',');
    return s;
}

inline void progress(const QString& text)
{
    std::fprintf(stderr, "tarvela-bench: %s\n", qPrintable(text));
}

// Runs a and b alternately, runs times each after one warm-up of each, and
// returns their medians.
inline std::pair<double, double> timePair(int runs, const std::function<double()>& a,
                                          const std::function<double()>& b)
{
    a();
    b();
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        ta.push_back(a());
        tb.push_back(b());
    }
    return {median(ta), median(tb)};
}

// timePair in rounds: the minimum over rounds of each side's median. A
// short disturbance of a busy machine then moves one round, not the figure.
inline std::pair<double, double> timePairSteady(int rounds, int runs, const std::function<double()>& a,
                                                const std::function<double()>& b)
{
    std::pair<double, double> best = timePair(runs, a, b);
    for (int r = 1; r < rounds; ++r) {
        const auto [ma, mb] = timePair(runs, a, b);
        best = {qMin(best.first, ma), qMin(best.second, mb)};
    }
    return best;
}

template <class F> double timed(F&& f)
{
    const Stopwatch clock;
    f();
    return clock.seconds();
}

// ---------------------------------------------------------------- in-process setups

// The mechanism list as the main window has it: the group box with the grid
// and the class check list, over a data module connected to one catalogue.
struct ListSetup
{
    std::unique_ptr<TMainDM> dm;
    std::unique_ptr<QGroupBox> box;
    MechanismList* list = nullptr;

    explicit ListSetup(const QString& folder)
    {
        dm = std::make_unique<TMainDM>();
        connectIn(*dm, folder);
        box = std::make_unique<QGroupBox>(QStringLiteral("Механизмы"));
        box->resize(297, 321);
        list = new MechanismList(box.get(), *dm, box.get());
        box->show();
    }
    ~ListSetup()
    {
        box.reset();
        dm.reset();
    }
    DBGrid* grid() const { return list->MechanismDBG; }
};

// One rebuild of the tree page, timed; the view must then hold every node.
inline double timedRebuild(TreeSetup& s)
{
    const double seconds = timed([&] { s.rebuild(); });
    // The view holds every node: the last one in pre-order has its place.
    const StructureTree& tree = s.page->model->tree();
    std::vector<int> path;
    for (int node = tree.size() - 1; node >= 0; node = tree.node(node).parent)
        path.push_back(node);
    QModelIndex index;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        index = s.page->model->index(tree.node(*it).row, 0, index);
    // (A deep node may lie beyond the right edge: only its height tells.)
    if (!index.isValid() || s.page->StructureTV->visualRect(index).height() <= 0)
        throw Error(QStringLiteral("The tree view does not hold its last node"));
    return seconds;
}

inline double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A statement run to its last row through the client library, building
// nothing: the client side's limit for the same procedure.
class BareLoop
{
public:
    BareLoop(Connection& db, Transaction& tr, const QByteArray& sql, const QVariantList& parameters)
        : m_tr(tr), m_statement(db, tr.handle(), sql)
    {
        m_input = m_statement.bindParameters(parameters, m_inputBuffer);
        m_hasInput = !parameters.isEmpty();
        m_row.assign(m_statement.output().length(), 0);
    }

    // Returns the rows fetched: all of them, or the first limit.
    qint64 run(qint64 limit = -1)
    {
        qint64 rows = 0;
        fbCall([&] {
            FbStatus status;
            FbOwned<Firebird::IResultSet> cursor =
                m_statement.openCursor(m_tr.handle(), m_hasInput ? &m_input : nullptr, m_inputBuffer.data());
            while (rows != limit &&
                   cursor->fetchNext(status.get(), m_row.data()) == Firebird::IStatus::RESULT_OK)
                ++rows;
            cursor.end([&](Firebird::IResultSet* c) { c->close(status.get()); });
        });
        return rows;
    }

    // The processor time of this thread for one run: the embedded engine works
    // in the calling thread, and a busy machine's waits for a processor stay out.
    double cpuTime(qint64* rows = nullptr)
    {
        const double start = threadSeconds();
        const qint64 n = run();
        const double seconds = threadSeconds() - start;
        if (rows)
            *rows = n;
        return seconds;
    }

    double time(qint64* rows = nullptr)
    {
        const Stopwatch clock;
        const qint64 n = run();
        const double seconds = clock.seconds();
        if (rows)
            *rows = n;
        return seconds;
    }

private:
    Transaction& m_tr;
    Statement m_statement;
    MessageLayout m_input;
    std::vector<char> m_inputBuffer;
    std::vector<char> m_row;
    bool m_hasInput = false;
};

// A connection of its own to one catalogue with its transaction started,
// for statements timed without the data module.
struct BenchConnection
{
    std::unique_ptr<Connection> db;
    std::unique_ptr<Transaction> tr;

    explicit BenchConnection(const QString& file) : db(std::make_unique<Connection>(QStringLiteral("Bench")))
    {
        db->setDatabaseName(file);
        db->setUserName(QStringLiteral("SYSDBA"));
        tr = std::make_unique<Transaction>(QStringLiteral("BenchTr"), *db);
        tr->ensureStarted();
    }
    ~BenchConnection()
    {
        tr.reset();
        db.reset();
    }
    BenchConnection(BenchConnection&&) = default;
};

inline QString folderFor(const Options& o, const QString& name, const QString& database)
{
    const QString folder = QDir(o.work).filePath(name);
    writeConnectionSettings(folder, database);
    return folder;
}

// The figures of the export layer (ExportFigures.cpp).
void figureExport(const Options& o);
// The figure of the administrator's composition commands (EditingFigure.cpp).
void figureEditing(const Options& o);
// The figure of a production plan's requirement (RequirementFigure.cpp).
void figureRequirement(const Options& o);
// The program against Qt's own SQL stack (PeerFigure.cpp).
void figurePeer(const Options& o);
// The import of composition rows from CSV and XLSX files (ImportFigure.cpp).
void figureImport(const Options& o);
// The figure of the engineering changes (EngineeringFigure.cpp).
void figureEngineering(const Options& o);
// The figures of the change journal read: a mechanism's history, a composition at a date
// (HistoryFigures.cpp).
void figureHistory(const Options& o);

} // namespace tarvela::bench
