#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

class QAbstractItemView;

namespace tarvela {
class TMainDM;
}

namespace tarvela::bench {

// What the generator made: identifiers of the special mechanisms and the
// sizes, as key=value lines in a file next to the database.
class Manifest
{
public:
    static QString fileFor(const QString& databaseFile) { return databaseFile + QStringLiteral(".manifest"); }
    // Throws Error when the file is missing or unreadable.
    static Manifest read(const QString& databaseFile);
    void write(const QString& databaseFile) const;

    void set(const QString& key, qint64 value) { m_values.insert(key, value); }
    bool has(const QString& key) const { return m_values.contains(key); }
    // Throws Error when the key is missing.
    qint64 value(const QString& key) const;

private:
    QMap<QString, qint64> m_values;
};

// Wall-clock time of one piece of work.
class Stopwatch
{
public:
    Stopwatch() : m_start(std::chrono::steady_clock::now()) {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

double median(std::vector<double> values);

// One run of a child process, measured from outside: wall time from the fork
// to the end of the process, its own peak resident memory, its exit code.
struct ProcessRun
{
    double seconds = 0;
    long maxRssKiB = 0;
    int exitCode = -1;
};

// Runs program with arguments in workingDirectory (empty: the current one),
// standard output to outputFile and standard error to errorFile (empty:
// inherited; "/dev/null" to drop it), with extra environment variables
// ("NAME=value"). Throws Error when it cannot be started; a non-zero exit is
// reported in the result.
ProcessRun runProcess(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory = {}, const QString& outputFile = {},
                      const QStringList& environment = {}, const QString& errorFile = {});

// Peak resident memory of this process so far (VmHWM), in KiB.
long peakResidentKiB();
// Resident memory of this process now (VmRSS), in KiB.
long residentKiB();
// Starts the peak anew from the resident memory of now (the kernel's
// clear_refs); returns false where the kernel does not allow it.
bool resetPeakResident();

// Writes database.ini naming databaseFile into folder (made when missing).
void writeConnectionSettings(const QString& folder, const QString& databaseFile);

// Connects the data module with the database.ini of folder (read at connect,
// from the working directory); the working directory is restored afterwards.
void connectIn(TMainDM& dm, const QString& folder);

// Runs the event loop until the view has painted after the last change of
// its model and would fetch no more rows for its viewport: what the user sees
// when the screen stops changing. Throws Error after timeoutSeconds.
void settle(QAbstractItemView* view, double timeoutSeconds = 120);

} // namespace tarvela::bench
