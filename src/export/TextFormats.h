#pragma once

#include "export/ExportData.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace tarvela {

// A spreadsheet opening a CSV file takes a cell that begins with "=", "+",
// "-", "@", a tab or a carriage return for a formula. A text cell so begun is
// written with an apostrophe in front, as spreadsheet users write such text
// by hand; numbers are never touched. Text that begins with apostrophes
// followed by one of those characters gets one more, so that reading the
// file back gives every text exactly as it was.
//
// Whether a text cell is written with the apostrophe in front.
bool csvNeedsFormulaGuard(QStringView text);
// The text of a text cell as it goes into the file.
QString csvFormulaGuarded(const QString& text);
// A text cell read from a CSV file back to its text: the one apostrophe that
// csvFormulaGuarded put in front is dropped.
QString csvFormulaUnguarded(const QString& cell);

// Writes rows as CSV for a spreadsheet in a Russian locale: UTF-8 with a
// byte-order mark, ";" between fields, lines ended by CR LF; first the title
// line (one field), then the column titles, then one line per row. Text
// cells are guarded against formulas (csvFormulaGuarded). Writes in blocks
// of some hundred kilobytes.
void writeCsv(RowReader& rows, const QString& titleLine, QIODevice& out, ExportProgress* progress);

// Text for the clipboard. A table: the column titles and then one line per
// row, the values separated by tabs; a tree: one caption a line, indented by
// one tab a level. Tabs and line breaks inside values become blanks.
QString tabText(RowReader& rows, ExportProgress* progress = nullptr);

} // namespace tarvela
