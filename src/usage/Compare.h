#pragma once

#include "browser/StructureTree.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace tarvela {

// How a constituent of the second composition differs from the first.
enum class Change
{
    Equal,
    Added,   // only in the second
    Removed, // only in the first
    Changed  // in both, with other quantities
};

// The change column's text: "добавлен", "удалён", "изменено количество", or
// empty when equal.
QString changeText(Change change);

// One constituent of either composition.
struct CompareRow
{
    qint32 id = 0;
    QString className;
    QString name;
    std::optional<qint64> first;  // quantity in the first, when it is there
    std::optional<qint64> second; // quantity in the second, when it is there
    Change change = Change::Equal;

    // Second minus first, an absent quantity counting as none.
    qint64 difference() const { return second.value_or(0) - first.value_or(0); }
    friend bool operator==(const CompareRow&, const CompareRow&) = default;
};

// The position of a class word in the list's order (devices first, materials
// last); words of no known class come after them.
int classRank(const QString& classWord);

// What the catalogue's views sort their mechanisms by.
struct CatalogueKey
{
    QString className;
    QString name;
    qint32 id = 0;
};

// The positions of the keys in the views' order: by class in the list's
// order, then by name as a Russian reader expects it, then by identifier.
std::vector<qsizetype> catalogueOrder(const QList<CatalogueKey>& keys);

// Every constituent of either composition once (by identifier), with its
// quantity in each and the change, sorted by class in the list's order, then
// by name, then by identifier. Class and name come from the second
// composition where the constituent is in both.
QList<CompareRow> compareCompositions(const QList<TData>& first, const QList<TData>& second);

struct CompareSummary
{
    int added = 0;
    int removed = 0;
    int changed = 0;
    int equal = 0;
    friend bool operator==(const CompareSummary&, const CompareSummary&) = default;
};

CompareSummary summarize(const QList<CompareRow>& rows);
// "Добавлено: 1, удалено: 2, изменено: 3, без изменений: 4"
QString summaryText(const CompareSummary& summary);

} // namespace tarvela
