/*
 * Turns a stream of rows into a one-sheet workbook and hands the finished file to the export. The
 * spreadsheet functions are looked up at run time and called through a table of pointers, which
 * the workbook's deleter uses too. Data flows one way: header, rows as the reader yields them,
 * column widths gathered on the way, then close, read-back check and copy. The order matters,
 * because the check needs a closed file and the copy must come before the temporary folder goes.
 * Failures go to ExportFile::fail, and the code after such a call relies on it not returning.
 */
#include "export/XlsxExport.h"

#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "export/ExportFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <dlfcn.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Indentation levels beyond this one look the same in a spreadsheet.
constexpr int maxIndent = 15;
// In the character units of worksheet_set_column; longer values still go into their cells whole.
constexpr double maxWidth = 100;

// The spreadsheet library, loaded at the first workbook rather than with the
// program: it brings the cryptography library with it, and loading the two
// with the program made every start-up about 8 % slower. The functions the
// export calls, each through a pointer of the function's own name:
#define TARVELA_XLSXWRITER_FUNCTIONS(F)                                                                      \
    F(workbook_new_opt)                                                                                      \
    F(workbook_add_worksheet)                                                                                \
    F(workbook_set_properties)                                                                               \
    F(workbook_add_format)                                                                                   \
    F(workbook_close)                                                                                        \
    F(lxw_workbook_free)                                                                                     \
    F(lxw_strerror)                                                                                          \
    F(format_set_bold)                                                                                       \
    F(format_set_indent)                                                                                     \
    F(worksheet_write_string)                                                                                \
    F(worksheet_write_number)                                                                                \
    F(worksheet_freeze_panes)                                                                                \
    F(worksheet_set_column)

// One pointer per listed function, typed from the library's header, so a call through the table is
// checked by the compiler like a direct one. A new library call needs its name added to the list
// above.
struct XlsxWriter
{
// The leading :: picks the library's function; the member being declared has the same name.
#define TARVELA_XLSXWRITER_POINTER(name) decltype(&::name) name = nullptr;
    TARVELA_XLSXWRITER_FUNCTIONS(TARVELA_XLSXWRITER_POINTER)
#undef TARVELA_XLSXWRITER_POINTER
};

// The loaded library; a library that cannot be loaded fails the export.
const XlsxWriter& xlsxWriter(ExportFile& out)
{
    // Initialised once per process, and a failure is remembered as well: later exports fail at
    // once without trying the load again.
    static const std::optional<XlsxWriter> loaded = []() -> std::optional<XlsxWriter> {
        // Kept for the life of the process.
        void* library = dlopen(TARVELA_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return std::nullopt;
        XlsxWriter w;
        // Stays false after the first name not found, so a table with a null pointer in it is
        // never handed out.
        bool complete = true;
        const auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function;
        };
#define TARVELA_XLSXWRITER_RESOLVE(name) resolve(w.name, #name);
        TARVELA_XLSXWRITER_FUNCTIONS(TARVELA_XLSXWRITER_RESOLVE)
#undef TARVELA_XLSXWRITER_RESOLVE
        if (!complete)
            return std::nullopt;
        return w;
    }();
    if (!loaded)
        out.fail(u"не загружается библиотека %1"_s.arg(QString::fromLatin1(TARVELA_XLSXWRITER_LIBRARY)));
    return *loaded;
}

struct WorkbookFree
{
    // Points at the table held in a static, which outlives any workbook.
    const XlsxWriter* xlsx;
    void operator()(lxw_workbook* workbook) const { xlsx->lxw_workbook_free(workbook); }
};

// What reading a written workbook back found wrong: the part, and whether it
// is cut short (its checksum wrong or its XML unfinished, as a full disk
// leaves it) or holds XML that no reader takes (its error's text).
struct Damage
{
    QString part;
    // Empty means the part is cut short; otherwise the parser's message. writeXlsx picks its error
    // text by this.
    QString badXml;
};

