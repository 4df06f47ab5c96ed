/*
 * Writes rows or a print document to a file. Both writers send their output to an ExportFile and
 * commit it as the last step, so an exception on the way skips the commit.
 */
#include "export/ViewExport.h"

#include "core/ErrorDisplay.h"
#include "export/ExportFile.h"
#include "export/PrintLayout.h"
#include "export/TextFormats.h"
#include "export/XlsxExport.h"

#include <QFileInfo>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace tarvela {

// Only the last extension counts: "a.csv.txt" has the suffix "txt" and gets the chosen format.
ExportFormat exportFormatFor(const QString& fileName, ExportFormat chosen)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"csv")
        return ExportFormat::Csv;
    if (suffix == u"xlsx")
        return ExportFormat::Xlsx;
    return chosen;
}

void exportRows(RowReader& rows, const ViewTitle& title, const QDateTime& when, const QString& fileName,
                ExportFormat format, ExportProgress* progress)
{
    ExportFile file(fileName);
    if (format == ExportFormat::Csv)
        writeCsv(rows, title.line(when), file, progress);
    else
        writeXlsx(rows, title, when, file, progress);
    file.commit();
}

int savePdf(const PrintDocument& document, const QString& fileName, ExportProgress* progress)
{
    ExportFile file(fileName);
    int pages = 0;
    {
        // The inner block destroys the PDF writer, which holds a pointer to the file, before the
        // file is committed.
        QPdfWriter pdf(&file);
        pdf.setTitle(document.title.line(document.when));
        pdf.setCreator(applicationTitle());
        setUpPage(pdf);
        pages = paintDocument(document, pdf, progress);
    }
    file.commit();
    return pages;
}

} // namespace tarvela
