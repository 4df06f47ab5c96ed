#pragma once

#include "requirement/Requirement.h"

namespace tarvela {

class Connection;

// The readers of the requirement: each runs its statements in the
// connection's one transaction.

// The end composition of one piece of a mechanism, down to materials or down
// to parts: every constituent that is not broken down further, with its
// quantity summed over all paths.
QList<Need> readEndComposition(Connection& connection, qint32 id, bool tillMaterials);

// The requirement of a plan, from the end compositions the server gives.
QList<RequirementRow> readRequirement(Connection& connection, const QList<PlanLine>& plan,
                                      bool tillMaterials);

// Where a constituent's requirement comes from: for each plan line in order,
// every path of its composition that ends in the constituent, in the mode's
// breakdown (down to parts, no path passes through a part or a material),
// with the quantity along it times the line's. A line that is the constituent
// itself is one path of one mechanism. Throws Error when a quantity leaves the
// 64-bit range.
QList<RequirementSource> readRequirementSources(Connection& connection, const QList<PlanLine>& plan,
                                                const RequirementRow& constituent, bool tillMaterials);

} // namespace tarvela