// The library does not check its writes into its temporary files: a full disk
// there gives a workbook with a part cut short and no error. So the workbook
// is read back once written: every part must unpack whole (its checksum
// right) and every XML part must be complete and well-formed.
std::optional<Damage> damagedPart(const QString& fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    unzFile zip = unzOpen64(name.constData());
    if (!zip)
        return Damage{u"(книга)"_s, {}};
    std::optional<Damage> damaged;
    // One buffer serves all parts, so only the first n bytes of it are valid after a read.
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK && !damaged; step = unzGoToNextFile(zip)) {
        // Zeroed, and offered one byte short: the unzip library adds no terminator to a name that
        // fills the buffer.
        char partName[512] = {};
        if (unzGetCurrentFileInfo64(zip, nullptr, partName, sizeof partName - 1, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            damaged = Damage{QString::fromUtf8(partName), {}};
            break;
        }
        const QString part = QString::fromUtf8(partName);
        const bool xml = part.endsWith(u".xml"_s) || part.endsWith(u".rels"_s);
        QXmlStreamReader reader;
        int n = 0;
        bool readError = false;
        while ((n = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()))) > 0) {
            if (!xml)
                continue;
            // The parser is fed piece by piece, so a large sheet is never held whole in memory.
            // Running out of input in mid-document gives PrematureEndOfDocumentError, which the
            // next addData lets it recover from; hence that error alone does not end the loop.
            reader.addData(QByteArray(chunk.constData(), n));
            while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::Invalid) {
            }
            if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                break;
        }
        readError = n < 0;
        // The close comes first in the condition so that the entry is closed after a read error
        // too. It is also the close that reports a wrong checksum, once all of the entry has been
        // read.
        if (unzCloseCurrentFile(zip) != UNZ_OK || readError)
            damaged = Damage{part, {}};
        else if (xml) {
            // A part of zero bytes never enters the read loop; its first readNext happens here and
            // ends in the premature-end error, so it counts as cut short.
            while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::Invalid) {
            }
            if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                damaged = Damage{part, reader.errorString()};
            else if (reader.hasError() || !reader.atEnd())
                damaged = Damage{part, {}};
        }
    }
    unzClose(zip);
    return damaged;
}

// Text for the workbook's properties. XML cannot hold control characters
// other than tab and line breaks, and the library writes the properties as
// they are: such a character becomes the escape "_x0001_" that the cells use.
QByteArray propertyText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        // For example, U+001F becomes "_x001F_": upper-case hexadecimal, padded to four digits.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            escaped += u"_x"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') + u'_';
        else
            escaped += c;
    }
    return escaped.toUtf8();
}

} // namespace

// The order of the steps matters: the cut to the length limit can leave an apostrophe or a space
// at the end, so both are removed after it. "'A/B'" becomes "AB"; a name of forbidden characters
// only falls back to the default.
QString xlsxSheetName(const QString& wanted)
{
    QString name;
    for (QChar c : wanted)
        if (!QStringView(u"[]:*?/\\").contains(c) && c.unicode() >= 0x20)
            name.append(c);
    name = name.trimmed();
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    if (name.size() > LXW_SHEETNAME_MAX)
        name.truncate(LXW_SHEETNAME_MAX);
    while (name.endsWith(u'\''))
        name.chop(1);
    name = name.trimmed();
    return name.isEmpty() ? u"Лист1"_s : name;
}

