#pragma once

#include "export/ExportData.h"

#include <QImage>

#include <vector>

class QPagedPaintDevice;

namespace tarvela {

// What one print shows: the heading (the program's title, the view's subject
// and options, the date), an optional picture under it, and the rows of the
// view: a table with its column titles, or a tree as an indented list.
struct PrintDocument
{
    QString program;
    ViewTitle title;
    QDateTime when;
    QList<ExportColumn> columns;
    std::vector<ExportRow> rows;
    bool tree = false;
    QImage picture;
};

// Reads a view's rows for printing (with the progress, which may cancel).
PrintDocument printDocument(RowReader& rows, const ViewTitle& title, const QDateTime& when,
                            ExportProgress* progress);

// A4 upright with margins of 15 mm: the page of every print and PDF.
void setUpPage(QPagedPaintDevice& device);

// Paints the document on the device's pages: the heading and the picture on
// the first page, the table's header row at the top of every page (a tree
// without one), "Стр. N из M" at the foot of each. Text too wide for its
// column (or a node's text for the page) goes on over more lines, its row
// as high as its lines; nothing is cut. The progress hears of every page painted.
// Returns the number of pages; throws Error when the device cannot be painted.
int paintDocument(const PrintDocument& document, QPagedPaintDevice& device, ExportProgress* progress);

} // namespace tarvela
