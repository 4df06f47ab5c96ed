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

    // Through the device, as a picture writer uses it.
    SafeFile file(name);
    QCOMPARE(file.device().write("one "), 4);
    file.write("two");
    file.commit();
    QCOMPARE(readAll(name), "one two"_ba);
    QCOMPARE(filesIn(dir.path()), QStringList{u"out.txt"_s});
}

// A write that runs out of room, on a real full file system and past a file
// size limit: the old file stays as it was, the error names the file, and no
// temporary file is left behind. The small content fails at once; the large
// one (several write buffers, as a picture) only near its end.
void TestSafeFile::failureKeepsOldFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<int>("size");
    QTest::newRow("full disk, small file") << true << 300;
    QTest::newRow("full disk, large file") << true << 200000;
    QTest::newRow("size limit, small file") << false << 300;
    QTest::newRow("size limit, large file") << false << 200000;
}

void TestSafeFile::failureKeepsOldFile()
{
    QFETCH(bool, fullDisk);
    QFETCH(int, size);
    const QByteArray old = "[Tips]\r\nIsAutoShow=1\r\n";
    const QByteArray content(size, 'n');

    std::optional<SmallFileSystem> small;
    QTemporaryDir plain;
    QString folder = plain.path();
    if (fullDisk) {
        small.emplace(512);
        if (!small->isMounted())
            QSKIP(SmallFileSystem::whyMissing());
        folder = small->path();
    }
    const QString name = QDir(folder).filePath(u"config.ini"_s);
    writePlain(name, old);

    QString message;
    {
        std::optional<FileSizeLimit> limit;
        if (fullDisk) {
            small->fill(size > 100000 ? size - 6000 : 0);
        } else {
            limit.emplace(rlim_t(size > 100000 ? size - 100 : 100));
            QVERIFY(limit->isSet());
        }
        try {
            writeFileSafely(name, content);
        } catch (const Error& e) {
            message = e.message();
        }
    }
    QVERIFY2(!message.isEmpty(), "the failed write was reported as a success");
    QVERIFY2(message.contains(SafeFile::shownName(name)), qPrintable(message));
    QCOMPARE(readAll(name), old);
    QCOMPARE(filesIn(folder), QStringList{u"config.ini"_s});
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
