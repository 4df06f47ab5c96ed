#include "browser/StructureSql.h"

namespace tarvela {

QString BuildStructureSql(const StructureState& state)
{
    QString text;
    const bool mode =
        state.StructureMode == StructureDepth::ToMaterials || state.StructureMode == StructureDepth::ToParts;
    // The procedures' flag of going down to the materials.
    const QString tillMaterials =
        state.StructureMode == StructureDepth::ToMaterials ? QStringLiteral("'T'") : QStringLiteral("'F'");
    if (mode) {
        switch (state.StructureType) {
        case StructureKind::Direct:
            text += QStringLiteral("select * from GetStructure_AsDirect_T(:ID,") + tillMaterials + u')';
            break;
        case StructureKind::End:
            text += QStringLiteral("select * from GetStructure_AsInDirect_TG(:ID,") + tillMaterials + u')';
            break;
        case StructureKind::Full:
            text += QStringLiteral("select * from GetStructure_AsFull_TG(:ID,") + tillMaterials + u')';
            break;
        default:
            break;
        }
    }
    switch (state.StructureOrder) {
    case StructureSort::ById:
        text += QStringLiteral(" order by ID");
        break;
    case StructureSort::ByClass:
        text += QStringLiteral(" order by Class");
        break;
    case StructureSort::ByName:
        text += QStringLiteral(" order by Name");
        break;
    case StructureSort::ByQuantity:
        text += QStringLiteral(" order by Quantity");
        break;
    default:
        break;
    }
    return text;
}

} // namespace tarvela
