/*
 * Checks how settings in INI form are parsed, read with defaults, changed and saved, down to the
 * exact bytes. Most tests parse a small file from memory, call the read or write methods and
 * compare the text or the serialized bytes; the later ones go through open() and Save() on real
 * files. Methods ending in _data fill a table, and Qt Test runs the method of the same name once
 * for each row. init() makes a new temporary folder current before each run, so relative names
 * such as config.ini stay inside it, and cleanup() leaves and deletes it. The last tests make
 * saving fail and check that what was there before is still whole.
 */
#include "settings/SettingsFile.h"

#include "AsUnprivileged.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using tarvela::SettingsFile;

namespace {

// Byte literals that may hold NUL bytes.
template <qsizetype N> QByteArray raw(const char (&text)[N])
{
    // N counts the NUL that ends the literal, hence N - 1. Passing the length keeps NUL bytes
    // inside the text, where a plain C string would end at the first one.
    return QByteArray(text, N - 1);
}

// Gives the Windows-1251 bytes of a text, since Cyrillic literals in this source are not in the
// encoding the settings file uses.
QByteArray cp(const QString& text)
{
    return tarvela::cp1251::encode(text);
}

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    // A failure comes back as a readable text instead of empty bytes, so a comparison shows the
    // reason and cannot pass by matching an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + fileName.toUtf8() + '>';
    return file.readAll();
}

bool writeAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // A short write counts as a failure too. Opening with WriteOnly empties a file that already
    // exists.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The default handed to ReadText. It is not empty, so a missing key can be told from a key with an
// empty value.
const QString NA = u"N/A"_s;
// No row of the number table yields -77, so getting it back proves that the default was used.
constexpr qint32 numberDefault = -77;

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readText_data();
    void readText();
    void wholeNumber_data();
    void wholeNumber();
    void write_data();
    void write();
    void writeFlag();
    void writeRefusesWhatTheFileCannotHold_data();
    void writeRefusesWhatTheFileCannotHold();
    void saveGolden();
    void missingFile();
    void unreadableFile();
    void saveIntoMissingFolder();
    void saveOverDirectory();
    void saveIntoReadOnlyFolderKeepsOldFile();
    void saveOutOfRoomKeepsOldFile_data();
    void saveOutOfRoomKeepsOldFile();

