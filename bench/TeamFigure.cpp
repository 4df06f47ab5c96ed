// tarvela-team --catalogue FILE [--clients 1,10,50] [--seconds S] [--pause MS]
//
// Figure 18: a team of desktops on one Firebird server. Run by scripts/bench
// through scripts/test-server --run, so that a private server is there: the
// catalogue FILE (made by tarvela-generate, with its manifest) is copied into
// the server's folder, each desktop gets a composition row of its own, and
// for each count of clients that many processes (this program with --client)
// run the same mixed loop for S seconds through the program's data layer and
// the catalogue's procedures: the mechanism list opened (its first screen),
// the class filter changed (read to the middle of the list), the structure
// table of the device (its full composition), its tree, the where-used tree
// of the shared part and a quantity change of the desktop's own row made
// durable. A desktop is a person at work, not a load generator: between two
// actions it pauses for MS milliseconds on average (uniformly 0.5 to 1.5 times,
// its own random sequence, so that desktops do not move in step); a pause of 0
// makes every desktop a busy loop, which measures the server's saturation and
// not a team. It prints the median and the 95th percentile of each action at
// each count and the server's processor time, in all and per round of the
// loop (the same work at every count), and the processors that other work
// on the machine kept busy meanwhile, then checks that every change
// a desktop committed is in the database once: the row's quantity is 1 plus
// the desktop's commits. TARGET: the worst 95th percentile of the read
// actions at the largest count within 3 times that at one client.
#include "BenchFigures.h"

#include "browser/ClassFilter.h"
#include "data/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;
using namespace tarvela;
using namespace tarvela::bench;

