/*
 * Support code for the benchmark figures: a key=value manifest beside each database, a median,
 * child processes measured from outside, memory readings from /proc, a data module connected
 * through a settings file, and a wait for a Qt view to come to rest. The parts are mostly
 * independent. The settings written into a folder are what connectIn later picks up by making that
 * folder current, so they must be written first. settle drives the event loop and asks a private
 * event filter, PaintWatch, after each pass whether the view is done. Failures are mostly reported
 * by throwing Error.
 */
#include "BenchSupport.h"

#include "core/Codec.h"
#include "core/Error.h"
#include "data/DataUnit.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarvela::bench {

Manifest Manifest::read(const QString& databaseFile)
{
    QFile file(fileFor(databaseFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Error(QStringLiteral("Cannot read the catalogue manifest %1: %2")
                        .arg(file.fileName(), file.errorString()));
    Manifest manifest;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype eq = line.indexOf('=');
        // A line without '=', or with nothing before it, is skipped, and so is one whose value is
        // not a whole number; "device=12" splits at 6 into "device" and 12. The gap shows only
        // when value() is asked for the key. A repeated key keeps its last value.
        if (line.isEmpty() || eq <= 0)
            continue;
        bool ok = false;
        const qint64 value = line.mid(eq + 1).toLongLong(&ok);
        if (ok)
            manifest.m_values.insert(QString::fromLatin1(line.left(eq)), value);
    }
    return manifest;
}

void Manifest::write(const QString& databaseFile) const
{
    QSaveFile file(fileFor(databaseFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        file.write(it.key().toLatin1() + '=' + QByteArray::number(it.value()) + '\n');
    // QSaveFile writes to a temporary file and replaces the target only here, so an earlier failed
    // write is reported by commit and leaves the old manifest as it was.
    if (!file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

qint64 Manifest::value(const QString& key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        throw Error(QStringLiteral("The catalogue manifest has no %1").arg(key));
    return it.value();
}

double median(std::vector<double> values)
{
    // Without this the even branch would index before the start of an empty vector.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // For 3, 1, 2, 10 the sorted values are 1, 2, 3, 10 and n is 4, so the result is (2 + 3) / 2 =
    // 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

ProcessRun runProcess(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                      const QString& outputFile, const QStringList& environment, const QString& errorFile)
{
    // Everything the child needs is made before the fork: after it, only
    // async-signal-safe calls.
    std::vector<QByteArray> argStorage;
    argStorage.push_back(program.toLocal8Bit());
    for (const QString& a : arguments)
        argStorage.push_back(a.toLocal8Bit());
    // The pointers are taken only once argStorage is complete: growing the vector afterwards could
    // move its elements, and execve needs the closing null.
    std::vector<char*> argv;
    for (QByteArray& a : argStorage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envStorage;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        // The name keeps its '=', so an extra "LANG=C" replaces "LANG=..." but leaves
        // "LANGUAGE=..." alone.
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        bool replaced = false;
        for (const QString& extra : environment)
            replaced = replaced || extra.toLocal8Bit().startsWith(name);
        if (!replaced)
            envStorage.push_back(entry);
    }
    for (const QString& extra : environment)
        envStorage.push_back(extra.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envStorage)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const QByteArray dir = workingDirectory.toLocal8Bit();
    const QByteArray out = outputFile.toLocal8Bit();
    const QByteArray err = errorFile.toLocal8Bit();

    const Stopwatch clock;
    const pid_t pid = fork();
    if (pid < 0)
        throw Error(
            QStringLiteral("Cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(errno))));
    if (pid == 0) {
        // _exit ends the child without running the parent's exit handlers or flushing its copied
        // stdio buffers. A folder or output file that cannot be opened comes back to the caller as
        // exit code 126, not as an Error.
        if (!dir.isEmpty() && chdir(dir.constData()) != 0)
            _exit(126);
        // The output is this run's alone; the error file collects every run.
        const struct
        {
            const QByteArray* file;
            int target;
            int mode;
        } redirections[] = {{&out, STDOUT_FILENO, O_TRUNC}, {&err, STDERR_FILENO, O_APPEND}};
        for (const auto& [file, target, mode] : redirections) {
            if (file->isEmpty())
                continue;
            const int fd = open(file->constData(), O_WRONLY | O_CREAT | mode, 0644);
            if (fd < 0)
                _exit(126);
            dup2(fd, target);
            close(fd);
        }
        // execve returns only on failure, so 127 marks a program that could not be started; the
        // parent turns that code into an Error, even if the program itself exited with 127.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // A signal may interrupt the wait, which is then repeated. wait4 gives the usage of this one
    // child, where getrusage with RUSAGE_CHILDREN would give the largest of all children waited
    // for.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw Error(QStringLiteral("Lost the process of %1").arg(program));
    }
    ProcessRun run;
    run.seconds = clock.seconds();
    run.maxRssKiB = usage.ru_maxrss;
    // A child ended by a signal gets 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (run.exitCode == 127)
        throw Error(QStringLiteral("Cannot run %1").arg(program));
    return run;
}

namespace {

// A "Name:   123 kB" line of /proc/self/status, in KiB; -1 when missing.
// (A file of /proc has no size: it is read whole, not tested for its end.)
long statusKiB(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The name is passed with its colon, so for "VmRSS:   123 kB" the rest trims to "123 kB" and
    // its first word is the number.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

long peakResidentKiB()
{
    const long peak = statusKiB("VmHWM:");
    if (peak >= 0)
        return peak;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long residentKiB()
{
    return statusKiB("VmRSS:");
}

bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Unbuffered, so that a refusal by the kernel shows in the result of write; with a buffer it
    // would surface only at a later flush.
    return clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clear.write("5") == 1;
}

void writeConnectionSettings(const QString& folder, const QString& databaseFile)
{
    QDir().mkpath(folder);
    QSaveFile file(QDir(folder).filePath(connectionSettingsFileName()));
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
    // The path is made absolute because the settings are read with another working directory
    // current.
    file.write("[Connection]\r\nDatabase=" + cp1251::encode(QFileInfo(databaseFile).absoluteFilePath()) +
               "\r\nUser=SYSDBA\r\n");
    if (!file.commit())
        throw Error(QStringLiteral("Cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void connectIn(TMainDM& dm, const QString& folder)
{
    const QString old = QDir::currentPath();
    // The working directory belongs to the whole process, so it is put back on both ways out, also
    // when connecting throws.
    QDir::setCurrent(folder);
    try {
        dm.TarvelaDB->connect();
    } catch (...) {
        QDir::setCurrent(old);
        throw;
    }
    QDir::setCurrent(old);
}

namespace {

// Watches one view: its viewport's paints and its model's changes.
class PaintWatch : public QObject
{
public:
    // The signals are those of the model the view has now; a model set on the view later would not
    // be watched.
    explicit PaintWatch(QAbstractItemView* view) : m_view(view)
    {
        view->viewport()->installEventFilter(this);
        QAbstractItemModel* model = view->model();
        const auto changed = [this] { m_changed = true; };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
    }
    ~PaintWatch() override
    {
        if (m_view)
            m_view->viewport()->removeEventFilter(this);
    }

    bool paintedSinceChange() const { return m_painted && !m_changed; }

    // The view fetches more when the last row it has is inside the viewport.
    bool wouldFetch() const
    {
        QAbstractItemModel* model = m_view->model();
        const QModelIndex root = m_view->rootIndex();
        if (!model->canFetchMore(root))
            return false;
        // An empty model that can still fetch gives last = -1 and counts as wanting more, since
        // there is no row to test against the viewport.
        const int last = model->rowCount(root) - 1;
        return last < 0 ||
               m_view->viewport()->rect().intersects(m_view->visualRect(model->index(last, 0, root)));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            m_painted = true;
            // The filter sees the event before the view paints, so a model change made during the
            // painting sets the flag again and calls for another paint.
            m_changed = false;
        }
        // False passes the event on; true would swallow the paint.
        return false;
    }

private:
    QPointer<QAbstractItemView> m_view;
    bool m_painted = false;
    // Starts true, so that only a paint seen by this watch can count.
    bool m_changed = true;
};

} // namespace

void settle(QAbstractItemView* view, double timeoutSeconds)
{
    PaintWatch watch(view);
    // Asks for a paint even if nothing has changed; otherwise a view already at rest might never
    // paint and the loop would run to its timeout.
    view->viewport()->update();
    const Stopwatch clock;
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (watch.paintedSinceChange() && !watch.wouldFetch())
            return;
        // Tested between passes only: one long pass is not cut short, and a view found settled
        // after it returns normally even past the limit.
        if (clock.seconds() > timeoutSeconds)
            throw Error(QStringLiteral("The view did not settle in %1 s").arg(timeoutSeconds));
    }
}

} // namespace tarvela::bench
