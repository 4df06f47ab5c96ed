#pragma once

#include <QAbstractItemModel>
#include <QVariant>
#include <Qt>

#include <optional>

namespace tarvela {

// What a column of a table or tree model holds, as the model declares it for
// the exports (CSV, XLSX, print): numbers are written as numbers, text as
// text whatever it looks like ("0100", "+5" and "=1+1" are names).
//
// A model declares it through its horizontal header:
//
//     if (role == ColumnKindRole)
//         return declareColumnKind(section == IdColumn ? ColumnKind::Number : ColumnKind::Text);
//
// A Number column's display texts are read as whole numbers ("12", "-3",
// "+4"); one that is not (a mark such as "переполнение", or nothing) is
// written as the text it is. A column that declares nothing is text unless
// its display value is itself a number (an int or a double).
enum class ColumnKind
{
    Text,
    Number
};

inline constexpr int ColumnKindRole = Qt::UserRole + 0x6b;

inline QVariant declareColumnKind(ColumnKind kind)
{
    return QVariant::fromValue(int(kind));
}

// The kind a model declares for a column; none when it declares none (then
// each display value's own type decides, see above).
inline std::optional<ColumnKind> declaredColumnKind(const QAbstractItemModel& model, int section)
{
    const QVariant kind = model.headerData(section, Qt::Horizontal, ColumnKindRole);
    if (!kind.isValid())
        return std::nullopt;
    return kind.toInt() == int(ColumnKind::Number) ? ColumnKind::Number : ColumnKind::Text;
}

} // namespace tarvela