private:
    // Made by init() for each run. Resetting it deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestSettings::init()
{
    // Must be remembered before the current folder changes, as cleanup() goes back to it.
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestSettings::cleanup()
{
    // Leaves the temporary folder before it is deleted; otherwise the process would stay in a
    // folder that no longer exists.
    QDir::setCurrent(m_oldDir);
    // A test may have changed the rights of the folder. The owner needs all three to list and
    // delete what is in it.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

// Rows that expect NA state that the key is not found, because readText() passes NA as the
// default.
void TestSettings::readText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("letter case of names")
        << raw("[TIPS]\r\nisautoshow=1\r\n") << u"Tips"_s << u"IsAutoShow"_s << u"1"_s;
    // Letter case is ignored for Cyrillic too, which a comparison of ASCII letters alone would not
    // do.
    QTest::newRow("letter case of Cyrillic names")
        << cp(u"[Раздел]\r\nКлюч=да\r\n"_s) << u"РАЗДЕЛ"_s << u"ключ"_s << u"да"_s;
    QTest::newRow("Windows-1251 text")
        << cp(u"[S]\r\nK=Знаете ли Вы\r\n"_s) << u"S"_s << u"K"_s << u"Знаете ли Вы"_s;
    // Blanks go from both ends of the name and of the value, while those inside the value stay.
    QTest::newRow("blanks around =") << raw("[S]\r\n  K \t=\t  v a l  \r\n") << u"S"_s << u"K"_s
                                     << u"v a l"_s;
    // The first = splits the line; the later ones belong to the value.
    QTest::newRow("value containing =") << raw("[S]\r\nK = a=b = c\r\n") << u"S"_s << u"K"_s << u"a=b = c"_s;
    QTest::newRow("empty value is not the default") << raw("[S]\r\nK=\r\n") << u"S"_s << u"K"_s << QString();
    // Codes 1, 2, 9 and 31 at the ends are dropped like blanks, but 127 stays. The closing 31
    // goes, and trimming then stops at 127.
    QTest::newRow("control characters trimmed")
        << raw("[S]\r\n\x01\tK\x1f=\x02v\x7f\x1f") << u"S"_s << u"K"_s << u"v\x7f"_s;
    QTest::newRow("missing key") << raw("[S]\r\nL=1\r\n") << u"S"_s << u"K"_s << NA;
    QTest::newRow("missing section") << raw("[T]\r\nK=1\r\n") << u"S"_s << u"K"_s << NA;
    QTest::newRow("empty file") << QByteArray() << u"S"_s << u"K"_s << NA;
    QTest::newRow("section name trimmed") << raw("[  S \t]\r\nK=1\r\n") << u"s"_s << u"K"_s << u"1"_s;
    // The three bytes of the mark stand before the bracket, so the line is no header. K=1 then
    // lies before the first section and is dropped.
    QTest::newRow("byte-order mark hides the first section")
        << raw("\xEF\xBB\xBF[S]\r\nK=1\r\n[T]\r\nK=2\r\n") << u"S"_s << u"K"_s << NA;
    QTest::newRow("byte-order mark, next section found")
        << raw("\xEF\xBB\xBF[S]\r\nK=1\r\n[T]\r\nK=2\r\n") << u"T"_s << u"K"_s << u"2"_s;
    // Sections of the same name are not merged: the later [s] is the one consulted, and it has no
    // K, so the K=1 of the earlier one stays out of reach.
    QTest::newRow("doubled section: the later one is read")
        << raw("[S]\r\nK=1\r\n[T]\r\n[s]\r\nL=2\r\n") << u"S"_s << u"K"_s << NA;
    QTest::newRow("doubled section: its keys are found")
        << raw("[S]\r\nK=1\r\n[T]\r\n[s]\r\nL=2\r\n") << u"S"_s << u"L"_s << u"2"_s;
    QTest::newRow("doubled key: the last line wins")
        << raw("[S]\r\nK=1\r\nk=2\r\n") << u"S"_s << u"K"_s << u"2"_s;
    QTest::newRow("CR-only line ends") << raw("[S]\rK=1\rL=2") << u"S"_s << u"K"_s << u"1"_s;
    QTest::newRow("LF-only line ends") << raw("[S]\nK=1\nL=2") << u"S"_s << u"L"_s << u"2"_s;
    // Any run of CR and LF separates lines here, and the empty lines between them do no harm.
    QTest::newRow("mixed line ends") << raw("[S]\r\n\n\rK=1\n\r\r\nL=2\r") << u"S"_s << u"L"_s << u"2"_s;
    // The blank after \0 is needed: \034 would be a single octal escape instead of a NUL followed
    // by digits.
    QTest::newRow("NUL ends the value") << raw("[S]\r\nK=12\0 34\r\nL=1\r\n") << u"S"_s << u"K"_s << u"12"_s;
    // NUL ends the whole file, not just its line, so the L on the next line is gone as well.
    QTest::newRow("nothing after NUL is read")
        << raw("[S]\r\nK=12\0 34\r\nL=1\r\n") << u"S"_s << u"L"_s << NA;
    QTest::newRow("lines before the first section dropped")
        << raw("K=1\r\n[S]\r\n") << u"S"_s << u"K"_s << NA;
    QTest::newRow("comment") << raw("[S]\r\n;K=1\r\n") << u"S"_s << u"K"_s << NA;
    QTest::newRow("comment after blanks") << raw("[S]\r\n \t;K=1\r\n") << u"S"_s << u"K"_s << NA;
    QTest::newRow("line without = is never a key") << raw("[S]\r\nK\r\n") << u"S"_s << u"K"_s << NA;
    // A header has to end with its bracket. [T] x opens no section, so K=2 still belongs to [S]
    // and, as the later line, wins over K=1.
    QTest::newRow("header with trailing text is a plain line")
        << raw("[S]\r\nK=1\r\n[T] x\r\nK=2\r\n") << u"S"_s << u"K"_s << u"2"_s;
    QTest::newRow("lone bracket is no header") << raw("[S]\r\n[\r\nK=1\r\n") << u"S"_s << u"K"_s << u"1"_s;
}

void TestSettings::readText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const SettingsFile settings = SettingsFile::parse(file);
    QCOMPARE(settings.ReadText(section, key, NA), expected);
}

