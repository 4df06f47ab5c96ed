/*
 * Runs the import of compositions from the menu command to the stored result. The action is shown
 * and enabled only while the catalogue is editable, and choosing it leads through a file dialog
 * into importFile(). There the mapping form yields a table, a mapping and options, checkImport()
 * turns them into a plan, and that same plan feeds the error list, the rights checks, the preview
 * and storeImport(). Nothing is stored before the preview is accepted.
 */
#include "import/ImportCommands.h"

#include "browser/StructureRows.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "core/Messages.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditor.h"
#include "export/ExportCommands.h"
#include "import/ImportUnit.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace tarvela {

ImportCommands::ImportCommands(QWidget* mainWindow, TMainDM& dm) : QObject(mainWindow), m_dm(&dm)
{
    setObjectName(u"ImportCommands"_s);
    ImportMI = new QAction(u"Импорт состава..."_s, this);
    ImportMI->setObjectName(u"ImportMI"_s);
    ImportMI->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    ImportMI->setShortcutContext(Qt::WindowShortcut);
    mainWindow->addAction(ImportMI);
    connect(ImportMI, &QAction::triggered, this, guard(this, &ImportCommands::ImportMIClick));
    connect(&dm, &TMainDM::catalogueEditableChanged, this, &ImportCommands::updateCommand);
    // The signal reports only later changes, so the starting state is set here.
    updateCommand();
}

QWidget* ImportCommands::window() const
{
    // The cast holds because the constructor takes a QWidget as parent; the object must not be
    // given another kind of parent.
    return static_cast<QWidget*>(parent());
}

void ImportCommands::updateCommand()
{
    const bool editable = m_dm && m_dm->catalogueEditable();
    ImportMI->setVisible(editable);
    ImportMI->setEnabled(editable);
}

void ImportCommands::ImportMIClick()
{
    if (!m_dm || !m_dm->catalogueEditable())
        return;
    // Refused before a file is chosen: while the catalogue at a moment is shown, or
    // when the database user cannot add composition rows, say so at once.
    CatalogueEditor(*m_dm).requireRights({CatalogueRight::AddRow});
    const QString fileName = QFileDialog::getOpenFileName(
        window(), u"Импорт состава"_s, QString(),
        u"Таблицы (*.csv *.xlsx);;Текст CSV (*.csv);;Книги XLSX (*.xlsx);;Все файлы (*)"_s);
    if (!fileName.isEmpty())
        importFile(fileName);
}

bool ImportCommands::importFile(const QString& fileName)
{
    if (!m_dm)
        return false;
    TMainDM& dm = *m_dm;
    CatalogueEditor editor(dm);
    // Asked again because importFile() is public and can be called without ImportMIClick().
    editor.requireRights({CatalogueRight::AddRow});

    ImportSource source;
    source.fileName = fileName;
    // The name alone decides: "a.XLSX" counts as a workbook, "a.txt" does not.
    source.xlsx = fileName.endsWith(u".xlsx"_s, Qt::CaseInsensitive);
    const std::optional<TData> current = selectedMechanism(dm);
    TImportForm form(source, current ? std::optional<qint32>(current->ID) : std::nullopt, window());
    if (form.exec() != QDialog::Accepted)
        return false;

    ImportPlan plan;
    try {
        ProgressWindow progress(window(), u"Проверка файла"_s);
        plan = checkImport(*dm.TarvelaDB, *dm.TarvelaTr, form.table(), form.mapping(), form.options(),
                           &progress);
    } catch (const ExportCancelled&) {
        return false;
    }
    if (!plan.problems.isEmpty()) {
        TImportErrorsForm errors(fileName, plan.problems, window());
        errors.exec();
        return false;
    }
    // What this file changes besides adding rows, before the preview's OK could be refused.
    if (plan.changedCount() > 0)
        editor.requireRights({CatalogueRight::ChangeRow});
    // A file in Replace mode that leaves out two existing rows gives a count of 2 and needs this
    // right, even if it adds nothing.
    if (plan.removedCount() > 0)
        editor.requireRights({CatalogueRight::RemoveRow});
    if (!plan.created.isEmpty())
        editor.requireRights({CatalogueRight::AddMechanism});
    TImportPreviewForm preview(plan, window());
    if (preview.exec() != QDialog::Accepted)
        return false;
    try {
        // Declared inside the try, so the progress window is destroyed before a handler shows its
        // message.
        ProgressWindow progress(window(), u"Сохранение состава"_s);
        storeImport(editor, *dm.TarvelaTr, plan,
                    [&](qint64 done, qint64 total) { progress.advance(done, total); });
    } catch (const ExportCancelled&) {
        showInformation(window(), u"Импорт отменён: ничего не сохранено"_s);
        return false;
    } catch (const Error& e) {
        // A failure leaves as an exception, while false stands for a cancelled step or a file with
        // problems.
        throw Error(u"Импорт не сохранён, каталог остался прежним.\n\n"_s + e.message());
    }
    dm.Refresh();
    showInformation(window(), u"Импорт сохранён. "_s + importSummary(plan));
    return true;
}

} // namespace tarvela
