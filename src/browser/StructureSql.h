#pragma once

#include <QString>

#include <cstdint>

namespace tarvela {

// The structure table's state values. Each counts from 1 in the order of its
// drop-down list (the list's index is the value less one); 0 is none chosen
// yet, before the table starts.
enum class StructureKind : std::uint8_t
{
    Direct = 1,
    End = 2,
    Full = 3
};
enum class StructureDepth : std::uint8_t
{
    ToMaterials = 1,
    ToParts = 2
};
enum class StructureSort : std::uint8_t
{
    ById = 1,
    ByClass = 2,
    ByName = 3,
    ByQuantity = 4
};

struct StructureState
{
    StructureKind StructureType{};
    StructureDepth StructureMode{};
    StructureSort StructureOrder{};
};

// The SELECT of the structure table: the procedure for the type and mode, one
// blank and the order clause. Values outside their range add nothing.
QString BuildStructureSql(const StructureState& state);
// The same SELECT of the composition as it stood at the moment of the
// parameter :Moment, through the procedures of the catalogue at a moment.
QString BuildStructureSqlAt(const StructureState& state);

} // namespace tarvela
