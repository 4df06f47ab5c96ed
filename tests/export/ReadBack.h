#pragma once

// Reads exported files back with programs made for each format: python3's
// csv module, openpyxl, and poppler's pdftotext and pdfinfo.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

namespace readback {

// Runs a program and returns what it printed; fails the test when it fails.
inline QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

// The records of a CSV file as python's csv module reads them (";" between
// fields, UTF-8 after the byte-order mark).
inline QList<QStringList> csvRecords(const QString& file)
{
    static const QString script =
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n");
    QList<QStringList> records;
    for (const QJsonValue& record : QJsonDocument::fromJson(run(QStringLiteral("/usr/bin/python3"),
                                                                {QStringLiteral("-c"), script, file}))
                                        .array()) {
        QStringList fields;
        for (const QJsonValue& field : record.toArray())
            fields.append(field.toString());
        records.append(fields);
    }
    return records;
}

// An XLSX workbook as openpyxl reads it: the sheets' names; of the first
// sheet the cells (numbers as numbers, text with the format's escapes of
// control characters such as _x000D_ undone), the frozen cell, the header's bold
// marks, the column widths and each cell's indentation.
inline QJsonObject xlsxContent(const QString& file)
{
    static const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "from openpyxl.utils import get_column_letter\n"
        "from openpyxl.utils.escape import unescape\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb.worksheets[0]\n"
        "rows = [[unescape(c.value) if isinstance(c.value, str) else c.value for c in r] for r in "
        "ws.iter_rows()]\n"
        "print(json.dumps({\n"
        "  'sheets': wb.sheetnames,\n"
        "  'title': wb.properties.title,\n"
        "  'rows': rows,\n"
        "  'types': [[type(c.value).__name__ for c in r] for r in ws.iter_rows()],\n"
        "  'indents': [[int(c.alignment.indent or 0) for c in r] for r in ws.iter_rows()],\n"
        "  'bold': [bool(c.font.bold) for c in ws[1]],\n"
        "  'freeze': ws.freeze_panes,\n"
        "  'widths': [ws.column_dimensions[get_column_letter(i + 1)].width for i in range(ws.max_column)],\n"
        "}))\n");
    return QJsonDocument::fromJson(
               run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file}))
        .object();
}

// The text of each page of a PDF file, laid out as on the page.
inline QStringList pdfPages(const QString& file)
{
    const QString text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}));
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The page count that pdfinfo reads from the file's catalogue.
inline int pdfPageCount(const QString& file)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The lines of a page's text without blanks around them, empty lines left out.
inline QStringList lines(const QString& page)
{
    QStringList out;
    for (const QString& line : page.split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

// Whether a line of pdftotext's layout holds these cells, in this order, and
// nothing else: blanks part the cells, and any run of blanks (or a line break
// printed as blanks) counts as one.
inline bool hasCells(const QString& line, const QStringList& cells)
{
    return line.simplified() == cells.join(u' ').simplified();
}

} // namespace readback
