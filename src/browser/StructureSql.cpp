/*
 * Turns three state numbers into the text of a query, the procedure call first and the sort after
 * it. The text keeps :ID as a parameter. For example, type 2, mode 1 and order 4 give select *
 * from GetStructure_AsInDirect_TG(:ID,'T') order by Quantity.
 */
#include "browser/StructureSql.h"

namespace tarvela {

QString BuildStructureSql(const StructureState& state)
{
    QString text;
    // A mode other than 1 or 2 leaves out the whole procedure call, not just its second argument.
    const bool mode = state.StructureMode == 1 || state.StructureMode == 2;
    const QString tillMaterials = state.StructureMode == 1 ? QStringLiteral("'T'") : QStringLiteral("'F'");
    if (mode) {
        switch (state.StructureType) {
        case 1:
            text += QStringLiteral("select * from GetStructure_AsDirect_T(:ID,") + tillMaterials + u')';
            break;
        case 2:
            text += QStringLiteral("select * from GetStructure_AsInDirect_TG(:ID,") + tillMaterials + u')';
            break;
        case 3:
            text += QStringLiteral("select * from GetStructure_AsFull_TG(:ID,") + tillMaterials + u')';
            break;
        default:
            break;
        }
    }
    switch (state.StructureOrder) {
    case 1:
        text += QStringLiteral(" order by ID");
        break;
    case 2:
        text += QStringLiteral(" order by Class");
        break;
    case 3:
        text += QStringLiteral(" order by Name");
        break;
    case 4:
        text += QStringLiteral(" order by Quantity");
        break;
    default:
        break;
    }
    return text;
}

} // namespace tarvela
