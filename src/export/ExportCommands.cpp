/*
 * Puts copy, export, print and PDF commands on a view and runs them. A triggered command asks for
 * a file name where it needs one, reads the view's rows through readView() and passes them to a
 * writer or painter along with a ProgressWindow. That window throws ExportCancelled out of the
 * work when the user cancels; the functions here that start such work catch it, so a cancel ends
 * quietly. The save and open dialogs share one remembered folder.
 */
#include "export/ExportCommands.h"

#include "core/ErrorDisplay.h"
#include "core/WaitCursor.h"
#include "core/Windows.h"
#include "export/PrintLayout.h"
#include "export/TextFormats.h"
#include "export/ViewRows.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Milliseconds, shared by every ProgressWindow and read on each advance() until its dialog exists,
// so a change also reaches windows already at work.
int g_showDelay = 400;

// The folder of the last file written, offered by the next dialog.
QString& lastFolder()
{
    // Starts at the home folder and lasts as long as the program runs. chosenFile() assigns
    // through the returned reference, for files opened as well as written.
    static QString folder = QDir::homePath();
    return folder;
}

QString csvFilter()
{
    // Also serves as a key: askExportFileName() compares the selected filter with this text to
    // tell CSV from XLSX, so the dialog must be given exactly this string.
    return u"Текст CSV, разделитель «;» (*.csv)"_s;
}

QString xlsxFilter()
{
    return u"Книга Excel (*.xlsx)"_s;
}

// The short sheet name wins over the subject. A sheet "A/B" with the suffix "pdf" gives "A_B.pdf"
// in the last folder.
QString proposedName(const ViewTitle& title, const QString& suffix)
{
    QString name = title.sheet.isEmpty() ? title.subject : title.sheet;
    // Windows forbids these characters in file names, and a slash left in would be taken as a
    // folder by filePath().
    for (QChar& c : name)
        if (QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    return QDir(lastFolder()).filePath(name.trimmed() + u'.' + suffix);
}

// A save dialog of the program's kind: asks before it replaces a file.
QFileDialog* makeSaveDialog(QWidget* parent, const QString& title, const QStringList& filters,
                            const QString& proposed)
{
    // The callers own the dialog and hold it in a unique_ptr.
    auto* dialog = new QFileDialog(parent, title);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    // The proposal is split into its folder and its name; a bare name would resolve against the
    // working directory.
    dialog->setDirectory(QFileInfo(proposed).absolutePath());
    dialog->selectFile(QFileInfo(proposed).fileName());
    return dialog;
}

// Runs the dialog and returns the first file, or an empty string on cancel. The folder is
// remembered only on acceptance, so a cancelled dialog does not move the next proposal.
QString chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return {};
    lastFolder() = QFileInfo(files.first()).absolutePath();
    return files.first();
}

// Asks where to export and in which format; empty when the user cancels.
QString askExportFileName(const QString& proposed, QWidget* parent, ExportFormat& format)
{
    const std::unique_ptr<QFileDialog> dialog(
        makeSaveDialog(parent, u"Экспорт"_s, {xlsxFilter(), csvFilter()}, proposed));
    dialog->setObjectName(u"ExportPD"_s);
    dialog->setDefaultSuffix(u"xlsx"_s);
    // Qt appends the default suffix to a name typed without one, so it has to follow the filter:
    // "list" becomes "list.csv" once the CSV filter is chosen.
    QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(),
                     [d = dialog.get()](const QString& f) {
                         d->setDefaultSuffix(f == csvFilter() ? u"csv"_s : u"xlsx"_s);
                     });
    const QString file = chosenFile(*dialog);
    // The format is set even after a cancel, so the caller has to test the file name first.
    format = exportFormatFor(file, dialog->selectedNameFilter() == csvFilter() ? ExportFormat::Csv
                                                                               : ExportFormat::Xlsx);
    return file;
}

} // namespace

QString askSpreadsheetToOpen(QWidget* parent, const QString& title)
{
    QFileDialog dialog(parent, title);
    dialog.setObjectName(u"OpenPD"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({u"Таблицы (*.csv *.xlsx)"_s, csvFilter(), xlsxFilter()});
    dialog.setDirectory(lastFolder());
    // Goes through the shared folder too, so the next export is proposed beside the file opened
    // here.
    return chosenFile(dialog);
}

QAction* makeExportCommand(QObject* owner, const QString& caption, const QKeySequence& keys, const char* name,
                           Qt::ShortcutContext context)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    // An empty sequence leaves the action reachable from the menu only, as for PdfMI.
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setShortcutContext(context);
    }
    return action;
}

// ---------------------------------------------------------------- ProgressWindow

ProgressWindow::ProgressWindow(QWidget* parent, const QString& what) : m_parent(parent), m_what(what)
{
    // The delay counts from construction, so time spent before the first advance() is part of it.
    m_started.start();
}

