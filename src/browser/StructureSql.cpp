/*
 * Composes the query text for a structure from the chosen depth, kind and sort order. One function
 * serves both public ones, which differ in the procedure's name and in the extra :Moment input, so
 * a new kind or order is added once for both.
 */
#include "browser/StructureSql.h"

namespace tarvela {

namespace {

QString structureSql(const StructureState& state, bool atMoment)
{
    QString text;
    // Full structure down to the materials, sorted by name, gives "select * from
    // GetStructure_AsFull_TG(:ID,'T') order by Name"; at a moment it gives "select * from
    // GetStructureAt_AsFull_TG(:Moment, :ID,'T') order by Name".
    const QString procedure = atMoment ? QStringLiteral("select * from GetStructureAt_")
                                       : QStringLiteral("select * from GetStructure_");
    const QString inputs = atMoment ? QStringLiteral("(:Moment, :ID,") : QStringLiteral("(:ID,");
    const bool mode =
        state.StructureMode == StructureDepth::ToMaterials || state.StructureMode == StructureDepth::ToParts;
    // The procedures' flag of going down to the materials.
    const QString tillMaterials =
        state.StructureMode == StructureDepth::ToMaterials ? QStringLiteral("'T'") : QStringLiteral("'F'");
    if (mode) {
        switch (state.StructureType) {
        case StructureKind::Direct:
            text += procedure + QStringLiteral("AsDirect_T") + inputs + tillMaterials + u')';
            break;
        case StructureKind::End:
            text += procedure + QStringLiteral("AsInDirect_TG") + inputs + tillMaterials + u')';
            break;
        case StructureKind::Full:
            text += procedure + QStringLiteral("AsFull_TG") + inputs + tillMaterials + u')';
            break;
        default:
            break;
        }
    }
    // Each clause starts with a space, which parts it from the closing bracket of the call. An
    // order not listed adds nothing.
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

} // namespace

// The text has one parameter to fill, :ID.
QString BuildStructureSql(const StructureState& state)
{
    return structureSql(state, false);
}

// Here :Moment comes before :ID, which matters to a caller that fills them by position.
QString BuildStructureSqlAt(const StructureState& state)
{
    return structureSql(state, true);
}

} // namespace tarvela
