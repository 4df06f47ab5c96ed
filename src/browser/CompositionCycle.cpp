/*
 * Finds the loop in a composition that the server gave up on and words it for the user. Control
 * starts in explainedCompositionError, which lets other errors through untouched, has
 * readCompositionCycle query the steps over the caller's connection, and has cycleText join them
 * into one line. No state is kept between calls.
 */
#include "browser/CompositionCycle.h"

#include "core/Error.h"
#include "data/Query.h"

using namespace Qt::StringLiterals;

namespace tarvela {

QList<TData> readCompositionCycle(Connection& connection, qint32 id, CompositionWay way,
                                  const std::optional<QDateTime>& moment)
{
    Query query(u"CycleQ"_s, connection);
    // The catalogue at a moment has no where-used: its cycles are those of a breakdown.
    if (moment && way == CompositionWay::Constituents) {
        query.addSql(u"select ID, CLASS, NAME, STEP_NO from GetStructureAt_Cycle(:Moment, :Mechanism_ID) "
                     u"order by STEP_NO"_s);
        // Parameters go by position in the SQL: the mechanism is number 1 here but number 0 in the
        // other branch.
        query.param(0).setValue(*moment);
        query.param(1).setAsInteger(id);
    } else {
        // Where-used lands here even with a moment, which then plays no part in the query.
        query.addSql(u"select ID, CLASS, NAME, STEP_NO from GetStructure_Cycle(:Mechanism_ID, :Users) "
                     u"order by STEP_NO"_s);
        query.param(0).setAsInteger(id);
        query.param(1).setAsInteger(way == CompositionWay::Users ? 1 : 0);
    }
    query.open();
    QList<TData> cycle;
    for (query.first(); !query.eof(); query.next())
        cycle.append({.ID = query.field(0).asInteger(),
                      .Quantity = 0,
                      .Class = query.field(1).asString().trimmed(),
                      .Name = query.field(2).asString().trimmed()});
    return cycle;
}

QString cycleText(const QList<TData>& cycle)
{
    if (cycle.isEmpty())
        return {};
    QStringList steps;
    for (const TData& mechanism : cycle)
        steps.append(mechanismTitle(mechanism.ID, mechanism.Name));
    // The first mechanism is repeated to close the loop: rows 101, 201 read 101 → 201 → 101.
    steps.append(mechanismTitle(cycle.first().ID, cycle.first().Name));
    return u"Цикл: "_s + steps.join(u" → "_s);
}

DatabaseError explainedCompositionError(Connection& connection, const DatabaseError& error, qint32 id,
                                        CompositionWay way, const std::optional<QDateTime>& moment)
{
    const std::optional<CatalogueException> own = catalogueException(error.message());
    // Details mark an error already explained: the one built below carries them, so a second pass
    // returns it unchanged.
    if (!own || own->name != u"E_STRUCTURE_TOO_DEEP" || !error.details().isEmpty())
        return error;
    QList<TData> cycle;
    try {
        cycle = readCompositionCycle(connection, id, way, moment);
    } catch (const Error&) {
        return error; // a catalogue without the procedure still says what the server said
    }
    if (cycle.isEmpty())
        return error;
    return DatabaseError(own->text + u"\n\n"_s + cycleText(cycle), error.codes(), error.message());
}

} // namespace tarvela
