// The embedded engine's lock folder: a test run keeps the engine's locks in a
// folder of its own, and an attachment or a creation whose locks another
// process holds ends after the connection timeout with a message naming the
// folder, instead of waiting for ever. The waits run in child processes, each
// with a lock folder of its own, so that no other test waits on them.
#include "core/Error.h"
#include "data/Connection.h"
#include "data/FbClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

// The files of the lock folder that the process has mapped: the engine's
// shared memory (its lock tables, the monitoring and trace areas).
QStringList mappedFrom(const QString& folder)
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    QStringList files;
    const QString prefix = QDir(folder).absolutePath() + u'/';
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf('/');
        if (at < 0)
            continue;
        const QString file = QString::fromLocal8Bit(line.mid(at));
        if (file.startsWith(prefix) && !files.contains(file))
            files.append(file);
    }
    return files;
}

// The child: opens (or creates) a database with a connection timeout of two
// seconds and prints what became of it: "ok" or the error's message, then
// the milliseconds it took.
int runChild(const QString& what, const QString& database)
{
    FbClient::load();
    int code = 0;
    {
        Connection connection(u"child"_s);
        connection.setDatabaseName(database);
        connection.setUserName(u"SYSDBA"_s);
        connection.setTimeout(what == u"open-quickly"_s || what == u"create-quickly"_s ? 2 : 30);
        QElapsedTimer took;
        took.start();
        QString result = u"ok"_s;
        try {
            if (what.startsWith(u"create"_s))
                connection.create();
            else
                connection.connect();
            connection.disconnect();
        } catch (const Error& e) {
            result = e.message();
            code = 1;
        }
        std::printf("%s\n%lld\n", result.toUtf8().constData(), took.elapsed());
        std::fflush(stdout);
    }
    // As the program's main ends.
    return FbClient::finishProcess(code);
}

struct ChildResult
{
    QString text;
    qint64 ms = -1;
    qint64 wall = -1;
};

ChildResult runInChild(const QString& lockFolder, const QString& what, const QString& database)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"FIREBIRD_LOCK"_s, lockFolder);
    child.setProcessEnvironment(environment);
    QElapsedTimer wall;
    wall.start();
    child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, what, database});
    ChildResult result;
    if (!child.waitForFinished(40000)) {
        child.kill();
        child.waitForFinished();
        result.text = u"the child did not end within 40 s"_s;
        return result;
    }
    result.wall = wall.elapsed();
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    result.text = lines.value(0);
    result.ms = lines.value(1).toLongLong();
    return result;
}

} // namespace

class TestLockFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The engine of a test keeps its locks in the build tree's folder, which
    // CTest names in FIREBIRD_LOCK, and maps nothing of its default folder.
    void testRunHasItsOwnLockFolder()
    {
        const QString own = qEnvironmentVariable("FIREBIRD_LOCK");
        QCOMPARE(QDir(own).absolutePath(), QDir(QStringLiteral(TARVELA_TEST_LOCK_DIR)).absolutePath());
        QTemporaryDir dir;
        FbClient::load();
        Connection connection(u"own"_s);
        connection.setDatabaseName(dir.filePath(u"own.fdb"_s));
        connection.create();
        const QStringList mapped = mappedFrom(own);
        QVERIFY2(std::any_of(mapped.begin(), mapped.end(),
                             [](const QString& file) {
                                 return QFileInfo(file).fileName().startsWith(u"fb_lock_"_s);
                             }),
                 qPrintable(mapped.join(u' ')));
        const QStringList shared = mappedFrom(u"/tmp/firebird"_s);
        QVERIFY2(shared.isEmpty(), qPrintable(shared.join(u' ')));
        connection.dropDatabase();
    }

    // Another process holds the lock folder's initialisation lock (the
    // engine's fb_init, held here by flock(1) as a process stopped in the
    // middle of its start would hold it): opening and creating give up after
    // the two seconds of the timeout, with the message naming the folder.
    void lockedFolderEndsAfterTheTimeout_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("attach") << u"open-quickly"_s;
        QTest::newRow("creation") << u"create-quickly"_s;
    }
    void lockedFolderEndsAfterTheTimeout()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QString lockFolder = dir.filePath(u"lock"_s);
        QVERIFY(QDir().mkpath(lockFolder));
        const QString database = dir.filePath(u"locked.fdb"_s);
        if (what.startsWith(u"open"_s)) {
            const ChildResult made = runInChild(lockFolder, u"create"_s, database);
            QCOMPARE(made.text, u"ok"_s);
        }
        // The holder takes the lock before it says so; it is ended at the end of the test.
        QProcess holder;
        holder.start(u"flock"_s, {u"-x"_s, QDir(lockFolder).filePath(u"fb_init"_s), u"sh"_s, u"-c"_s,
                                  u"echo held; exec sleep 60"_s});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAllStandardOutput(), QByteArray("held\n"));

        const ChildResult result = runInChild(lockFolder, what, database);
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(result.text,
                 u"База данных не открылась за 2 с: ядро Firebird ждёт блокировок в папке «%1», которые "
                 u"держит другой процесс. Завершите процесс, работающий с этой папкой, или задайте программе "
                 u"свою папку блокировок (переменная окружения FIREBIRD_LOCK)."_s.arg(lockFolder));
        qInfo("given up after %lld ms, the child ended after %lld ms", result.ms, result.wall);
        QVERIFY2(result.ms >= 1900 && result.ms < 10000, qPrintable(QString::number(result.ms)));
    }

    void cleanupTestCase() { FbClient::shutdownIfLoaded(); }
};

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestLockFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_lockfolder.moc"
