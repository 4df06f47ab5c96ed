#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvela {

// One row of an imported file: its number as the file counts it (a CSV's
// record, a sheet's row; from 1) and its cells' text.
struct SourceRow
{
    int number = 0;
    QStringList cells;
};

// The rows of a file or a sheet, empty rows left out.
struct SourceTable
{
    QList<SourceRow> rows;
    // The title a workbook keeps in its properties (this program's export
    // writes its title line there); empty for a CSV file.
    QString title;
    // The columns of the widest row.
    int columnCount() const;
};

// The encodings of a CSV file that the import reads.
enum class CsvEncoding
{
    Automatic,
    Utf8,
    Windows1251
};

// How a CSV file is read: its encoding and its separator (a null character:
// found from the file).
struct CsvOptions
{
    CsvEncoding encoding = CsvEncoding::Automatic;
    QChar separator;
};

// A CSV file as read, with the encoding and the separator it was read with.
struct CsvContent
{
    SourceTable table;
    CsvEncoding encoding = CsvEncoding::Utf8;
    QChar separator = u';';
};

// The encoding of CSV bytes: UTF-8 after its byte-order mark, or when they
// are valid UTF-8; Windows-1251 otherwise (what a spreadsheet in a Russian
// locale saves).
CsvEncoding detectCsvEncoding(QByteArrayView bytes);
// The separator of CSV text among ';', ',' and a tab: the one that splits the
// first records into the same number of fields, more than one, most often.
QChar detectCsvSeparator(QStringView text);
// Reads CSV text (RFC 4180: fields in quotes may hold separators, doubled
// quotes and line breaks); lines ended by CR LF, LF or CR.
SourceTable parseCsv(QStringView text, QChar separator);
// Reads a CSV file. Throws Error naming the file when it cannot be read.
CsvContent readCsvFile(const QString& fileName, const CsvOptions& options);

// The sheets of an XLSX workbook, in the workbook's order. Throws Error
// naming the file when it is not a workbook that can be read.
QStringList xlsxSheets(const QString& fileName);
// The cell values of one sheet (by its position among xlsxSheets): shared
// and inline strings, numbers (whole ones without a decimal part), booleans
// and the cached results of formulas. Throws Error as xlsxSheets does.
SourceTable readXlsxSheet(const QString& fileName, int sheet);

} // namespace tarvela
