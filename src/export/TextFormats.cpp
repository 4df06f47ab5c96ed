/*
 * Turns the rows of a RowReader into two kinds of text: CSV written to a device, and tab-separated
 * text returned as one string. writeCsv collects UTF-8 bytes in a block that flushBlock passes on
 * when it is large enough and once more at the end. Text cells go through the formula guard and
 * then the quoting, numbers through neither or only the quoting. tabText builds its string in
 * memory and keeps each row on one line by blanking tabs and line breaks.
 */
#include "export/TextFormats.h"

#include "core/Error.h"

#include <QIODevice>
#include <QStringEncoder>

#include <charconv>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

constexpr qsizetype blockSize = 256 * 1024;

// Grows the array by the encoder's upper estimate, encodes straight into the new space, then cuts
// the array back to the bytes really written.
void appendUtf8(QByteArray& out, QStringView text)
{
    static thread_local QStringEncoder encoder(QStringEncoder::Utf8);
    const qsizetype start = out.size();
    out.resize(start + encoder.requiredSpace(text.size()));
    char* end = encoder.appendToBuffer(out.data() + start, text);
    out.resize(end - out.data());
}

bool startsFormula(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

bool needsQuotes(QStringView text)
{
    // A line break counts because an unquoted one would end the row early.
    for (QChar c : text)
        if (c == u';' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

// One CSV field (RFC 4180 with ";" as the separator) as UTF-8: in quotes, with
// its quotes doubled, when it holds a ";", a quote or a line break, or when asked to.
void appendField(QByteArray& out, QStringView text, bool quoted)
{
    if (!quoted && !needsQuotes(text)) {
        appendUtf8(out, text);
        return;
    }
    out.append('"');
    qsizetype from = 0;
    // Each piece is copied up to and including its quote, then a second quote is added: a"b goes
    // out as "a""b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            appendUtf8(out, text.sliced(from, i + 1 - from));
            out.append('"');
            from = i + 1;
        }
    }
    appendUtf8(out, text.sliced(from));
    out.append('"');
}

// A text cell: one that could start a formula with its apostrophe in front,
// inside quotes.
void appendTextCell(QByteArray& out, const QString& text)
{
    if (csvNeedsFormulaGuard(text))
        appendField(out, csvFormulaGuarded(text), true);
    else
        appendField(out, text, false);
}

// An empty value appends nothing, so its field stays empty between the separators. Numbers skip
// the formula guard: -5 is written as it is, while the text "-5" becomes "'-5" in quotes.
void appendValue(QByteArray& out, const ExportValue& value)
{
    if (const auto* number = std::get_if<qint64>(&value)) {
        // The longest qint64, -9223372036854775808, takes 20 characters. to_chars adds no
        // terminating zero, so the length comes from result.ptr.
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, *number);
        out.append(digits, result.ptr - digits);
    } else if (const auto* text = std::get_if<QString>(&value)) {
        appendTextCell(out, *text);
    } else if (std::holds_alternative<double>(value)) {
        appendField(out, exportText(value), false);
    }
}

void flushBlock(QByteArray& block, QIODevice& out, bool always)
{
    if (block.isEmpty() || (!always && block.size() < blockSize))
        return;
    // A short write counts as a failure too.
    if (out.write(block) != block.size())
        throw Error(out.errorString());
    block.resize(0);
}

QString flattened(QString text)
{
    for (QChar& c : text)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

} // namespace

bool csvNeedsFormulaGuard(QStringView text)
{
    // Leading apostrophes are skipped, so "'=1" needs a guard as "=1" does, but "'abc" and "''" do
    // not.
    qsizetype first = 0;
    while (first < text.size() && text[first] == u'\'')
        ++first;
    return first < text.size() && startsFormula(text[first]);
}

QString csvFormulaGuarded(const QString& text)
{
    return csvNeedsFormulaGuard(text) ? u'\'' + text : text;
}

QString csvFormulaUnguarded(const QString& cell)
{
    // Only a cell that the guard could have produced loses its apostrophe: "''=1" returns to
    // "'=1", and "'abc" stays whole.
    return cell.startsWith(u'\'') && csvNeedsFormulaGuard(cell) ? cell.sliced(1) : cell;
}

void writeCsv(RowReader& rows, const QString& titleLine, QIODevice& out, ExportProgress* progress)
{
    QByteArray block;
    // The extra room lets the row that passes the limit fit, as a rule, without a new allocation.
    block.reserve(blockSize + 4096);
    block.append("\xEF\xBB\xBF");
    appendTextCell(block, titleLine);
    block.append("\r\n");
    const QList<ExportColumn>& columns = rows.columns();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            block.append(';');
        appendTextCell(block, columns[i].title);
    }
    block.append("\r\n");

    ExportRow row;
    qint64 done = 0;
    while (rows.next(row)) {
        for (qsizetype i = 0; i < row.values.size(); ++i) {
            if (i > 0)
                block.append(';');
            appendValue(block, row.values[i]);
        }
        block.append("\r\n");
        // Called between rows, so a block ends at a row's end.
        flushBlock(block, out, false);
        if (progress && ++done % 1000 == 0)
            progress->advance(done, rows.total());
    }
    // Sends the remainder; with few or no rows this is the only write and carries the heading
    // lines too.
    flushBlock(block, out, true);
}

QString tabText(RowReader& rows, ExportProgress* progress)
{
    QString text;
    if (!rows.isTree()) {
        QStringList titles;
        for (const ExportColumn& column : rows.columns())
            titles.append(flattened(column.title));
        text += titles.join(u'\t') + u'\n';
    }
    ExportRow row;
    qint64 done = 0;
    while (rows.next(row)) {
        if (rows.isTree()) {
            // The level is the number of leading tabs: a node at level 2 starts after two of them.
            text += QString(row.level, u'\t') + flattened(row.caption) + u'\n';
        } else {
            QStringList values;
            for (const ExportValue& value : std::as_const(row.values))
                values.append(flattened(exportText(value)));
            text += values.join(u'\t') + u'\n';
        }
        if (progress && ++done % 1000 == 0)
            progress->advance(done, rows.total());
    }
    return text;
}

} // namespace tarvela
