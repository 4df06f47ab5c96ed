#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <variant>
#include <vector>

namespace tarvela {

// One column of a view as it is exported: its title as the view shows it.
// Whether it holds numbers is what the view's model declares for it
// (ColumnKindRole, core/ColumnKind.h), never a guess from its values.
struct ExportColumn
{
    QString title;
    bool numeric = false;  // whole or real numbers: numbers in a spreadsheet, right-aligned on paper
    bool indented = false; // a tree's names: indented by the node's level in a spreadsheet
};

// One value of a row: nothing, a whole number, a real number or text.
using ExportValue = std::variant<std::monostate, qint64, double, QString>;

// A value as text: whole numbers in plain digits, real numbers with the
// locale's decimal separator and no grouping, text as it is.
QString exportText(const ExportValue& value);

// One row of a view: its values, one per column; in a tree also the node's
// level (0 for the first node read) and its caption as the tree shows it.
struct ExportRow
{
    int level = 0;
    QString caption;
    QList<ExportValue> values;
};

// What an export does as it goes: told of the rows done (and of the total
// when it is known, else -1); throws ExportCancelled to stop the export.
class ExportProgress
{
public:
    virtual ~ExportProgress() = default;
    virtual void advance(qint64 done, qint64 total) = 0;
};

// Thrown by a progress when the user cancels: the export stops and its file is dropped.
struct ExportCancelled
{
};

// Reads the rows of a view one at a time, in the order the view shows them.
class RowReader
{
public:
    virtual ~RowReader() = default;
    virtual const QList<ExportColumn>& columns() const = 0;
    // A tree: rows have levels and captions.
    virtual bool isTree() const { return false; }
    // How many rows there are, when it is known before the end; else -1.
    virtual qint64 total() const = 0;
    // Reads the next row; false after the last. May fetch rows from the server
    // (and throw its error).
    virtual bool next(ExportRow& row) = 0;
};

// Rows already at hand (a small table that is not a view's model).
class ListRows : public RowReader
{
public:
    ListRows(QList<ExportColumn> columns, std::vector<ExportRow> rows, bool tree = false)
        : m_columns(std::move(columns)), m_rows(std::move(rows)), m_tree(tree)
    {
    }
    const QList<ExportColumn>& columns() const override { return m_columns; }
    bool isTree() const override { return m_tree; }
    qint64 total() const override { return qint64(m_rows.size()); }
    bool next(ExportRow& row) override;

private:
    QList<ExportColumn> m_columns;
    std::vector<ExportRow> m_rows;
    bool m_tree;
    std::size_t m_next = 0;
};

// Reads every row of a reader, telling the progress every so many rows.
std::vector<ExportRow> readAllRows(RowReader& reader, ExportProgress* progress);

// What an exported view is: its subject ("Состав механизма 101 …"), its
// options as shown ("Прямой, До материалов, По ID") and a short name for a
// spreadsheet's sheet.
struct ViewTitle
{
    QString subject;
    QString options;
    QString sheet;

    // One line: subject, options and the date.
    QString line(const QDateTime& when) const;
};

// The date and time as headings show them.
QString exportDate(const QDateTime& when);

} // namespace tarvela