ProgressWindow::~ProgressWindow()
{
    // Still null when the work ended before the delay. This also runs while ExportCancelled
    // unwinds, which takes the dialog off the screen.
    delete m_dialog;
}

int ProgressWindow::showDelay()
{
    return g_showDelay;
}

void ProgressWindow::setShowDelay(int milliseconds)
{
    g_showDelay = milliseconds;
}

// Returns at once until the delay has passed, without handling events, so short work never flashes
// a window and cannot be cancelled.
void ProgressWindow::advance(qint64 done, qint64 total)
{
    if (!m_dialog) {
        if (m_started.elapsed() < g_showDelay)
            return;
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setObjectName(u"ExportProgress"_s);
        m_dialog->setWindowTitle(applicationTitle());
        m_dialog->setAccessibleName(u"Ход работы"_s);
        m_dialog->setCancelButtonText(u"Отмена"_s);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        // Reaching the maximum would otherwise reset and hide the dialog, though work may go on
        // after the last count. It stays until the destructor.
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        // The delay was already measured by m_started; the dialog's own waiting time would come on
        // top.
        m_dialog->setMinimumDuration(0);
        m_dialog->setMinimumWidth(320);
        m_dialog->setLabelText(m_what);
        centreOnDesktop(m_dialog);
        m_dialog->show();
        // An invalid timer makes the first update below happen at once instead of 100 ms later.
        m_updated.invalidate();
    }
    // A few updates a second: each one lets the window repaint and see the cancel.
    if (!m_updated.isValid() || m_updated.elapsed() >= 100) {
        m_updated.start();
        if (total > 0) {
            m_dialog->setMaximum(int(qMin<qint64>(total, INT_MAX)));
            m_dialog->setValue(int(qMin(done, total)));
        } else {
            // With an unknown total (-1) an empty range turns the bar into a busy indicator, and
            // the label shows the count alone.
            m_dialog->setRange(0, 0);
        }
        m_dialog->setLabelText(
            u"%1\n%2"_s.arg(m_what, total > 0 ? u"%1 из %2"_s.arg(done).arg(total) : u"%1"_s.arg(done)));
        // Runs event handlers in the middle of the caller's loop; the application-modal dialog
        // keeps user input away from the other windows meanwhile.
        QApplication::processEvents();
    }
    // Checked on every call once the dialog exists, not only after an update.
    if (m_dialog->wasCanceled())
        throw ExportCancelled();
}

// ---------------------------------------------------------------- print preview and PDF

void showPrintPreview(const PrintDocument& document, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // Has to precede the preview, which takes its pages from this printer's layout.
    setUpPage(printer);
    printer.setDocName(document.title.line(document.when));
    printer.setCreator(applicationTitle());
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(u"PrintPreview"_s);
    preview.setWindowTitle(u"Предварительный просмотр"_s);
    // The preview asks again whenever its page settings change, and each request lays the document
    // out anew for the target. Capturing by reference holds because exec() below blocks until the
    // dialog closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        // Painting runs inside the dialog: errors are shown here, a cancel
        // stops it (the pages painted so far stay in the preview).
        runGuarded([&] {
            WaitCursor wait;
            ProgressWindow progress(&preview, u"Подготовка страниц..."_s);
            try {
                paintDocument(document, *target, &progress);
            } catch (const ExportCancelled&) {
            }
        });
    });
    preview.resize(760, 640);
    centreOnDesktop(&preview);
    preview.exec();
}

QString askPdfFileName(const QString& proposed, QWidget* parent)
{
    const std::unique_ptr<QFileDialog> dialog(
        makeSaveDialog(parent, u"Сохранить в PDF"_s, {u"Документ PDF (*.pdf)"_s}, proposed));
    dialog->setObjectName(u"PdfPD"_s);
    dialog->setDefaultSuffix(u"pdf"_s);
    return chosenFile(*dialog);
}

void savePdfAs(const PrintDocument& document, QWidget* parent)
{
    const QString file = askPdfFileName(proposedName(document.title, u"pdf"_s), parent);
    if (!file.isEmpty())
        savePdfWithProgress(document, file, parent);
}

// Returns normally after a cancel as well, so the caller cannot tell it from a finished file;
// other exceptions pass through.
void savePdfWithProgress(const PrintDocument& document, const QString& fileName, QWidget* parent)
{
    WaitCursor wait;
    ProgressWindow progress(parent, u"Сохранение в PDF..."_s);
    try {
        savePdf(document, fileName, &progress);
    } catch (const ExportCancelled&) {
    }
}

// ---------------------------------------------------------------- ExportCommands

