#pragma once

#include "browser/StructureTree.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

namespace tarvela {

class Connection;
class Dataset;

// The readers of the where-used views and of the compare: each runs its
// statement in the connection's one transaction.

// The where-used tree of a mechanism in one forward pass: the mechanisms that
// contain it directly are the top-level nodes, each with the mechanisms that
// contain it below it, up to those that nothing contains. Quantities are
// those of the mechanism in each node along the path (absolute) or of the
// node below in it (relative). The tree is finished.
StructureTree readWhereUsedTree(Connection& connection, qint32 id, bool absolute);

// The mechanisms that nothing contains and that contain the mechanism, each
// with the total quantity of it in one of them, in identifier order.
QList<TData> readWhereUsedTotals(Connection& connection, qint32 id);

// The where-used totals worked out from the relative where-used tree, for
// when the procedure cannot give them all because one of them is beyond the
// range: each leaf of the tree is a mechanism that nothing contains, and its
// total is the sum over its nodes of the products of the quantities along
// the path. A total beyond the 64-bit range of the quantities is listed with
// the flag set (and quantity 0). In identifier order, as the procedure gives
// them.
struct UsageTotal
{
    TData record;
    bool overflow = false;
};
QList<UsageTotal> whereUsedTotalsOfTree(const StructureTree& relative);

// The full composition of a mechanism (every constituent once, with its total
// quantity), down to materials or down to parts; as it stood at a moment when
// one is given.
QList<TData> readFullComposition(Connection& connection, qint32 id, bool tillMaterials,
                                 const std::optional<QDateTime>& moment = {});

// Columns 0 to 3 of every row of an open dataset as records: identifier,
// class and name trimmed, quantity. Reads the rows that are left, in order.
QList<TData> readRecords(Dataset& dataset);

// The same columns of every row that is left, handed to a function one row at
// a time, the quantity in 64 bits as the statement gives it.
void forEachRecord(
    Dataset& dataset,
    const std::function<void(qint32 id, const QString& className, QString name, qint64 quantity)>& row);

} // namespace tarvela
