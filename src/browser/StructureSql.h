#pragma once

#include <QString>

#include <cstdint>

namespace tarvela {

// The structure table's state values: type 1 direct, 2 end, 3 full; mode
// 1 down to materials, 2 down to parts; order 1 ID, 2 class, 3 name, 4 quantity.
struct StructureState
{
    std::uint8_t StructureType = 0;
    std::uint8_t StructureMode = 0;
    std::uint8_t StructureOrder = 0;
};

// The SELECT of the structure table: the procedure for the type and mode, one
// blank and the order clause. Values outside their range add nothing.
QString BuildStructureSql(const StructureState& state);

} // namespace tarvela