ExportCommands::ExportCommands(QAbstractItemView* view, TitleSource titleSource, QWidget* window, QMenu* menu,
                               QAction* before)
    : QObject(view), m_view(view), m_titleSource(std::move(titleSource)), m_window(window)
{
    // The actions belong to this object and this object to the view, so they go when the view
    // does.
    CopyMI = makeExportCommand(this, u"Копировать"_s, QKeySequence(Qt::CTRL | Qt::Key_C), "CopyMI");
    ExportMI = makeExportCommand(this, u"Экспорт..."_s, QKeySequence(Qt::CTRL | Qt::Key_E), "ExportMI");
    PrintMI = makeExportCommand(this, u"Печать..."_s, QKeySequence(Qt::CTRL | Qt::Key_P), "PrintMI");
    PdfMI = makeExportCommand(this, u"Сохранить в PDF..."_s, {}, "PdfMI");
    const QList<QAction*> actions{CopyMI, ExportMI, PrintMI, PdfMI};
    // A shortcut limited to a widget and its children works only for a widget that holds the
    // action, so this is needed even when a menu shows it.
    view->addActions(actions);
    if (!menu)
        menu = view->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    if (menu) {
        if (!before) {
            if (!menu->isEmpty())
                menu->addSeparator();
            menu->addActions(actions);
        } else {
            // Both calls insert in front of the same item, which gives separator, the four
            // commands, then before.
            menu->insertSeparator(before);
            menu->insertActions(before, actions);
        }
    } else {
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    connect(CopyMI, &QAction::triggered, this, guard(this, &ExportCommands::CopyMIClick));
    connect(ExportMI, &QAction::triggered, this, guard(this, &ExportCommands::ExportMIClick));
    connect(PrintMI, &QAction::triggered, this, guard(this, &ExportCommands::PrintMIClick));
    connect(PdfMI, &QAction::triggered, this, guard(this, &ExportCommands::PdfMIClick));
}

void ExportCommands::CopyMIClick()
{
    if (!m_view)
        return;
    WaitCursor wait;
    const std::unique_ptr<RowReader> rows = readView(*m_view, ViewScope::Selection);
    ProgressWindow progress(m_window, u"Копирование..."_s);
    try {
        // The clipboard is set only once the whole text is built, so a cancel leaves its old
        // contents.
        QApplication::clipboard()->setText(tabText(*rows, &progress));
    } catch (const ExportCancelled&) {
    }
}

void ExportCommands::ExportMIClick()
{
    ExportFormat format = ExportFormat::Xlsx;
    const QString file = askExportFileName(proposedName(m_titleSource(), u"xlsx"_s), m_window, format);
    if (!file.isEmpty())
        exportTo(file, format);
}

void ExportCommands::exportTo(const QString& fileName, ExportFormat format)
{
    if (!m_view)
        return;
    WaitCursor wait;
    // Taken before the rows are read, so the heading carries the time the export began.
    const QDateTime now = QDateTime::currentDateTime();
    const std::unique_ptr<RowReader> rows = readView(*m_view, ViewScope::All);
    ProgressWindow progress(m_window, u"Экспорт в файл %1..."_s.arg(QFileInfo(fileName).fileName()));
    try {
        exportRows(*rows, m_titleSource(), now, fileName, format, &progress);
    } catch (const ExportCancelled&) {
    }
}

// Reads every row into memory. The view is not checked here, so callers must do it first; a cancel
// passes through to them, which skips the preview or the PDF as well.
PrintDocument ExportCommands::readForPrint()
{
    WaitCursor wait;
    const std::unique_ptr<RowReader> rows = readView(*m_view, ViewScope::All);
    ProgressWindow progress(m_window, u"Чтение строк..."_s);
    return printDocument(*rows, m_titleSource(), QDateTime::currentDateTime(), &progress);
}

void ExportCommands::PrintMIClick()
{
    if (!m_view)
        return;
    try {
        const PrintDocument document = readForPrint();
        showPrintPreview(document, m_window);
    } catch (const ExportCancelled&) {
    }
}

void ExportCommands::PdfMIClick()
{
    const QString file = askPdfFileName(proposedName(m_titleSource(), u"pdf"_s), m_window);
    if (!file.isEmpty())
        savePdfTo(file);
}

void ExportCommands::savePdfTo(const QString& fileName)
{
    if (!m_view)
        return;
    try {
        // Two progress windows follow each other: one while reading, whose cancel is caught here,
        // and one while painting, whose cancel is caught inside the call.
        savePdfWithProgress(readForPrint(), fileName, m_window);
    } catch (const ExportCancelled&) {
    }
}

ExportCommands* attachExportCommands(QAbstractItemView* view, ExportCommands::TitleSource titleSource,
                                     QWidget* window, QMenu* menu, QAction* before)
{
    // Trees and other views keep the selection mode they have.
    if (qobject_cast<QTableView*>(view))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return new ExportCommands(view, std::move(titleSource), window, menu, before);
}

} // namespace tarvela
