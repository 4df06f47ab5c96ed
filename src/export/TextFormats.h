#pragma once

#include "export/ExportData.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace tarvela {

// Appends one CSV field (RFC 4180 with ";" as the separator) as UTF-8: in
// quotes, with its quotes doubled, when it holds a ";", a quote or a line break.
void appendCsvField(QByteArray& out, QStringView text);

// The text of a CSV cell as it was before a writer guarded it against a
// spreadsheet taking it for a formula: a leading apostrophe is dropped when
// one of = + - @, a tab or a carriage return follows it.
QString readCsvCell(const QString& cell);

// Writes rows as CSV for a spreadsheet in a Russian locale: UTF-8 with a
// byte-order mark, ";" between fields, lines ended by CR LF; first the title
// line (one field), then the column titles, then one line per row. Writes in
// blocks of some hundred kilobytes.
void writeCsv(RowReader& rows, const QString& titleLine, QIODevice& out, ExportProgress* progress);

// Text for the clipboard. A table: the column titles and then one line per
// row, the values separated by tabs; a tree: one caption a line, indented by
// one tab a level. Tabs and line breaks inside values become blanks.
QString tabText(RowReader& rows, ExportProgress* progress = nullptr);

} // namespace tarvela
