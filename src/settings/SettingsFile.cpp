/*
 * Reads a settings file into sections of raw lines, answers lookups from them and writes them
 * back. open hands the bytes to parse; the Read methods go through rawValue, which takes the last
 * section of the name and the last line of the key in it. WriteText looks up its line in the same
 * way, so a value written is the one read next. Changes stay in memory until Save serializes the
 * whole copy.
 */
#include "settings/SettingsFile.h"

#include "core/Codec.h"
#include "core/Error.h"
#include "core/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

using namespace Qt::StringLiterals;

namespace tarvela {
namespace {

bool isBlank(char c)
{
    // Without the cast, bytes from 128 up, Cyrillic letters among them, would be negative where
    // char is signed and would count as blank.
    return static_cast<unsigned char>(c) <= 32;
}

// Removes the characters with codes 0 to 32 at both ends.
QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // The result is a view into the caller's bytes, so these must outlive it; a text of blanks
    // alone gives an empty view.
    return text.sliced(begin, end - begin);
}

bool sameName(QByteArrayView stored, const QString& wanted)
{
    // The stored bytes are decoded first, so that letter case is ignored for Cyrillic too.
    return cp1251::decode(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void refuse(const QString& text)
{
    throw Error(u"Текст \"%1\" нельзя записать в файл настроек"_s.arg(text));
}

// A name or value that would break the line structure of the file, or that would
// read back as something else: reading trims blanks and control characters at
// both ends, and a character outside Windows-1251 is stored as "?"; a key with
// "=" reads as a different key.
void checkWritable(const QString& text, bool isKey)
{
    const bool bad = text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0)) ||
                     (isKey && text.contains(u'=')) || (!text.isEmpty() && text.front().unicode() <= 32) ||
                     (!text.isEmpty() && text.back().unicode() <= 32) ||
                     cp1251::decode(cp1251::encode(text)) != text;
    if (bad)
        refuse(text);
}

// A key line that would read as a comment or as a section header.
void checkKeyLine(const QString& key, const QString& value)
{
    // For example, key "[a" with value "b]" gives "[a=b]", which parse would take for a section
    // header.
    if (key.startsWith(u';') || (key.startsWith(u'[') && value.endsWith(u']')))
        refuse(key + u'=' + value);
}

// The value of one hexadecimal digit, or -1 for another character, which the caller tests for.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString configFileName()
{
    return u"config.ini"_s;
}

std::optional<qint32> parseWholeNumber(QByteArrayView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The prefix is looked for after the sign, so "-$10" gives -16.
    bool hex = false;
    if (i < n && text[i] == '$') {
        hex = true;
        i += 1;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    } else if (i < n && (text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    }
    // Nothing is left after the sign and prefix: an empty text, "-" or "0x" is not a number.
    if (i == n)
        return std::nullopt;

    if (hex) {
        // Eight digits fill the 32 bits of the pattern. Leading zeros count as well, so
        // "$000000001" is refused.
        if (n - i > 8)
            return std::nullopt;
        quint32 pattern = 0;
        for (; i < n; ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return std::nullopt;
            pattern = pattern * 16 + quint32(d);
        }
        // The digits are a 32-bit pattern ($FFFFFFFF is -1); the sign negates it.
        if (negative)
            pattern = 0u - pattern;
        return qint32(pattern);
    }

    // One above the largest qint32, that is 2147483648, so that the digits of the smallest value
    // get through; without a minus sign the check after the loop refuses it. Testing at each digit
    // also keeps a long run of digits from overflowing value.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

SettingsFile SettingsFile::open(const QString& fileName)
{
    SettingsFile settings;
    if (QFileInfo::exists(fileName)) {
        QFile file(fileName);
        // Called only after a failure, as it takes the error text from the file at that moment.
        auto fail = [&] {
            return Error(u"Не удалось открыть файл \"%1\": %2"_s.arg(SafeFile::shownName(fileName),
                                                                     file.errorString()));
        };
        if (!file.open(QIODevice::ReadOnly))
            throw fail();
        QByteArray bytes = file.readAll();
        // readAll returns whatever it got and does not report a failure itself, so the error state
        // is asked; otherwise a partly read file could pass for a whole one.
        if (file.error() != QFileDevice::NoError)
            throw fail();
        settings = parse(std::move(bytes));
    }
    // Set after parsing, because the assignment from parse replaces the whole object. A missing
    // file gets its name here too, so Save has a target.
    settings.m_fileName = fileName;
    return settings;
}

SettingsFile SettingsFile::parse(QByteArray bytes)
{
    // Everything from the first NUL on is ignored, and will therefore be absent from what
    // serialize gives.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);

    SettingsFile settings;
    // Points into m_sections, whose elements may move when it grows, so it is set anew after each
    // append.
    Section* current = nullptr;
    auto takeLine = [&](QByteArrayView raw) {
        const QByteArrayView line = trimmed(raw);
        if (line.isEmpty() || line.front() == ';')
            return;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const QByteArray name = trimmed(line.sliced(1, line.size() - 2)).toByteArray();
            settings.m_sections.append(Section{name, cp1251::decode(name), {}});
            current = &settings.m_sections.back();
            return;
        }
        if (!current)
            return; // before the first section
        // The first "=" divides key from value, so " a = b=c " is kept as "a=b=c" and the value is
        // "b=c".
        const qsizetype eq = line.indexOf('=');
        // A line without "=" is kept for serialize to write back; findKeyLine passes over it.
        if (eq < 0) {
            current->lines.append(line.toByteArray());
            return;
        }
        QByteArray stored = trimmed(line.first(eq)).toByteArray();
        stored += '=';
        stored += trimmed(line.sliced(eq + 1));
        current->lines.append(stored);
    };

    // A line ends at CR LF, at LF alone or at CR alone.
    const QByteArrayView all(bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const char c = all[i];
        if (c != '\r' && c != '\n')
            continue;
        takeLine(all.sliced(start, i - start));
        if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // The last line may lack a line ending.
    if (start < all.size())
        takeLine(all.sliced(start));
    return settings;
}

// Blank lines, comments and lines before the first section were dropped by parse, so they do not
// come back; a blank line is put after each section instead.
QByteArray SettingsFile::serialize() const
{
    QByteArray out;
    for (const Section& section : m_sections) {
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const QByteArray& line : section.lines) {
            out += line;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

const SettingsFile::Section* SettingsFile::findSection(const QString& name) const
{
    // Searched from the end, so the last of several sections of one name counts; the earlier ones
    // stay in the list and are still written out.
    for (auto it = m_sections.crbegin(); it != m_sections.crend(); ++it) {
        if (it->decodedName.compare(name, Qt::CaseInsensitive) == 0)
            return &*it;
    }
    return nullptr;
}

SettingsFile::Section* SettingsFile::findSection(const QString& name)
{
    // Casting const away is sound here, since this overload is called on an object that is not
    // const.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

qsizetype SettingsFile::findKeyLine(const Section& section, const QString& key)
{
    // From the end again: of "a=1" and "a=2" the second is found.
    for (qsizetype i = section.lines.size() - 1; i >= 0; --i) {
        const QByteArray& line = section.lines.at(i);
        const qsizetype eq = line.indexOf('=');
        if (eq >= 0 && sameName(trimmed(QByteArrayView(line).first(eq)), key))
            return i;
    }
    return -1;
}

std::optional<QByteArray> SettingsFile::rawValue(const QString& section, const QString& key) const
{
    const Section* found = findSection(section);
    if (!found)
        return std::nullopt;
    const qsizetype index = findKeyLine(*found, key);
    if (index < 0)
        return std::nullopt;
    const QByteArray& line = found->lines.at(index);
    // findKeyLine returns only lines that contain "=", so indexOf succeeds. Nothing after it gives
    // an empty value, which is different from std::nullopt.
    return trimmed(QByteArrayView(line).sliced(line.indexOf('=') + 1)).toByteArray();
}

QString SettingsFile::ReadText(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto value = rawValue(section, key);
    // A key with an empty value reads as an empty text; the default is for a missing key or
    // section.
    return value ? cp1251::decode(*value) : defaultValue;
}

qint32 SettingsFile::ReadNumber(const QString& section, const QString& key, qint32 defaultValue) const
{
    const auto value = rawValue(section, key);
    if (!value)
        return defaultValue;
    // The default also stands in for a value that is present but not a whole number, such as an
    // empty one.
    return parseWholeNumber(*value).value_or(defaultValue);
}

bool SettingsFile::ReadFlag(const QString& section, const QString& key, bool defaultValue) const
{
    // Any number other than 0 is true; a word such as "true" is not a number and gives the
    // default.
    return ReadNumber(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsFile::WriteText(const QString& section, const QString& key, const QString& value)
{
    // All checks come before the first change, so a refused text leaves the copy as it was.
    checkWritable(section, false);
    checkWritable(key, true);
    checkWritable(value, false);
    checkKeyLine(key, value);

    Section* target = findSection(section);
    if (!target) {
        const QByteArray name = cp1251::encode(section);
        m_sections.append(Section{name, cp1251::decode(name), {}});
        // The pointer stays valid below, as no section is added after this.
        target = &m_sections.back();
    }
    QByteArray line = cp1251::encode(key);
    line += '=';
    line += cp1251::encode(value);
    // The key is matched without regard to case, so a replaced line takes on the spelling of the
    // key given here.
    const qsizetype index = findKeyLine(*target, key);
    if (index >= 0)
        target->lines[index] = line;
    else
        target->lines.append(line);
}

void SettingsFile::WriteFlag(const QString& section, const QString& key, bool value)
{
    WriteText(section, key, value ? u"1"_s : u"0"_s);
}

// The file name is set by open alone; a copy made by parse or by the default constructor has none.
void SettingsFile::Save() const
{
    // Written aside and put in place only when whole, so a failure leaves the old file as it was.
    writeFileSafely(m_fileName, serialize());
}

} // namespace tarvela