// A flag follows from the number: zero is no, any other number is yes, and text that is no number
// leaves the default. That is why the two flag columns differ exactly in the rows without a
// number.
void TestSettings::wholeNumber_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<qint32>("number"); // ReadNumber with the default -77
    QTest::addColumn<bool>("flagNo");   // ReadFlag with the default no
    QTest::addColumn<bool>("flagYes");  // ReadFlag with the default yes

    constexpr qint32 min = std::numeric_limits<qint32>::min();
    constexpr qint32 max = std::numeric_limits<qint32>::max();
    const qint32 d = numberDefault;
    QTest::newRow("1") << "1"_ba << true << 1 << true << true;
    QTest::newRow("0") << "0"_ba << true << 0 << false << false;
    QTest::newRow("-1") << "-1"_ba << true << -1 << true << true;
    QTest::newRow("2") << "2"_ba << true << 2 << true << true;
    QTest::newRow("+5") << "+5"_ba << true << 5 << true << true;
    QTest::newRow("300") << "300"_ba << true << 300 << true << true;
    // A leading zero does not switch to octal, which would give 8.
    QTest::newRow("010 is decimal") << "010"_ba << true << 10 << true << true;
    // The words True and False are not understood as flags: both give whichever default was
    // passed.
    QTest::newRow("True") << "True"_ba << false << d << false << true;
    QTest::newRow("False") << "False"_ba << false << d << false << true;
    QTest::newRow("yes") << "yes"_ba << false << d << false << true;
    QTest::newRow("abc") << "abc"_ba << false << d << false << true;
    QTest::newRow("empty") << ""_ba << false << d << false << true;
    QTest::newRow("0x1F") << "0x1F"_ba << true << 31 << true << true;
    QTest::newRow("0X1f") << "0X1f"_ba << true << 31 << true << true;
    // A $, x or 0x before the digits makes them hexadecimal, so 10 means 16.
    QTest::newRow("$10") << "$10"_ba << true << 16 << true << true;
    QTest::newRow("x10") << "x10"_ba << true << 16 << true << true;
    QTest::newRow("X10") << "X10"_ba << true << 16 << true << true;
    // The sign stands before the prefix; after it, as in 0x-1 below, the text is no number.
    QTest::newRow("-$10") << "-$10"_ba << true << -16 << true << true;
    QTest::newRow("$0") << "$0"_ba << true << 0 << false << false;
    // Hexadecimal digits fill the 32 bits as they are, so eight F give -1 instead of being out of
    // range. Decimal numbers get no such wrapping: 2147483648 is refused.
    QTest::newRow("$FFFFFFFF") << "$FFFFFFFF"_ba << true << -1 << true << true;
    QTest::newRow("$7FFFFFFF") << "$7FFFFFFF"_ba << true << max << true << true;
    // 80000000 is already the smallest qint32 as a bit pattern, and its negation in 32 bits is the
    // same pattern.
    QTest::newRow("-0x80000000") << "-0x80000000"_ba << true << min << true << true;
    QTest::newRow("nine hex digits") << "$100000000"_ba << false << d << false << true;
    QTest::newRow("$ alone") << "$"_ba << false << d << false << true;
    QTest::newRow("0x alone") << "0x"_ba << false << d << false << true;
    QTest::newRow("+ alone") << "+"_ba << false << d << false << true;
    QTest::newRow("- alone") << "-"_ba << false << d << false << true;
    QTest::newRow("$G") << "$G"_ba << false << d << false << true;
    QTest::newRow("0x-1") << "0x-1"_ba << false << d << false << true;
    QTest::newRow("--1") << "--1"_ba << false << d << false << true;
    QTest::newRow("+-1") << "+-1"_ba << false << d << false << true;
    QTest::newRow("2147483647") << "2147483647"_ba << true << max << true << true;
    QTest::newRow("2147483648") << "2147483648"_ba << false << d << false << true;
    QTest::newRow("-2147483648") << "-2147483648"_ba << true << min << true << true;
    QTest::newRow("-2147483649") << "-2147483649"_ba << false << d << false << true;
    // Too large even for 64 bits, so a parser that lets a wider type overflow unnoticed would fail
    // here.
    QTest::newRow("twenty digits") << "99999999999999999999"_ba << false << d << false << true;
    QTest::newRow("fraction") << "1.5"_ba << false << d << false << true;
    QTest::newRow("trailing letters") << "12abc"_ba << false << d << false << true;
    QTest::newRow("inner blank") << "1 2"_ba << false << d << false << true;
}

