#pragma once

#include "import/ImportFile.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvela {

// How a file gives compositions: one row per composition row (the mechanism,
// the constituent, the quantity), or one row per line of a tree under one
// top mechanism (a level column, or the names indented).
enum class ImportLayout
{
    Pairs,
    Indented
};

// What a column of the file holds. In the pairs layout the mechanism's
// columns name the whole and the others the constituent; in the indented
// layout the others name the row's own mechanism.
enum class ImportRole
{
    Skip,
    MechanismId,
    MechanismName,
    Level,
    Id,
    Name,
    Class,
    Quantity
};

// The roles a layout offers, in the order the mapping dialog lists them.
QList<ImportRole> importRoles(ImportLayout layout);
QString importRoleTitle(ImportRole role, ImportLayout layout);

// How the rows of a file are read: the layout, the header row (an index into
// the table's rows; -1 when the file has none) and each column's role.
struct ImportMapping
{
    ImportLayout layout = ImportLayout::Pairs;
    int headerRow = -1;
    QList<ImportRole> roles;

    ImportRole role(int column) const { return column < roles.size() ? roles[column] : ImportRole::Skip; }
    int column(ImportRole role) const { return int(roles.indexOf(role)); }
    // The first row of data.
    int firstDataRow() const { return headerRow + 1; }
};

// The mapping that the header row suggests: the first of the first rows whose
// titles name at least two roles (this program's own export titles among
// them); the layout indented when a level column is there, else pairs.
// Without such a row: no header, pairs, the roles left to be chosen.
ImportMapping recogniseMapping(const SourceTable& table);

// The mechanism that a line above the header or a workbook's title names as
// this program's export writes it ("Состав механизма 101 «…» …"), if any.
std::optional<qint32> titleMechanism(const SourceTable& table, const ImportMapping& mapping);

// The column's name in messages: its letter, with its header title when there is one.
QString importColumnName(const SourceTable& table, const ImportMapping& mapping, int column);

} // namespace tarvela
