#pragma once

#include "browser/StructureTree.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace tarvela {

class Connection;
class DatabaseError;

// Which way a view reads the composition: down into the constituents (the
// structure table and tree, the compare) or up to the users (where-used).
enum class CompositionWay
{
    Constituents,
    Users,
};

// The cycle that a breakdown (or a where-used) of the mechanism runs into,
// read in the connection's transaction: its mechanisms in order, each next
// one a constituent (or a user) of the one before; empty when there is none.
// With a moment, the cycle of the breakdown as it stood then, its mechanisms
// named as they were then.
QList<TData> readCompositionCycle(Connection& connection, qint32 id, CompositionWay way,
                                  const std::optional<QDateTime>& moment = {});

// "Цикл: 101 «Осциллограф» → 201 «Модуль» → 101 «Осциллограф»".
QString cycleText(const QList<TData>& cycle);

// An error of a view that reads the composition of the mechanism: when the
// server stopped at the depth limit of the catalogue, its own text with the
// cycle named (the server's lines as the details); any other error as it is.
// A cycle that cannot be read leaves the error as it is.
// A view of the composition at a moment gives the moment: its cycle is the one
// of that moment's composition.
DatabaseError explainedCompositionError(Connection& connection, const DatabaseError& error, qint32 id,
                                        CompositionWay way, const std::optional<QDateTime>& moment = {});

} // namespace tarvela
