/*
 * Reads sheet names, or one sheet's cells as text, out of an XLSX workbook, which is a ZIP archive
 * of XML parts. Each of the two public functions opens its own Package, and workbookSheets finds
 * which part holds which sheet. readXlsxSheet then loads the shared strings before the sheet,
 * because cells refer to them by index. The parts are walked with a stream reader whose position
 * the helpers share, so a helper must leave it at the end of the element it was given. A workbook
 * that cannot be read ends in notReadable, which throws Error.
 */
#include "import/ImportFile.h"

#include "core/Error.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Being noreturn, it lets callers go on after the call as if the check had passed, with no return
// of their own.
[[noreturn]] void notReadable(const QString& fileName, const QString& why)
{
    throw Error(u"Файл «%1» не удалось прочитать как книгу XLSX: %2"_s.arg(fileName, why));
}

// The parts of a workbook, read whole one at a time.
class Package
{
public:
    explicit Package(const QString& fileName) : m_fileName(fileName)
    {
        // When this throws, the destructor does not run, so unzClose is not called on a null
        // handle.
        m_zip = unzOpen64(QFile::encodeName(fileName).constData());
        if (!m_zip)
            notReadable(fileName, u"это не архив ZIP"_s);
    }
    // The object owns the open archive. Copying is ruled out below because two copies would close
    // the same handle.
    ~Package() { unzClose(m_zip); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // The part's bytes; none when the workbook has no such part.
    std::optional<QByteArray> part(const QString& name)
    {
        // An absent part is an ordinary result here, since some parts are optional; a part that is
        // present but cannot be opened or read throws.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK)
            return std::nullopt;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            notReadable(m_fileName, u"часть %1 повреждена"_s.arg(name));
        QByteArray bytes;
        QByteArray chunk(256 * 1024, Qt::Uninitialized);
        int n = 0;
        // The loop ends at 0 for the end of the part, or at a negative value for an error, which
        // is tested after it.
        while ((n = unzReadCurrentFile(m_zip, chunk.data(), unsigned(chunk.size()))) > 0)
            bytes.append(chunk.constData(), n);
        // The close stands first in the condition so that it runs even after a failed read. It
        // also reports a checksum that does not match the bytes read.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || n < 0)
            notReadable(m_fileName, u"часть %1 повреждена"_s.arg(name));
        return bytes;
    }

    QByteArray requiredPart(const QString& name)
    {
        std::optional<QByteArray> bytes = part(name);
        if (!bytes)
            notReadable(m_fileName, u"в нём нет части %1"_s.arg(name));
        return *std::move(bytes);
    }

    const QString& fileName() const { return m_fileName; }

private:
    QString m_fileName;
    unzFile m_zip = nullptr;
};

// An XML error makes atEnd() true, so a reading loop simply stops as if the part were complete.
// Callers must call this after the loop, or a damaged part would pass for a short one.
void checkXml(const QXmlStreamReader& xml, const Package& package, const QString& part)
{
    if (xml.hasError())
        notReadable(package.fileName(), u"часть %1: %2"_s.arg(part, xml.errorString()));
}

// Text of the format's escapes of characters that XML cannot hold ("_x000D_") undone.
QString unescaped(QString text)
{
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters, so the last one is at i + 6. In "a_x000D_b" i is 1,
        // the digits 000D give character 13, and i moves to 7, from where the loop steps on to
        // "b".
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = QStringView(text).sliced(i + 2, 4).toUShort(&ok, 16);
            // When the four characters are not a hexadecimal number, the underscore is kept as
            // plain text and the scan goes on behind it.
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a string item (<si> or <is>): its <t>, or its runs' <t>s
// joined; phonetic readings left out. The reader stands on the item's start.
QString stringItem(QXmlStreamReader& xml)
{
    QString text;
    // Counts the open elements, the item itself being the first. In <si><r><t>ab</t></r></si> it
    // goes 1, 2, 1, 0. Elements <t> and <rPh> do not count, because their calls consume the end
    // tag as well.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"t") {
                text += xml.readElementText();
            } else if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return unescaped(text);
}

QStringList sharedStrings(Package& package)
{
    const QString name = u"xl/sharedStrings.xml"_s;
    // A workbook without this part gives an empty list; a cell that still refers to a shared
    // string is then refused in readXlsxSheet.
    const std::optional<QByteArray> bytes = package.part(name);
    QStringList strings;
    if (!bytes)
        return strings;
    QXmlStreamReader xml(*bytes);
    // An empty item is appended too, since cells find their string by its position in this list.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(stringItem(xml));
    checkXml(xml, package, name);
    return strings;
}

struct Sheet
{
    QString name;
    QString part;
};

// A relationship's target as a part name: relative to xl/, or from the root after a '/'.
QString partName(const QString& target)
{
    return target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
}

// Joins two parts: the relationships give a target for each id, and the workbook lists the sheets
// with their ids. The result keeps the workbook's order, which is what the sheet index of
// readXlsxSheet counts by.
QList<Sheet> workbookSheets(Package& package)
{
    const QString relsName = u"xl/_rels/workbook.xml.rels"_s;
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(package.requiredPart(relsName));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship")
                targets.insert(xml.attributes().value(u"Id"_s).toString(),
                               xml.attributes().value(u"Target"_s).toString());
        checkXml(xml, package, relsName);
    }
    const QString workbookName = u"xl/workbook.xml"_s;
    QList<Sheet> sheets;
    QXmlStreamReader xml(package.requiredPart(workbookName));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        QString id;
        // The id attribute carries a namespace prefix. name() is without the prefix, so the
        // comparison works whatever prefix the file uses, and it does not match sheetId.
        for (const QXmlStreamAttribute& attribute : xml.attributes())
            if (attribute.name() == u"id")
                id = attribute.value().toString();
        const QString target = targets.value(id);
        if (target.isEmpty())
            notReadable(package.fileName(),
                        u"у листа «%1» нет части"_s.arg(xml.attributes().value(u"name"_s)));
        sheets.append({xml.attributes().value(u"name"_s).toString(), partName(target)});
    }
    checkXml(xml, package, workbookName);
    if (sheets.isEmpty())
        notReadable(package.fileName(), u"в книге нет листов"_s);
    return sheets;
}

