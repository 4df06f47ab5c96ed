/*
 * Turns the bytes of a CSV file into numbered rows of text cells. readCsvFile leads: it settles
 * the encoding, decodes, settles the separator and parses, then returns the encoding and separator
 * it used beside the table. CsvParser serves both the guess of the separator and the final
 * reading, so quoted separators and line breaks are treated alike in both.
 */
#include "import/ImportFile.h"

#include "core/Codec.h"
#include "core/Error.h"
#include "export/TextFormats.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF");

// Reads the records of CSV text one at a time.
class CsvParser
{
public:
    // Keeps a view of the text, which must outlive the parser.
    CsvParser(QStringView text, QChar separator) : m_text(text), m_separator(separator) {}

    bool atEnd() const { return m_at >= m_text.size(); }

    // Reads one record and leaves m_at at the start of the next. Inside quotes, separators and
    // line breaks are plain text and a doubled quote stands for one: "a;""b""" gives a;"b". A
    // quote opens a quoted field only at the field's start, so 5"x stays as written.
    QStringList next()
    {
        QStringList fields;
        QString field;
        bool quoted = false;
        bool wasQuoted = false;
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at++];
            if (quoted) {
                if (c != u'"') {
                    field += c;
                } else if (m_at < m_text.size() && m_text[m_at] == u'"') {
                    field += c;
                    ++m_at;
                } else {
                    quoted = false;
                }
            } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
                quoted = wasQuoted = true;
            } else if (c == m_separator) {
                // A cell keeps its blanks: the indented layout may read its names' indentation.
                fields.append(csvFormulaUnguarded(field));
                field.clear();
                wasQuoted = false;
            } else if (c == u'\r' || c == u'\n') {
                // CR LF is one line end. Taken as two, it would add an empty record and shift the
                // row numbers.
                if (c == u'\r' && m_at < m_text.size() && m_text[m_at] == u'\n')
                    ++m_at;
                break;
            } else {
                field += c;
            }
        }
        // The last field has no separator after it, so it is added here; a blank line therefore
        // gives one empty field, not an empty list.
        fields.append(csvFormulaUnguarded(field));
        return fields;
    }

private:
    QStringView m_text;
    QChar m_separator;
    qsizetype m_at = 0;
};

bool isEmptyRecord(const QStringList& fields)
{
    return std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.isEmpty(); });
}

} // namespace

int SourceTable::columnCount() const
{
    qsizetype widest = 0;
    for (const SourceRow& row : rows)
        widest = std::max(widest, row.cells.size());
    return int(widest);
}

CsvEncoding detectCsvEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith(utf8Mark))
        return CsvEncoding::Utf8;
    // Text that breaks the UTF-8 rules is taken as Windows-1251. Plain ASCII counts as UTF-8,
    // which changes nothing in the decoded text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? CsvEncoding::Windows1251 : CsvEncoding::Utf8;
}

QChar detectCsvSeparator(QStringView text)
{
    constexpr int sample = 50;
    QChar best = u';';
    int bestRecords = 0;
    qsizetype bestFields = 0;
    for (const QChar candidate : {QChar(u';'), QChar(u','), QChar(u'\t')}) {
        CsvParser parser(text, candidate);
        // Counts records by their number of fields. The separator whose commonest width covers the
        // most records wins, and a tie goes to the wider one: 40 records of 3 fields beat 10 of 2.
        // Text in one column leaves the semicolon.
        std::map<qsizetype, int> counts;
        for (int i = 0; i < sample && !parser.atEnd(); ++i) {
            const QStringList fields = parser.next();
            if (!isEmptyRecord(fields) && fields.size() > 1)
                ++counts[fields.size()];
        }
        for (const auto& [fields, records] : counts)
            if (records > bestRecords || (records == bestRecords && fields > bestFields)) {
                best = candidate;
                bestRecords = records;
                bestFields = fields;
            }
    }
    return best;
}

SourceTable parseCsv(QStringView text, QChar separator)
{
    SourceTable table;
    CsvParser parser(text, separator);
    // The number counts skipped empty records too, so after an empty second record the next row is
    // still number 3.
    for (int number = 1; !parser.atEnd(); ++number) {
        QStringList fields = parser.next();
        if (!isEmptyRecord(fields))
            table.rows.append({number, std::move(fields)});
    }
    return table;
}

CsvContent readCsvFile(const QString& fileName, const CsvOptions& options)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Не удалось прочитать файл «%1»: %2"_s.arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own; without this check a file read in part would pass
    // for a whole one.
    if (file.error() != QFileDevice::NoError)
        throw Error(u"Не удалось прочитать файл «%1»: %2"_s.arg(fileName, file.errorString()));

    CsvContent content;
    content.encoding =
        options.encoding == CsvEncoding::Automatic ? detectCsvEncoding(bytes) : options.encoding;
    QString text;
    if (content.encoding == CsvEncoding::Utf8) {
        QByteArrayView body(bytes);
        if (body.startsWith(utf8Mark))
            body = body.sliced(utf8Mark.size());
        text = QString::fromUtf8(body);
    } else {
        text = cp1251::decode(bytes);
    }
    // The text is decoded into its own storage, so the raw bytes can go before the table is built.
    bytes.clear();
    content.separator = options.separator.isNull() ? detectCsvSeparator(text) : options.separator;
    content.table = parseCsv(text, content.separator);
    return content;
}

} // namespace tarvela