void TestSettings::wholeNumber()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, isNumber);
    QFETCH(qint32, number);
    QFETCH(bool, flagNo);
    QFETCH(bool, flagYes);

    const auto parsed = tarvela::parseWholeNumber(value);
    QCOMPARE(parsed.has_value(), isNumber);
    // The number is looked at only if there is one, since reading an empty optional is undefined.
    if (isNumber)
        QCOMPARE(*parsed, number);

    // The same value now passes through a file, with blanks on both sides that parsing has to
    // remove before the number is read.
    const SettingsFile settings = SettingsFile::parse("[Tips]\r\nNumber = " + value + " \r\n");
    QCOMPARE(settings.ReadNumber(u"Tips"_s, u"Number"_s, numberDefault), number);
    QCOMPARE(settings.ReadFlag(u"Tips"_s, u"Number"_s, false), flagNo);
    QCOMPARE(settings.ReadFlag(u"Tips"_s, u"Number"_s, true), flagYes);
    // A missing key gives the defaults.
    QCOMPARE(settings.ReadNumber(u"Tips"_s, u"Other"_s, numberDefault), numberDefault);
    QCOMPARE(settings.ReadFlag(u"Tips"_s, u"Other"_s, true), true);
    QCOMPARE(settings.ReadFlag(u"Tips"_s, u"Other"_s, false), false);
}

// The expected bytes are the normal form: CRLF line ends and an empty line after each section,
// even where the input had none.
void TestSettings::write_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty copy") << QByteArray() << u"Tips"_s << u"IsAutoShow"_s << u"0"_s
                                << raw("[Tips]\r\nIsAutoShow=0\r\n\r\n");
    QTest::newRow("missing section appended at the end")
        << raw("[A]\r\nx=1\r\n") << u"B"_s << u"k"_s << u"v"_s << raw("[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n\r\n");
    // The whole line is rebuilt from the call, so the blanks around = vanish and the key gets the
    // new spelling. The section header keeps its old one, although it was asked for as "s".
    QTest::newRow("key line replaced, spelled as given")
        << raw("[S]\r\nKEY = 1\r\nz=3\r\n") << u"s"_s << u"Key"_s << u"9"_s
        << raw("[S]\r\nKey=9\r\nz=3\r\n\r\n");
    // The last line is the one that reading uses. Changing the first would leave ReadText with the
    // old value.
    QTest::newRow("last of a doubled key replaced") << raw("[S]\r\nK=1\r\nk=2\r\nz=3\r\n") << u"S"_s << u"K"_s
                                                    << u"9"_s << raw("[S]\r\nK=1\r\nK=9\r\nz=3\r\n\r\n");
    // The key goes to the end of [S], ahead of the empty line that separates it from [T], not to
    // the end of the file.
    QTest::newRow("new key at the end of its section")
        << raw("[S]\r\na=1\r\n[T]\r\nb=2\r\n") << u"S"_s << u"c"_s << u"3"_s
        << raw("[S]\r\na=1\r\nc=3\r\n\r\n[T]\r\nb=2\r\n\r\n");
    // Writing picks the same section as reading, the later one, so the new K is found again while
    // the earlier K=1 stays untouched.
    QTest::newRow("doubled section: the later one is written")
        << raw("[S]\r\nK=1\r\n[T]\r\n[s]\r\nL=2\r\n") << u"S"_s << u"K"_s << u"9"_s
        << raw("[S]\r\nK=1\r\n\r\n[T]\r\n\r\n[s]\r\nL=2\r\nK=9\r\n\r\n");
    QTest::newRow("line without = is not replaced")
        << raw("[S]\r\nK\r\n") << u"S"_s << u"K"_s << u"9"_s << raw("[S]\r\nK\r\nK=9\r\n\r\n");
    QTest::newRow("Cyrillic key of another letter case")
        << cp(u"[Раздел]\r\nКЛЮЧ=1\r\n"_s) << u"раздел"_s << u"Ключ"_s << u"два"_s
        << cp(u"[Раздел]\r\nКлюч=два\r\n\r\n"_s);
    QTest::newRow("value containing =")
        << raw("[S]\r\n") << u"S"_s << u"K"_s << u"a=b"_s << raw("[S]\r\nK=a=b\r\n\r\n");
}