void writeXlsx(RowReader& rows, const ViewTitle& title, const QDateTime& when, ExportFile& out,
               ExportProgress* progress)
{
    const XlsxWriter& x = xlsxWriter(out);
    const auto check = [&out, &x](lxw_error error) {
        if (error != LXW_NO_ERROR)
            out.fail(QString::fromUtf8(x.lxw_strerror(error)));
    };
    // Declared before the workbook, so on an early exit the workbook is freed first and the folder
    // removed after it.
    QTemporaryDir folder;
    if (!folder.isValid())
        out.fail(u"не удалось создать временную папку: %1"_s.arg(folder.errorString()));
    const QByteArray folderName = QFile::encodeName(folder.path());
    const QByteArray fileName = QFile::encodeName(folder.filePath(u"export.xlsx"_s));

    lxw_workbook_options options{};
    // In this mode a row is flushed when a later one begins, so cells must be written in ascending
    // row order, header first.
    options.constant_memory = LXW_TRUE; // rows go to the disk as they are written
    options.tmpdir = const_cast<char*>(folderName.constData());
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook(x.workbook_new_opt(fileName.constData(), &options),
                                                         WorkbookFree{&x});
    if (!workbook)
        out.fail(u"не удалось начать книгу XLSX"_s);

    const QByteArray sheet = xlsxSheetName(title.sheet.isEmpty() ? title.subject : title.sheet).toUtf8();
    lxw_worksheet* worksheet = x.workbook_add_worksheet(workbook.get(), sheet.constData());
    if (!worksheet)
        out.fail(u"не удалось начать лист \"%1\""_s.arg(QString::fromUtf8(sheet)));

    // Named variables, because the properties structure holds bare pointers into these bytes until
    // it is passed on.
    const QByteArray titleLine = propertyText(title.line(when));
    const QByteArray subject = propertyText(title.subject);
    const QByteArray author = propertyText(applicationTitle());
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(titleLine.constData());
    properties.subject = const_cast<char*>(subject.constData());
    properties.author = const_cast<char*>(author.constData());
    properties.created = time_t(when.toSecsSinceEpoch());
    check(x.workbook_set_properties(workbook.get(), &properties));

    lxw_format* bold = x.workbook_add_format(workbook.get());
    x.format_set_bold(bold);
    std::vector<lxw_format*> indents(maxIndent + 1, nullptr);
    // Makes each indent format on first use and shares it among the cells of that depth. Level 0
    // needs none, and level 20 gets the format of level 15.
    const auto indentFormat = [&](int level) -> lxw_format* {
        level = qBound(0, level, maxIndent);
        if (level == 0)
            return nullptr;
        if (!indents[std::size_t(level)]) {
            indents[std::size_t(level)] = x.workbook_add_format(workbook.get());
            x.format_set_indent(indents[std::size_t(level)], uint8_t(level));
        }
        return indents[std::size_t(level)];
    };

    const QList<ExportColumn>& columns = rows.columns();
    // Checked before any cell is written, which also keeps the casts to lxw_col_t below in range.
    if (columns.size() > LXW_COL_MAX)
        out.fail(u"слишком много столбцов для листа XLSX"_s);
    std::vector<double> widths(std::size_t(columns.size()), 0);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        check(x.worksheet_write_string(worksheet, 0, lxw_col_t(c), columns[c].title.toUtf8().constData(),
                                       bold));
        widths[std::size_t(c)] = columns[c].title.size();
    }
    x.worksheet_freeze_panes(worksheet, 1, 0);

    ExportRow row;
    // Row 0 is the header. The number is raised before a row is written, so it also equals the
    // count of data rows so far.
    lxw_row_t line = 0;
    while (rows.next(row)) {
        // Tested only once a further row has been read: exactly xlsxMaxRows rows pass, and the
        // next one fails.
        if (line >= xlsxMaxRows)
            out.fail(u"в лист XLSX помещается не больше %1 строк"_s.arg(xlsxMaxRows));
        ++line;
        // A row with fewer values than columns leaves the remaining cells empty; surplus values
        // are ignored.
        for (qsizetype c = 0; c < row.values.size() && c < columns.size(); ++c) {
            const ExportValue& value = row.values[c];
            const bool indented = columns[c].indented && rows.isTree();
            lxw_format* format = indented ? indentFormat(row.level) : nullptr;
            double width = 0;
            if (const auto* number = std::get_if<qint64>(&value)) {
                check(x.worksheet_write_number(worksheet, line, lxw_col_t(c), double(*number), format));
                width = QString::number(*number).size();
            } else if (const auto* real = std::get_if<double>(&value)) {
                check(x.worksheet_write_number(worksheet, line, lxw_col_t(c), *real, format));
                width = exportText(value).size();
            } else if (const auto* text = std::get_if<QString>(&value)) {
                check(x.worksheet_write_string(worksheet, line, lxw_col_t(c), text->toUtf8().constData(),
                                               format));
                width = text->size();
            }
            // Two characters per level: a four-letter name at level 3 counts as 4 + 6 = 10.
            if (indented)
                width += 2 * qMin(row.level, maxIndent);
            widths[std::size_t(c)] = qMax(widths[std::size_t(c)], width);
        }
        if (progress && line % 1000 == 0)
            progress->advance(qint64(line), rows.total());
    }
    // Widths are known only after the last row. Ten characters give 10 * 1.1 + 2 = 13; 90 would
    // give 101 and is held to 100.
    for (std::size_t c = 0; c < widths.size(); ++c)
        check(x.worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c),
                                     qMin(widths[c] * 1.1 + 2, maxWidth), nullptr));

    // Closing writes the file and frees the workbook, whatever the outcome.
    const lxw_error closed = x.workbook_close(workbook.release());
    // The pointer was released before the close, so a failure here does not free the workbook a
    // second time.
    check(closed);
    const QString written = QFile::decodeName(fileName);
    if (const std::optional<Damage> damage = damagedPart(written)) {
        if (!damage->badXml.isEmpty())
            out.fail(u"книга вышла испорченной: часть %1 не читается как XML (%2)"_s.arg(damage->part,
                                                                                         damage->badXml));
        out.fail(u"книга вышла неполной (часть %1), нет места во временной папке?"_s.arg(damage->part));
    }
    // Has to happen before the return, which deletes the folder with the workbook in it.
    out.copyFrom(written);
}

} // namespace tarvela