namespace {

const QStringList actions = {u"list-open"_s, u"class-change"_s, u"structure-table"_s,
                             u"tree"_s,      u"where-used"_s,   u"quantity-change"_s};
constexpr int readActions = 5; // the first five only read

QString environment(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw Error(u"%1 is not set: run through scripts/test-server --run"_s.arg(QString::fromLatin1(name)));
    return value;
}

struct ServerConnection
{
    Connection db{u"Team"_s};
    Transaction tr{u"TeamTr"_s, db};
    explicit ServerConnection(const QString& dsn)
    {
        db.setDatabaseName(dsn);
        db.setUserName(environment("TARVELA_TEST_DB_USER"));
        db.setPassword(environment("TARVELA_TEST_DB_PASSWORD"));
        tr.ensureStarted();
    }
};

qint64 fetchAll(Query& query, qint64 limit = -1)
{
    query.open();
    qint64 rows = 0;
    for (query.first(); !query.eof() && rows != limit; query.next())
        ++rows;
    query.close();
    return rows;
}

// One desktop: the loop until the deadline; each action's times and the
// commits to the output file.
int runClient(const QStringList& args)
{
    auto value = [&](const QString& name) { return args.value(args.indexOf(name) + 1); };
    const QString dsn = value(u"--dsn"_s);
    const qint32 device = value(u"--device"_s).toInt();
    const qint32 part = value(u"--part"_s).toInt();
    const qint32 own = value(u"--own"_s).toInt();
    const qint64 middle = value(u"--middle"_s).toLongLong();
    const double seconds = value(u"--seconds"_s).toDouble();
    const int pause = value(u"--pause"_s).toInt();
    QRandomGenerator random{quint32(own)};
    ServerConnection c(dsn);

    Query list(u"ListQ"_s, c.db);
    list.setSql(u"select ID, CLASS, NAME from TMECHANISM order by ID"_s);
    Query changed(u"ChangedQ"_s, c.db);
    changed.setSql(u"select ID, CLASS, NAME from TMECHANISM where "_s +
                   BuildClassFilter({true, true, true, false, true}) + u" order by ID"_s);
    Query table(u"TableQ"_s, c.db);
    table.setSql(u"select * from GetStructure_AsFull_TG(:ID, 'T')"_s);
    table.param(0).setAsInteger(device);
    Query tree(u"TreeQ"_s, c.db);
    tree.setSql(u"select * from GetStructure_AsFull_MTA(:ID, 1, 'T', 'T')"_s);
    tree.param(0).setAsInteger(device);
    Query usage(u"UsageQ"_s, c.db);
    usage.setSql(u"select * from GetUsage_AsTree(:ID, 1, 'T')"_s);
    usage.param(0).setAsInteger(part);

    std::map<QString, std::vector<double>> times;
    qint64 commits = 0;
    const Stopwatch clock;
    while (clock.seconds() < seconds) {
        const auto run = [&](const QString& action, const std::function<void()>& work) {
            if (pause > 0)
                QThread::msleep(ulong(pause / 2 + int(random.bounded(quint32(pause) + 1))));
            times[action].push_back(timed(work));
        };
        run(actions[0], [&] { fetchAll(list, 40); });
        run(actions[1], [&] { fetchAll(changed, middle); });
        run(actions[2], [&] { fetchAll(table); });
        run(actions[3], [&] { fetchAll(tree); });
        run(actions[4], [&] { fetchAll(usage); });
        run(actions[5], [&] {
            c.tr.makeDurable([&] {
                executeStatement(c.db, c.tr.handle(),
                                 "update TCOMPOSITION set QUANTITY = QUANTITY + 1 "
                                 "where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
                                 {own, part});
            });
            ++commits;
        });
    }
    QFile out(value(u"--out"_s));
    if (!out.open(QIODevice::WriteOnly))
        throw Error(u"Cannot write %1"_s.arg(out.fileName()));
    QTextStream text(&out);
    for (const auto& [action, list] : times)
        for (double t : list)
            text << action << ' ' << t << '\n';
    text << "commits " << commits << '\n';
    return 0;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// Processor time of a process so far, in seconds: its user and system time,
// with that of its children, ended and still running (a Classic server's
// attachments are processes the listener starts).
double processSeconds(const QString& pid)
{
    const auto fields = [](const QString& path) {
        QFile stat(path);
        if (!stat.open(QIODevice::ReadOnly))
            return QList<QByteArray>();
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2).split(' ');
    };
    // After the name: state, parent, ..., utime (11), stime, cutime, cstime.
    const auto seconds = [](const QList<QByteArray>& f) {
        return f.value(11).toLongLong() + f.value(12).toLongLong() + f.value(13).toLongLong() +
               f.value(14).toLongLong();
    };
    qint64 ticks = seconds(fields(u"/proc/%1/stat"_s.arg(pid)));
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number || entry == pid)
            continue;
        const QList<QByteArray> f = fields(u"/proc/%1/stat"_s.arg(entry));
        if (f.value(1) == pid.toLatin1())
            ticks += seconds(f);
    }
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// Processor time the whole machine has spent so far, in seconds: the busy
// fields of the first line of /proc/stat (all but idle and iowait).
double machineSeconds()
{
    QFile stat(u"/proc/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> f = stat.readLine().simplified().split(' ');
    qint64 ticks = 0;
    // cpu user nice system idle iowait irq softirq steal
    for (int i : {1, 2, 3, 6, 7, 8})
        ticks += f.value(i).toLongLong();
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// Processor time of this process and of its children that have ended.
double ownSeconds()
{
    const auto seconds = [](int who) {
        rusage use{};
        getrusage(who, &use);
        return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
               double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    };
    return seconds(RUSAGE_SELF) + seconds(RUSAGE_CHILDREN);
}

int runTeam(const QStringList& args)
{
    auto value = [&](const QString& name, const QString& otherwise) {
        const qsizetype at = args.indexOf(name);
        return at < 0 ? otherwise : args.value(at + 1);
    };
    const QString catalogue = value(u"--catalogue"_s, {});
    QList<int> counts;
    for (const QString& n : value(u"--clients"_s, u"1,10,50"_s).split(u','))
        counts.append(qMax(1, n.toInt()));
    const double seconds = value(u"--seconds"_s, u"20"_s).toDouble();
    const int pause = qMax(0, value(u"--pause"_s, u"1000"_s).toInt());
    const Manifest m = Manifest::read(catalogue);
    const qint32 device = qint32(m.value(u"device"_s));
    const qint32 part = qint32(m.value(u"used"_s));
    const qint64 mechanisms = m.value(u"mechanisms"_s);

    // The catalogue in the server's folder, the server's user its owner.
    const QString folder = environment("TARVELA_TEST_SERVER_DB");
    const QString file = folder + u"/team.fdb"_s;
    QFile::remove(file);
    if (!QFile::copy(catalogue, file))
        throw Error(u"Cannot copy %1 to %2"_s.arg(catalogue, file));
    if (const passwd* user = getpwnam("firebird"))
        if (chown(QFile::encodeName(file).constData(), user->pw_uid, user->pw_gid) != 0)
            throw Error(u"Cannot give %1 to the server's user"_s.arg(file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    const QString dsn = environment("TARVELA_TEST_DB_PREFIX") + u"team.fdb"_s;
    const QString serverPid = environment("TARVELA_TEST_SERVER_PID");
    // ServerMode's value; Super is named as the documentation names it.
    QString mode = environment("TARVELA_TEST_SERVER_MODE");
    if (mode == u"Super"_s)
        mode = u"SuperServer"_s;

    // A composition row of each desktop's own: an assembly with the shared part.
    const int most = *std::max_element(counts.begin(), counts.end());
    qint32 first = 0;
    {
        ServerConnection c(dsn);
        first = qint32(selectRows(c.db, c.tr.handle(), "select max(ID) from TMECHANISM")
                           .value(0)
                           .value(0)
                           .toLongLong()) +
                1;
        c.tr.makeDurable([&] {
            for (int k = 0; k < most; ++k) {
                executeStatement(c.db, c.tr.handle(),
                                 "insert into TMECHANISM (ID, CLASS, NAME) values (?, ?, ?)",
                                 {first + k, u"Узел"_s, u"Узел бригады %1"_s.arg(k + 1)});
                executeStatement(
                    c.db, c.tr.handle(),
                    "insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (?, ?, 1)",
                    {first + k, part});
            }
        });
    }

    std::vector<qint64> commits(std::size_t(most), 0);
    std::map<int, std::map<QString, std::pair<double, double>>> figures; // count → action → median, p95
    std::map<int, double> serverSeconds;
    std::map<int, qint64> rounds;    // count → rounds of the loop done, one commit each
    std::map<int, double> otherWork; // count → processors busy with neither the server nor the desktops
    const QString work = QDir::temp().filePath(u"tarvela-team-%1"_s.arg(QCoreApplication::applicationPid()));
    QDir().mkpath(work);
    for (int count : counts) {
        progress(
            u"figure 18: %1 desktops on one server for %2 s, pauses of %3 ms"_s.arg(count).arg(seconds).arg(
                pause));
        std::vector<std::unique_ptr<QProcess>> clients;
        const double before = processSeconds(serverPid);
        const double machineBefore = machineSeconds();
        const double ownBefore = ownSeconds();
        const Stopwatch wall;
        for (int k = 0; k < count; ++k) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {u"--client"_s, u"--dsn"_s, dsn, u"--device"_s, QString::number(device), u"--part"_s,
                      QString::number(part), u"--own"_s, QString::number(first + k), u"--middle"_s,
                      QString::number(mechanisms / 2), u"--seconds"_s, QString::number(seconds), u"--pause"_s,
                      QString::number(pause), u"--out"_s,
                      u"%1/client-%2-%3.txt"_s.arg(work).arg(count).arg(k)});
            clients.push_back(std::move(p));
        }
        std::map<QString, std::vector<double>> times;
        for (int k = 0; k < count; ++k) {
            QProcess& p = *clients[std::size_t(k)];
            if (!p.waitForFinished(int(seconds * 1000) + 600'000) || p.exitStatus() != QProcess::NormalExit ||
                p.exitCode() != 0)
                throw Error(u"Desktop %1 of %2 failed"_s.arg(k + 1).arg(count));
            QFile out(u"%1/client-%2-%3.txt"_s.arg(work).arg(count).arg(k));
            if (!out.open(QIODevice::ReadOnly))
                throw Error(u"Desktop %1 of %2 wrote nothing"_s.arg(k + 1).arg(count));
            for (const QByteArray& line : out.readAll().split('\n')) {
                const QList<QByteArray> f = line.split(' ');
                if (f.size() != 2)
                    continue;
                if (f[0] == "commits") {
                    commits[std::size_t(k)] += f[1].toLongLong();
                    rounds[count] += f[1].toLongLong();
                } else {
                    times[QString::fromLatin1(f[0])].push_back(f[1].toDouble());
                }
            }
        }
        serverSeconds[count] = processSeconds(serverPid) - before;
        otherWork[count] =
            (machineSeconds() - machineBefore - serverSeconds[count] - (ownSeconds() - ownBefore)) /
            wall.seconds();
        for (const QString& action : actions)
            figures[count][action] = {median(times[action]), percentile(times[action], 0.95)};
    }
    QDir(work).removeRecursively();

    // Every committed change is in the database once.
    qint64 lost = 0;
    {
        ServerConnection c(dsn);
        for (int k = 0; k < most; ++k) {
            const qint64 quantity =
                selectRows(c.db, c.tr.handle(),
                           "select QUANTITY from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
                           {first + k, part})
                    .value(0)
                    .value(0)
                    .toLongLong();
            lost += qAbs(quantity - 1 - commits[std::size_t(k)]);
        }
    }

    int order = 180;
    const int one = counts.first();
    const int largest = counts.last();
    double worst = 0;
    for (int a = 0; a < actions.size(); ++a) {
        for (int count : counts) {
            const auto [med, p95] = figures[count][actions[a]];
            const auto [oneMed, oneP95] = figures[one][actions[a]];
            const bool judged = a < readActions && count == largest && count != one;
            if (judged)
                worst = qMax(worst, p95 / oneP95);
            addRow(order++,
                   {u"18 %1, %2 desktops, median and 95th percentile"_s.arg(actions[a]).arg(count),
                    u"%1 s each, %2 ms pauses"_s.arg(seconds).arg(pause),
                    formatTime(med) + u", "_s + formatTime(p95), u"at %1 desktop: 95th percentile"_s.arg(one),
                    formatTime(oneP95), p95 / oneP95, judged ? u"<= 3"_s : QString()});
        }
    }
    for (int count : counts)
        addRow(order++,
               {u"18 Server processor time, %1 desktops (%2)"_s.arg(count).arg(mode), u"%1 s"_s.arg(seconds),
                QString::asprintf("%.2f s", serverSeconds[count]), QString(), QString(), -1, QString()});
    // The same work at each count: what a round costs the server shows the
    // time its threads or processes lose to one another.
    for (int count : counts) {
        const auto perRound = [&](int n) { return serverSeconds[n] / double(qMax<qint64>(1, rounds[n])); };
        addRow(order++,
               {u"18 Server processor time per round, %1 desktops (%2)"_s.arg(count).arg(mode),
                u"%1 rounds"_s.arg(rounds[count]), formatTime(perRound(count)), u"at %1 desktop"_s.arg(one),
                formatTime(perRound(one)), perRound(count) / perRound(one), QString()});
    }
    // Desktops that wait for a processor the machine gives to other work read
    // slower on any server; this says how busy the machine was meanwhile.
    for (int count : counts)
        addRow(order++, {u"18 Other work on the machine, %1 desktops (%2)"_s.arg(count).arg(mode),
                         u"%1 processors"_s.arg(sysconf(_SC_NPROCESSORS_ONLN)),
                         QString::asprintf("%.1f processors busy", qMax(0.0, otherWork[count])), QString(),
                         QString(), -1, QString()});
    qint64 committed = 0;
    for (qint64 n : commits)
        committed += n;
    addRow(order++,
           {u"18 Committed changes not in the database once (%1)"_s.arg(mode),
            u"%1 committed"_s.arg(committed), QString::number(lost), QString(), QString(), -1, u"0"_s});
    if (counts.size() > 1)
        g_verdicts.push_back(
            {u"team-read-p95-%1-vs-%2-desktops-%3"_s.arg(largest).arg(one).arg(mode.toLower()), worst, 3.0,
             false, 180});
    g_verdicts.push_back({u"team-changes-lost-%1"_s.arg(mode.toLower()), double(lost), 0.0, false, order});
    printReport();
    if (lost != 0)
        throw Error(u"%1 committed changes are not in the database once"_s.arg(lost));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    int status = 0;
    try {
        FbClient::load();
        status = args.contains(u"--client"_s) ? runClient(args) : runTeam(args);
    } catch (const Error& e) {
        std::fprintf(stderr, "tarvela-team: %s\n", e.message().toLocal8Bit().constData());
        status = 1;
    }
    FbClient::shutdownIfLoaded();
    return status;
}