void TestSettings::write()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);

    SettingsFile settings = SettingsFile::parse(file);
    // The result is checked in three ways: the bytes, a read from the changed object and a read
    // from newly parsed bytes. A value that lives only in memory would fail the last one.
    settings.WriteText(section, key, value);
    QCOMPARE(settings.serialize(), expected);
    QCOMPARE(settings.ReadText(section, key, NA), value);
    // What was saved reads back the same.
    QCOMPARE(SettingsFile::parse(expected).ReadText(section, key, NA), value);
}

void TestSettings::writeFlag()
{
    SettingsFile settings = SettingsFile::parse("[Tips]\r\nIsAutoShow=True\r\n");
    // True is no number, so the answer is the default passed in. After a flag is written as 1 the
    // same call gives true.
    QCOMPARE(settings.ReadFlag(u"Tips"_s, u"IsAutoShow"_s, false), false);
    settings.WriteFlag(u"Tips"_s, u"IsAutoShow"_s, true);
    QCOMPARE(settings.serialize(), raw("[Tips]\r\nIsAutoShow=1\r\n\r\n"));
    QCOMPARE(settings.ReadFlag(u"Tips"_s, u"IsAutoShow"_s, false), true);
    settings.WriteFlag(u"Tips"_s, u"IsAutoShow"_s, false);
    QCOMPARE(settings.serialize(), raw("[Tips]\r\nIsAutoShow=0\r\n\r\n"));
    QCOMPARE(settings.ReadFlag(u"Tips"_s, u"IsAutoShow"_s, true), false);
}

void TestSettings::writeRefusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Written out, the line a=b=1 would be read back as key a with the value b=1.
    QTest::newRow("= in the key") << u"S"_s << u"a=b"_s << u"1"_s;
    // The text after the line break would become a header of its own and move the following keys
    // into section T.
    QTest::newRow("line break in the value") << u"S"_s << u"K"_s << u"1\n[T]"_s;
    QTest::newRow("CR in the key") << u"S"_s << u"K\r"_s << u"1"_s;
    QTest::newRow("line break in the section") << u"S]\r\n[T"_s << u"K"_s << u"1"_s;
    // \000 takes exactly three octal digits, so this is 1, NUL, 2. In the file, NUL would cut off
    // all that follows.
    QTest::newRow("NUL in the value") << u"S"_s << u"K"_s << QString(u"1\0002"_s);
}

void TestSettings::writeRefusesWhatTheFileCannotHold()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    SettingsFile settings = SettingsFile::parse("[S]\r\nK=0\r\n");
    QVERIFY_THROWS_EXCEPTION(tarvela::Error, settings.WriteText(section, key, value));
    // A refused write changes nothing: K is still 0, and the added empty line comes from
    // serializing alone.
    QCOMPARE(settings.serialize(), raw("[S]\r\nK=0\r\n\r\n"));
}

void TestSettings::saveGolden()
{
    const QString name = u"messy.ini"_s;
    // Works on a copy in the temporary folder, so that Save() does not overwrite the fixture.
    QVERIFY(writeAll(name, readAll(QStringLiteral(TARVELA_FIXTURE_DIR "/messy.ini"))));
    const QByteArray expected = readAll(QStringLiteral(TARVELA_FIXTURE_DIR "/messy.expected.ini"));

    SettingsFile settings = SettingsFile::open(name);
    QCOMPARE(settings.fileName(), name);
    // Reads use the later "tips" section, which has no Number.
    QCOMPARE(settings.ReadFlag(u"Tips"_s, u"IsAutoShow"_s, false), true);
    QCOMPARE(settings.ReadNumber(u"Tips"_s, u"Number"_s, 0), 0);
    QCOMPARE(settings.ReadText(u"tip01"_s, u"TEXT"_s, NA), u"Знаете ли Вы, что a=b — это не ключ?"_s);
    QCOMPARE(settings.ReadText(u"ПРОФИЛЬ"_s, u"имя"_s, NA), u"Значение с пробелами"_s);
    QCOMPARE(settings.ReadText(u"Профиль"_s, u"Key"_s, NA), u"2"_s);
    QCOMPARE(settings.ReadText(u"Last"_s, u"Tail"_s, NA), u"no line end at the end"_s);
    QCOMPARE(settings.ReadText(u"Lost"_s, u"K"_s, NA), NA);
    QCOMPARE(settings.ReadText(u"Tips"_s, u"orphan"_s, NA), NA);

    // These three writes cover a changed flag, a key given in another letter case and a section
    // that does not exist yet. The expected file holds the result of all of them.
    settings.WriteFlag(u"Tips"_s, u"IsAutoShow"_s, false);
    settings.WriteText(u"Профиль"_s, u"key"_s, u"3"_s);
    settings.WriteText(u"Новый раздел"_s, u"Ключ"_s, u"Значение"_s);
    settings.Save();
    QCOMPARE(readAll(name), expected);

    // The normalised form is a fixed point.
    const SettingsFile again = SettingsFile::open(name);
    QCOMPARE(again.serialize(), expected);
    // Saving without a change must leave the same bytes, so repeated runs do not let the file grow
    // or drift.
    again.Save();
    QCOMPARE(readAll(name), expected);
}

