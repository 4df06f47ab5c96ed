#pragma once

#include "export/ExportData.h"
#include "export/ViewExport.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractItemView;
class QAction;
class QKeySequence;
class QMenu;
class QProgressDialog;
class QWidget;

namespace tarvela {

struct PrintDocument;

// The progress of a long export or print: a modal dialog with the count of
// rows (or pages) and a cancel button, shown once the work has taken longer
// than a moment. Cancel (the button or Escape) makes the next advance throw
// ExportCancelled.
class ProgressWindow : public ExportProgress
{
public:
    ProgressWindow(QWidget* parent, const QString& what);
    ~ProgressWindow() override;

    void advance(qint64 done, qint64 total) override;
    QProgressDialog* dialog() const { return m_dialog; }

    // How long work runs before the dialog shows, in milliseconds.
    static int showDelay();
    static void setShowDelay(int milliseconds);

private:
    QPointer<QWidget> m_parent;
    QString m_what;
    QProgressDialog* m_dialog = nullptr;
    QElapsedTimer m_started;
    QElapsedTimer m_updated;
};

// A command of the export menus with its object name; its shortcut (none when
// keys is empty) works in the context given, by default while the view has the focus.
QAction* makeExportCommand(QObject* owner, const QString& caption, const QKeySequence& keys, const char* name,
                           Qt::ShortcutContext context = Qt::WidgetWithChildrenShortcut);

// Asks for a CSV file or an XLSX workbook to open, in the folder of the last
// export or opening; empty when the user cancels.
QString askSpreadsheetToOpen(QWidget* parent, const QString& title);

// Paints a document on the print preview; from there it goes to a printer.
void showPrintPreview(const PrintDocument& document, QWidget* parent);
// Asks for a PDF file name and paints the document into it.
void savePdfAs(const PrintDocument& document, QWidget* parent);
// Asks for the name of a PDF file; empty when the user cancels.
QString askPdfFileName(const QString& proposedName, QWidget* parent);
// Paints the document into a PDF file with the progress window.
void savePdfWithProgress(const PrintDocument& document, const QString& fileName, QWidget* parent);

// The export commands of one view: "Копировать" (Ctrl+C), "Экспорт..."
// (Ctrl+E), "Печать..." (Ctrl+P, a print preview from which one prints) and
// "Сохранить в PDF...". They read the view's model through readView() and
// describe what they exported with the title that titleSource gives at that
// moment. The shortcuts work while the view (or a child of it) has the focus.
class ExportCommands : public QObject
{
    Q_OBJECT

public:
    using TitleSource = std::function<ViewTitle()>;
    ExportCommands(QAbstractItemView* view, TitleSource titleSource, QWidget* window, QMenu* menu,
                   QAction* before = nullptr);

    QAbstractItemView* view() const { return m_view; }
    QAction* CopyMI;
    QAction* ExportMI;
    QAction* PrintMI;
    QAction* PdfMI;

    void CopyMIClick();
    void ExportMIClick();
    void PrintMIClick();
    void PdfMIClick();

    // The work of the commands after their dialogs.
    void exportTo(const QString& fileName, ExportFormat format);
    void savePdfTo(const QString& fileName);

private:
    PrintDocument readForPrint();

    QPointer<QAbstractItemView> m_view;
    TitleSource m_titleSource;
    QPointer<QWidget> m_window;
};

// Attaches the export commands to any view that shows a model (a table or a
// tree): into its context menu (menu; else the menu that is a direct child of
// the view, else the view's own action menu) after a separator, at the end or
// in front of the item before, and as shortcuts of the view. A table view's
// rows become selectable in ranges for copying. The title source says what
// the view shows when a command runs; window is the parent of the dialogs.
ExportCommands* attachExportCommands(QAbstractItemView* view, ExportCommands::TitleSource titleSource,
                                     QWidget* window, QMenu* menu = nullptr, QAction* before = nullptr);

} // namespace tarvela
