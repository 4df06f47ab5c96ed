#pragma once

#include "import/ImportCheck.h"
#include "import/ImportFile.h"
#include "import/ImportLayout.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace tarvela {

// The file an import reads, as the mapping dialog has it read: a CSV file
// with its encoding and separator, or a sheet of a workbook.
struct ImportSource
{
    QString fileName;
    bool xlsx = false;
    CsvOptions csv;
    int sheet = 0;
    QStringList sheets;
};

// Reads the source as its options say; for a CSV file the options take the
// encoding and the separator that were found.
SourceTable readImportSource(ImportSource& source);

// The mapping dialog: how the file is read (encoding and separator, or the
// sheet), its layout, each column's role over the first rows of the file,
// the mechanism for rows without one, and the mode. "Проверить" accepts.
class TImportForm : public QDialog
{
    Q_OBJECT

public:
    TImportForm(ImportSource source, std::optional<qint32> currentMechanism, QWidget* parent = nullptr);

    const ImportSource& source() const { return m_source; }
    const SourceTable& table() const { return m_table; }
    ImportMapping mapping() const;
    ImportOptions options() const;

    QComboBox* EncodingCB = nullptr;
    QComboBox* SeparatorCB = nullptr;
    QComboBox* SheetCB = nullptr;
    QComboBox* LayoutCB;
    QSpinBox* HeaderSE;
    QLineEdit* MechanismE;
    QComboBox* ModeCB;
    QComboBox* DuplicatesCB;
    QTableWidget* RowsSG;
    QDialogButtonBox* Buttons;

    // The rows shown, with a role box above each column.
    static constexpr int shownRows = 20;

private:
    void reread();
    void showRows();
    void layoutChanged();

    ImportSource m_source;
    SourceTable m_table;
    ImportMapping m_mapping;
    std::optional<qint32> m_current;
    QList<QComboBox*> m_roleBoxes;
};

// Every problem the check found, with its row and column; the list can be
// copied and exported through the view's export commands.
class TImportErrorsForm : public QDialog
{
    Q_OBJECT

public:
    TImportErrorsForm(const QString& fileName, const QList<ImportProblem>& problems,
                      QWidget* parent = nullptr);

    QLabel* SummaryL;
    QTableView* ErrorsSG;
};

// The preview of the change: per mechanism the rows added, the quantities
// changed and the rows removed, with the counts. "Сохранить" accepts.
class TImportPreviewForm : public QDialog
{
    Q_OBJECT

public:
    TImportPreviewForm(const ImportPlan& plan, QWidget* parent = nullptr);

    QLabel* SummaryL;
    QTreeWidget* ChangesTV;
    QDialogButtonBox* Buttons;
};

// The summary line of a plan: "Механизмов: 3 (новых 2); строк добавится 12, изменится 1, удалится 0".
QString importSummary(const ImportPlan& plan);

} // namespace tarvela