void TestSettings::missingFile()
{
    const QString name = tarvela::configFileName();
    QCOMPARE(name, u"config.ini"_s);
    QVERIFY(!QFileInfo::exists(name));

    // A file that does not exist is no error: the settings start empty and each read gives its
    // default.
    SettingsFile settings = SettingsFile::open(name);
    QCOMPARE(settings.ReadFlag(u"Tips"_s, u"IsAutoShow"_s, false), false);
    QCOMPARE(settings.ReadNumber(u"Tips"_s, u"Number"_s, 0), 0);
    QCOMPARE(settings.ReadText(u"Profiles"_s, u"Folder"_s, NA), NA);
    QVERIFY(!QFileInfo::exists(name)); // reading creates nothing

    settings.WriteFlag(u"Tips"_s, u"IsAutoShow"_s, false);
    // The first save creates the file, with nothing but the value written; the defaults read above
    // are not stored.
    settings.Save();
    QCOMPARE(readAll(name), raw("[Tips]\r\nIsAutoShow=0\r\n\r\n"));
}

void TestSettings::unreadableFile()
{
    // A directory of that name cannot be read, even by root.
    QVERIFY(QDir().mkdir(u"config.ini"_s));
    // Unlike a missing file, one that exists but cannot be read must raise an error. Empty
    // settings in its place could later be saved over the real ones.
    try {
        (void)SettingsFile::open(u"config.ini"_s);
        QFAIL("no error");
    } catch (const tarvela::Error& e) {
        QVERIFY2(e.message().contains(u"config.ini"_s), qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(u"Не удалось открыть файл"_s), qPrintable(e.message()));
    }
}

void TestSettings::saveIntoMissingFolder()
{
    const QString name = u"missing-folder/config.ini"_s;
    // Opening succeeds, since the file is merely missing. The absent folder matters first when
    // saving, and Save() does not create it.
    SettingsFile settings = SettingsFile::open(name);
    settings.WriteFlag(u"Tips"_s, u"IsAutoShow"_s, true);
    try {
        settings.Save();
        QFAIL("no error");
    } catch (const tarvela::Error& e) {
        QVERIFY2(e.message().contains(u"config.ini"_s), qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(u"Не удалось записать файл"_s), qPrintable(e.message()));
    }
    QVERIFY(!QFileInfo::exists(name));
}

void TestSettings::saveOverDirectory()
{
    // Opened before the directory is made, because opening a directory is an error of its own and
    // Save() would never be reached.
    SettingsFile settings = SettingsFile::open(u"config.ini"_s);
    QVERIFY(QDir().mkdir(u"config.ini"_s));
    // A file inside shows whether the failed save removed or replaced the directory.
    QVERIFY(writeAll(u"config.ini/inside"_s, "kept"));
    settings.WriteFlag(u"Tips"_s, u"IsAutoShow"_s, true);
    QVERIFY_THROWS_EXCEPTION(tarvela::Error, settings.Save());
    QVERIFY(QFileInfo(u"config.ini"_s).isDir());
    QCOMPARE(readAll(u"config.ini/inside"_s), "kept"_ba);
}

