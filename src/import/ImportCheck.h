#pragma once

#include "editing/CatalogueEditor.h"
#include "import/ImportLayout.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvela {

class Connection;
class ExportProgress;
class Transaction;

// Whether the file's rows are added to a mechanism's composition (rows it
// already holds take the file's quantity) or replace it (rows the file does
// not give are removed).
enum class ImportMode
{
    Add,
    Replace
};

// What the same pair of mechanisms given twice means.
enum class DuplicatePairs
{
    Sum,
    Error
};

struct ImportOptions
{
    ImportMode mode = ImportMode::Add;
    DuplicatePairs duplicates = DuplicatePairs::Sum;
    // The mechanism whose composition rows are given without a whole: the
    // pairs layout without a mechanism column, the indented layout without a
    // top row of its own.
    std::optional<qint32> mechanism;
};

// A problem of one row of the file (its number as the file counts it; 0 for
// the file as a whole) in one column (its name as messages give it; empty for
// the row as a whole).
struct ImportProblem
{
    int row = 0;
    QString column;
    QString text;

    friend bool operator==(const ImportProblem&, const ImportProblem&) = default;
};

// One row of a composition as the import changes it: quantities before and
// after (0: not there).
struct ImportChangeLine
{
    qint32 constituent = 0;
    QString title; // "301 «Корпус»"
    qint32 before = 0;
    qint32 after = 0;
};

// The change of one mechanism's composition.
struct ImportMechanismChange
{
    qint32 mechanism = 0;
    QString title;
    bool created = false;
    QList<ImportChangeLine> added;
    QList<ImportChangeLine> changed;
    QList<ImportChangeLine> removed;
    int unchanged = 0;
};

// What an import would do, found before anything is stored: every problem of
// the file, or, when there is none, the mechanisms it creates and the change
// of each composition it gives.
struct ImportPlan
{
    QList<ImportProblem> problems;
    QList<BatchMechanism> created;
    QList<ImportMechanismChange> changes;
    int rowsRead = 0;
    ImportMode mode = ImportMode::Add;

    qint64 addedCount() const;
    qint64 changedCount() const;
    qint64 removedCount() const;
    // The statements that store the plan.
    CatalogueBatch batch() const;
};

// The class word that a file's class cell names: one of the five words
// (letter case ignored) or its letter (П, М, У, Д; Мт for "Материал"); empty
// when it names none.
QString importClassWord(const QString& cell);

// Reads the rows of a table by a mapping and checks them against the catalogue
// read in the transaction: every problem at once, each with its row and
// column. Changes nothing. The progress may cancel (ExportCancelled).
ImportPlan checkImport(Connection& connection, Transaction& transaction, const SourceTable& table,
                       const ImportMapping& mapping, const ImportOptions& options, ExportProgress* progress);

// Stores a plan without problems through the catalogue editor, in one durable
// change that is one change group of the journal ("Импорт состава"): all of it
// or nothing. progress is told of the statements done and may throw to stop.
// Refused by the cycle guard on a snapshot older than another connection's
// structural change, it is tried once more on a fresh one, where every
// composition it changes must still be as the plan found it.
void storeImport(CatalogueEditor& editor, Transaction& transaction, const ImportPlan& plan,
                 const std::function<void(qint64 done, qint64 total)>& progress);

} // namespace tarvela