// The column of a cell reference ("C12": 2), from 0; -1 when there is none.
int referenceColumn(QStringView reference)
{
    // Reads the letters as a number with A as 1 and Z as 26: "AB" gives 1, then 1 * 26 + 2 = 28,
    // so column 27. The digits of the row end the loop.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
    // A reference without letters, or past column 16384, gives -1, and the cell is then placed
    // after the one before it.
    return i == 0 || column > 16384 ? -1 : column - 1;
}

// A number as a spreadsheet shows it in general format: whole numbers without a decimal part.
QString numberText(const QString& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // "5.0" becomes "5" and "1E3" becomes "1000", while "2.5" and text that is no number stay as
    // written. Below the limit a double holds whole numbers exactly, and the cast to qint64 cannot
    // overflow.
    if (ok && std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.0e15)
        return QString::number(qint64(number));
    return value;
}

} // namespace

QStringList xlsxSheets(const QString& fileName)
{
    Package package(fileName);
    QStringList names;
    for (const Sheet& sheet : workbookSheets(package))
        names.append(sheet.name);
    return names;
}

SourceTable readXlsxSheet(const QString& fileName, int sheetIndex)
{
    Package package(fileName);
    const QList<Sheet> sheets = workbookSheets(package);
    // The index counts from 0, but the message names the sheet from 1.
    if (sheetIndex < 0 || sheetIndex >= sheets.size())
        notReadable(fileName, u"в книге нет листа %1"_s.arg(sheetIndex + 1));
    const QStringList strings = sharedStrings(package);
    const Sheet& sheet = sheets[sheetIndex];

    SourceTable table;
    QXmlStreamReader xml(package.requiredPart(sheet.part));
    SourceRow row;
    int nextRow = 1;
    int nextColumn = 0;
    // Cuts the empty cells off the end and drops a row that has none left. An index into
    // table.rows is therefore not the row's place in the sheet; row.number keeps that. The reset
    // gives the next row a clean start after the move.
    const auto endRow = [&] {
        while (!row.cells.isEmpty() && row.cells.last().isEmpty())
            row.cells.removeLast();
        if (!row.cells.isEmpty())
            table.rows.append(std::move(row));
        row = {};
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"row") {
            endRow();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            bool ok = false;
            const int number = xml.attributes().value(u"r"_s).toInt(&ok);
            // A row without a usable number of its own takes the one after the previous row.
            row.number = ok && number > 0 ? number : nextRow;
            nextRow = row.number + 1;
            nextColumn = 0;
        } else if (xml.name() == u"c") {
            const QString type = xml.attributes().value(u"t"_s).toString();
            const QString reference = xml.attributes().value(u"r"_s).toString();
            int column = referenceColumn(reference);
            // A cell without a usable reference stands right after the previous cell, or in column
            // 0 at the start of a row.
            if (column < 0)
                column = nextColumn;
            nextColumn = column + 1;
            QString value;
            QString inlineText;
            bool hasInline = false;
            // Consumes everything up to the cell's end tag, so the outer loop does not see its
            // inner elements. What is neither a value nor inline text, such as a formula, is
            // skipped whole.
            while (!xml.atEnd()) {
                const QXmlStreamReader::TokenType inner = xml.readNext();
                if (inner == QXmlStreamReader::EndElement && xml.name() == u"c")
                    break;
                if (inner != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    inlineText = stringItem(xml);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                // A wrong or absent index stops the import; a blank cell in its place would hide
                // the lost text.
                if (!ok || index < 0 || index >= strings.size())
                    notReadable(fileName, u"ячейка %1 ссылается на строку, которой нет"_s.arg(reference));
                text = strings[index];
            } else if (type == u"inlineStr" || hasInline) {
                text = inlineText;
            } else if (type == u"str") {
                text = unescaped(value);
            } else if (type == u"b") {
                text = value == u"1" ? u"ИСТИНА"_s : u"ЛОЖЬ"_s;
            } else if (type == u"e") {
                text = value;
            } else {
                text = numberText(value);
            }
            // Cells that the file leaves out become empty ones: after A5, a cell D5 resizes the
            // row to 4, with B and C empty. If a column comes twice, the later text stays.
            if (row.cells.size() <= column)
                row.cells.resize(column + 1);
            row.cells[column] = text;
        }
    }
    checkXml(xml, package, sheet.part);
    // The workbook's title is optional, and titleMechanism looks for a mechanism in it. An XML
    // error in this part does not stop the import, as checkXml is not called for it.
    if (const std::optional<QByteArray> core = package.part(u"docProps/core.xml"_s)) {
        QXmlStreamReader properties(*core);
        while (!properties.atEnd())
            if (properties.readNext() == QXmlStreamReader::StartElement && properties.name() == u"title")
                table.title = properties.readElementText();
    }
    return table;
}

} // namespace tarvela
