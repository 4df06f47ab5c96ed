#pragma once

#include "export/ExportData.h"

namespace tarvela {

class ExportFile;

// The rows a sheet holds below its header row.
inline constexpr qint64 xlsxMaxRows = 1048575;

// A sheet name that a spreadsheet accepts: without the characters []:*?/\,
// at most 31 characters, not empty.
QString xlsxSheetName(const QString& wanted);

// Writes rows as an XLSX workbook of one sheet named after the view (the
// title line as the document's title): the column titles in a bold first row
// that stays in place, numbers as numbers, column widths fitted to the
// values; a tree's names indented by their levels. The workbook is made in a
// temporary folder and then copied whole into out. More rows than a sheet
// holds is an error.
void writeXlsx(RowReader& rows, const ViewTitle& title, const QDateTime& when, ExportFile& out,
               ExportProgress* progress);

} // namespace tarvela
