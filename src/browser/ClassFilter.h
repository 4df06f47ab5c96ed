#pragma once

#include <QString>

#include <array>

namespace tarvela {

// The five mechanism classes in their fixed order (index = check list position).
inline constexpr int ClassCount = 5;

struct MechanismClassInfo
{
    const char16_t* word;      // as stored in TMECHANISM.CLASS
    const char16_t* condition; // condition text of the filter
    const char16_t* caption;   // plural caption of the menu item and check list item
};

const MechanismClassInfo& mechanismClass(int index);

// The class flags: ShowDevices, ShowUnits, ShowGroups, ShowComponents, ShowMaterials.
using ClassFlags = std::array<bool, ClassCount>;

// The filter text for the chosen classes: their conditions in index order joined
// by " OR ", or "(0=1)" when no class is chosen.
QString BuildClassFilter(const ClassFlags& flags);

} // namespace tarvela
