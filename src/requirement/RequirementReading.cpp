/*
 * Reads the requirement of a plan from the server and traces one requirement line back to the plan
 * lines behind it. The totals go down: computeRequirement gets the end composition of a mechanism
 * through a callback. The sources go up: the where-used tree of the constituent is searched for
 * planned mechanisms, and each one found is followed back to the constituent. Both take
 * tillMaterials, and the sources can add up to the totals only if it is the same for both.
 */
#include "requirement/RequirementReading.h"

#include "browser/StructureTree.h"
#include "core/Error.h"
#include "data/Query.h"
#include "usage/UsageReading.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

bool breaksDownToParts(const QString& className)
{
    // The class names are compared exactly; a class with another name counts as broken down.
    return className != u"Деталь"_s && className != u"Материал"_s;
}

} // namespace

QList<Need> readEndComposition(Connection& connection, qint32 id, bool tillMaterials)
{
    Query query(u"RequirementQ"_s, connection);
    query.addSql(
        u"select ID, CLASS, NAME, QUANTITY from GetStructure_AsInDirect_TG(:ID, :IsTillMaterials)"_s);
    // Parameters are set by position: 0 is :ID, 1 is :IsTillMaterials, given as the letter T or F.
    query.param(0).setAsInteger(id);
    query.param(1).setAsString(tillMaterials ? u"T"_s : u"F"_s);
    query.open();
    QList<Need> needs;
    forEachRecord(query, [&](qint32 constituent, const QString& className, QString name, qint64 quantity) {
        needs.append({constituent, className, std::move(name), quantity});
    });
    return needs;
}

QList<RequirementRow> readRequirement(Connection& connection, const QList<PlanLine>& plan, bool tillMaterials)
{
    return computeRequirement(plan,
                              [&](qint32 id) { return readEndComposition(connection, id, tillMaterials); });
}

QList<RequirementSource> readRequirementSources(Connection& connection, const QList<PlanLine>& plan,
                                                const RequirementRow& row, bool tillMaterials)
{
    const qint32 constituent = row.id;
    // A mechanism may stand on several plan lines, so an ID leads to a list of line indexes.
    QHash<qint32, QList<int>> linesOf;
    for (int l = 0; l < plan.size(); ++l)
        linesOf[plan[l].id].append(l);

    // The mechanisms above the constituent, each with the quantity of the one
    // below it on its path.
    const StructureTree users = readWhereUsedTree(connection, constituent, false);
    QList<RequirementSource> sources;
    const auto overflow = [&](int l) {
        return Error(
            u"Количество по строке %1 плана выходит за пределы целых чисел, которые считает программа."_s.arg(
                l + 1));
    };
    for (int l : linesOf.value(constituent))
        sources.append({l, {constituent}, {row.name}, plan[l].quantity});
    for (int n = 0; n < users.size(); ++n) {
        const auto lines = linesOf.constFind(users.node(n).data.ID);
        if (lines == linesOf.cend())
            continue;
        QList<qint32> path{users.node(n).data.ID};
        QList<QString> names{users.node(n).data.Name};
        qint64 quantity = users.node(n).data.Quantity;
        // Down to parts, a part or a material is not broken down: no path
        // passes through one, nor starts at one.
        bool inMode = tillMaterials || breaksDownToParts(users.node(n).data.Class);
        bool overflowed = false;
        // The parent links lead down the composition towards the constituent. If A holds 2 of B
        // and B holds 3 of the constituent, node A carries 2 and its parent B carries 3; a plan
        // line of 5 A then gives 2 × 3 × 5 = 30.
        for (int up = users.node(n).parent; up >= 0; up = users.node(up).parent) {
            const TData& below = users.node(up).data;
            if (!tillMaterials && !breaksDownToParts(below.Class))
                inMode = false;
            path.append(below.ID);
            names.append(below.Name);
            // Only noted here, since the path may still turn out to lie outside the mode and is
            // then skipped without an error.
            if (__builtin_mul_overflow(quantity, qint64(below.Quantity), &quantity))
                overflowed = true;
        }
        if (!inMode)
            continue;
        path.append(constituent);
        names.append(row.name);
        for (int l : *lines) {
            qint64 total = 0;
            if (overflowed || __builtin_mul_overflow(quantity, plan[l].quantity, &total))
                throw overflow(l);
            sources.append({l, path, names, total});
        }
    }
    // The nodes came in tree order; a stable sort groups them by plan line and keeps that order
    // within a line.
    std::stable_sort(
        sources.begin(), sources.end(),
        [](const RequirementSource& a, const RequirementSource& b) { return a.planLine < b.planLine; });
    return sources;
}

} // namespace tarvela
