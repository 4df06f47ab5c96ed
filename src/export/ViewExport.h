#pragma once

#include "export/ExportData.h"

namespace tarvela {

struct PrintDocument;

enum class ExportFormat
{
    Csv,
    Xlsx
};

// The format of an export file: by its extension (.csv, .xlsx, any letter
// case), else the one chosen in the dialog.
ExportFormat exportFormatFor(const QString& fileName, ExportFormat chosen);

// Writes the rows to a file in a format. The file is whole on the disk when
// this returns; on an error (thrown as Error, naming the file) or a cancel
// (ExportCancelled from the progress) an older file of that name is left as
// it was and no part of the new one remains.
void exportRows(RowReader& rows, const ViewTitle& title, const QDateTime& when, const QString& fileName,
                ExportFormat format, ExportProgress* progress);

// Paints the document into a PDF file, by the same rule; returns the number of pages.
int savePdf(const PrintDocument& document, const QString& fileName, ExportProgress* progress);

} // namespace tarvela