void TestSettings::saveIntoReadOnlyFolderKeepsOldFile()
{
    const QByteArray old = raw("[Tips]\r\n; old\r\nIsAutoShow=1\r\n");
    QVERIFY(QDir().mkdir(u"ro"_s));
    QVERIFY(writeAll(u"ro/config.ini"_s, old));
    const auto readable = QFile::ReadOwner | QFile::ReadOther;
    const auto enter = QFile::ExeOwner | QFile::ExeOther;
    // A temporary folder is open to its owner alone. Other users get the right to enter, so the
    // test can still reach the file after giving up root.
    QVERIFY(QFile::setPermissions(m_dir->path(), readable | enter | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(u"ro/config.ini"_s, readable | QFile::WriteOwner));
    // Without the right to write, no file can be created or replaced in the folder. The owner may
    // still write config.ini itself, yet Save() has to fail and not fall back to overwriting it in
    // place.
    QVERIFY(QFile::setPermissions(u"ro"_s, readable | enter));
    {
        // Lives to the end of this block, so the checks after it and the restored rights are back
        // under the old user.
        AsUnprivileged unprivileged;
        if (!unprivileged.ok())
            QSKIP("cannot drop root rights");
        // A folder further up may still keep the user out. That says nothing about saving, so the
        // test is skipped instead of failed.
        if (!QFile(u"ro/config.ini"_s).open(QIODevice::ReadOnly))
            QSKIP("the temporary folder is not reachable without root rights");
        SettingsFile settings = SettingsFile::open(u"ro/config.ini"_s);
        QCOMPARE(settings.ReadFlag(u"Tips"_s, u"IsAutoShow"_s, false), true);
        settings.WriteFlag(u"Tips"_s, u"IsAutoShow"_s, false);
        QVERIFY_THROWS_EXCEPTION(tarvela::Error, settings.Save());
    }
    QCOMPARE(readAll(u"ro/config.ini"_s), old);
    // Hidden files are listed too, so a temporary file left behind by the failed save would be
    // noticed.
    QCOMPARE(QDir(u"ro"_s).entryList(QDir::Files | QDir::Hidden), QStringList{u"config.ini"_s});
    // Write access is needed again to delete the contents of the folder in cleanup().
    QVERIFY(QFile::setPermissions(u"ro"_s, readable | enter | QFile::WriteOwner));
}

// The tip dialog's OK on a full disk: the save fails with the file's name and
// config.ini keeps its old content, instead of being replaced by an empty file.
void TestSettings::saveOutOfRoomKeepsOldFile_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("full file system") << true;
    QTest::newRow("file size limit") << false;
}

void TestSettings::saveOutOfRoomKeepsOldFile()
{
    QFETCH(bool, fullDisk);
    const QByteArray old = raw("[Tips]\r\nIsAutoShow=1\r\nNumber=1\r\n\r\n[Tip01]\r\nText=Совет\r\n\r\n");
    // Filled in just for the full disk row. The other row works in the temporary folder and needs
    // no mount.
    std::optional<SmallFileSystem> small;
    QString name = u"config.ini"_s;
    if (fullDisk) {
        small.emplace();
        if (!small->isMounted())
            QSKIP(SmallFileSystem::whyMissing());
        name = small->filePath(u"config.ini"_s);
    }
    // The old file has to be complete before room runs out, so the disk is filled and the limit
    // set after this.
    QVERIFY(writeAll(name, old));
    SettingsFile settings = SettingsFile::open(name);
    settings.WriteFlag(u"Tips"_s, u"IsAutoShow"_s, false);
    QString message;
    {
        // Ends with the block, so the limit is lifted before the results are checked and the file
        // is read.
        std::optional<FileSizeLimit> limit;
        if (fullDisk) {
            small->fill();
        } else {
            // Must lie below the size of the new content to stop the save; its first two lines
            // alone take 8 + 14 = 22 bytes.
            limit.emplace(16);
            QVERIFY(limit->isSet());
        }
        try {
            settings.Save();
        } catch (const tarvela::Error& e) {
            // Kept for the checks after the block. If Save() does not throw, the text stays empty,
            // and that is reported as a failure.
            message = e.message();
        }
    }
    QVERIFY2(!message.isEmpty(), "the failed save was reported as a success");
    QVERIFY2(message.contains(u"config.ini"_s), qPrintable(message));
    QCOMPARE(readAll(name), old);
}

// Runs with a core application and no GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
