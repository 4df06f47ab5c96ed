#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace tarvela {

// The in-memory copy of one settings file of sections and keys (Windows-1251
// text). Lines are kept as raw bytes, so whatever is not written goes back to
// the file byte for byte. Each user opens its own copy and drops it at once.
class SettingsFile
{
public:
    SettingsFile() = default;

    // Reads and parses the whole file when it exists; a missing file gives an empty copy.
    // A file that exists but cannot be read throws tarvela::Error with the platform's
    // message, naming the file.
    static SettingsFile open(const QString& fileName);

    // The file format without the file: bytes in, normalised bytes out.
    static SettingsFile parse(QByteArray bytes);
    QByteArray serialize() const;

    QString ReadText(const QString& section, const QString& key, const QString& defaultValue) const;
    qint32 ReadNumber(const QString& section, const QString& key, qint32 defaultValue) const;
    bool ReadFlag(const QString& section, const QString& key, bool defaultValue) const;

    // Sets the key in the copy only: the last section of that name (added at the end
    // when missing), its last line of that key replaced, or a new line at the end of
    // the section. Throws tarvela::Error for a name or value that the file cannot
    // hold so that it reads back the same (a line break or NUL anywhere, "=" in the
    // key, blanks or control characters at either end, a character outside
    // Windows-1251, a key line that would read as a comment or a section header).
    void WriteText(const QString& section, const QString& key, const QString& value);
    void WriteFlag(const QString& section, const QString& key, bool value); // "1" / "0"

    // Writes the whole copy to the file it was opened from, normalised, every line
    // ending in CR LF. The file is replaced atomically: on failure it keeps its old
    // content and tarvela::Error carries the platform's message.
    void Save() const;

    QString fileName() const { return m_fileName; }

private:
    struct Section
    {
        QByteArray name;         // as read or as added
        QString decodedName;     // for comparing without regard to letter case
        QList<QByteArray> lines; // key lines stored as key=value; other lines as read, trimmed
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static qsizetype findKeyLine(const Section& section, const QString& key);
    std::optional<QByteArray> rawValue(const QString& section, const QString& key) const;

    QString m_fileName;
    QList<Section> m_sections;
};

// "config.ini": a relative name, so it is looked up in the current working directory.
QString configFileName();

// Parses one whole-number text by the rule of the file format: an optional sign, then
// decimal digits (signed 32-bit range), or up to 8 hexadecimal digits after "$", "0x",
// "0X", "x" or "X", taken as a 32-bit pattern. std::nullopt when it is not a number.
std::optional<qint32> parseWholeNumber(QByteArrayView text);

} // namespace tarvela
