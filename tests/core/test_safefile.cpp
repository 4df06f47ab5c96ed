#include "core/Error.h"
#include "core/SafeFile.h"

#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

QByteArray readAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePlain(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The files of a folder, hidden ones included: a failed write leaves no temporary file behind.
QStringList filesIn(const QString& folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    files.removeAll(u".filler"_s);
    return files;
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesWholeFile();
    void failureKeepsOldFile_data();
    void failureKeepsOldFile();
    void withoutCommitNothingChanges();
};

void TestSafeFile::replacesWholeFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(u"out.txt"_s);
    writePlain(name, "old content that is longer than the new one");
    writeFileSafely(name, "new");
    QCOMPARE(readAll(name), "new"_ba);

    // In parts, as the exports write.
    SafeFile file(name);
    file.write("one ");
    file.write("two");
    file.commit();
    QCOMPARE(readAll(name), "one two"_ba);
    QCOMPARE(filesIn(dir.path()), QStringList{u"out.txt"_s});
}

// A write that fails on a real full file system, past a file size limit and
// on a file system mounted read-only: the old file stays as it was, the error
// names the file and its cause in the user's words (the system's text after
// them), and no temporary file is left behind. The small content fails at
// once; the large one (several write buffers, as a picture) only near its
// end, after the disk took part of it.
void TestSafeFile::failureKeepsOldFile_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("oldFile"); // else the file is a new one
    QTest::addColumn<QString>("cause");
    const QString noRoom = u"на диске не осталось свободного места"_s;
    const QString tooLarge = u"файл больше, чем системе разрешено записать"_s;
    const QString readOnly = u"диск или папка доступны только для чтения"_s;
    QTest::newRow("full disk, small file") << u"full"_s << 300 << true << noRoom;
    QTest::newRow("full disk, large file") << u"full"_s << 200000 << true << noRoom;
    QTest::newRow("size limit, small file") << u"limit"_s << 300 << true << tooLarge;
    QTest::newRow("size limit, large file") << u"limit"_s << 200000 << true << tooLarge;
    QTest::newRow("read-only, old file") << u"read-only"_s << 300 << true << readOnly;
    QTest::newRow("read-only, new file") << u"read-only"_s << 300 << false << readOnly;
}

void TestSafeFile::failureKeepsOldFile()
{
    QFETCH(QString, situation);
    QFETCH(int, size);
    QFETCH(bool, oldFile);
    QFETCH(QString, cause);
    const QByteArray old = "[Tips]\r\nIsAutoShow=1\r\n";
    const QByteArray content(size, 'n');

    std::optional<SmallFileSystem> small;
    QTemporaryDir plain;
    QString folder = plain.path();
    if (situation != u"limit") {
        small.emplace(512);
        if (!small->isMounted())
            QSKIP(SmallFileSystem::whyMissing());
        folder = small->path();
    }
    const QString name = QDir(folder).filePath(u"config.ini"_s);
    if (oldFile)
        writePlain(name, old);

    QString message;
    {
        std::optional<FileSizeLimit> limit;
        if (situation == u"full") {
            small->fill(size > 100000 ? size - 6000 : 0);
        } else if (situation == u"limit") {
            limit.emplace(rlim_t(size > 100000 ? size - 100 : 100));
            QVERIFY(limit->isSet());
        } else {
            QVERIFY(small->makeReadOnly());
        }
        try {
            writeFileSafely(name, content);
        } catch (const Error& e) {
            message = e.message();
        }
    }
    QVERIFY2(!message.isEmpty(), "the failed write was reported as a success");
    QVERIFY2(message.contains(SafeFile::shownName(name)), qPrintable(message));
    QVERIFY2(message.contains(cause), qPrintable(message));
    QVERIFY2(!message.contains(u"Неизвестная ошибка"_s) && !message.contains(u"Unknown error"_s),
             qPrintable(message));
    QCOMPARE(readAll(name), oldFile ? old : QByteArray());
    QCOMPARE(filesIn(folder), oldFile ? QStringList{u"config.ini"_s} : QStringList());
}

void TestSafeFile::withoutCommitNothingChanges()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(u"out.txt"_s);
    writePlain(name, "old");
    {
        SafeFile file(name);
        file.write("half of something");
    }
    {
        SafeFile file(name);
        file.write("cancelled");
        file.discard();
        QVERIFY_THROWS_EXCEPTION(Error, file.commit());
    }
    QCOMPARE(readAll(name), "old"_ba);
    QCOMPARE(filesIn(dir.path()), QStringList{u"out.txt"_s});

    // A folder that does not exist: the error names the file.
    const QString missing = dir.filePath(u"no/such/out.txt"_s);
    try {
        writeFileSafely(missing, "x");
        QFAIL("no error for a missing folder");
    } catch (const Error& e) {
        QVERIFY(e.message().contains(SafeFile::shownName(missing)));
    }
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safefile.moc"
