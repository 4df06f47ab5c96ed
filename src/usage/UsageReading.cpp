/*
 * Reads where a mechanism is used and what it is composed of, turning the rows of database
 * procedures into a StructureTree or a list of TData. The readers that run a statement do so
 * inside one wrapper, which catches a DatabaseError and throws the explained one in its place. The
 * record lists share one row loop that decodes four columns straight from the row buffers. The
 * function that works out totals from a tree touches no database and expects relative quantities,
 * since it multiplies them along each path.
 */
#include "usage/UsageReading.h"

#include "browser/CompositionCycle.h"
#include "browser/StructureRows.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/Query.h"

#include <map>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Runs a reader; the depth limit of the catalogue is told with the cycle it ran into.
template <class Read>
auto explaining(Connection& connection, qint32 id, CompositionWay way, Read read,
                const std::optional<QDateTime>& moment = {})
{
    try {
        // The reader builds its whole result inside this call, so an error while rows are fetched
        // is explained just like one from opening the statement.
        return read();
    } catch (const DatabaseError& e) {
        throw explainedCompositionError(connection, e, id, way, moment);
    }
}

} // namespace

StructureTree readWhereUsedTree(Connection& connection, qint32 id, bool absolute)
{
    return explaining(connection, id, CompositionWay::Users, [&] {
        Query query(u"UsageTreeQ"_s, connection);
        query.addSql(u"select * from GetUsage_AsTree(:Mechanism_ID, :Multiply, :IsFollowMultiply)"_s);
        // These parameters are set by position, so the three lines must keep the order of the
        // names in the statement.
        query.param(0).setAsInteger(id);
        query.param(1).setAsInteger(1);
        query.param(2).setAsString(absolute ? u"T"_s : u"F"_s);
        query.open();
        query.first();
        StructureTree tree;
        QueryTreeRows rows(query);
        // The rows of the mechanism's own users carry it as parent: they become
        // the top-level nodes.
        AddTreeChildren(tree, -1, id, rows);
        tree.finish();
        return tree;
    });
}

QList<TData> readWhereUsedTotals(Connection& connection, qint32 id)
{
    return explaining(connection, id, CompositionWay::Users, [&] {
        Query query(u"UsageTotalsQ"_s, connection);
        query.addSql(u"select * from GetUsage_AsTotals(:Mechanism_ID)"_s);
        query.param(0).setAsInteger(id);
        query.open();
        return readRecords(query);
    });
}

// Walks the tree with a stack of its own, carries the product of the quantities down each path and
// adds it to a mechanism's sum at a leaf. A top-level node with quantity 2 over a leaf with
// quantity 3 gives that leaf 2 * 3 = 6; another path that ends in the same mechanism with product
// 4 brings its total to 10.
QList<UsageTotal> whereUsedTotalsOfTree(const StructureTree& relative)
{
    struct Sum
    {
        TData record;
        qint64 total = 0;
        bool overflow = false;
    };
    // The map's key order gives the totals in identifier order.
    std::map<qint32, Sum> sums;
    // Nodes with the product of the quantities from the top-level node down to them.
    struct Step
    {
        int node;
        qint64 product;
        bool overflow;
    };
    std::vector<Step> stack;
    for (int i = 0; i < relative.topLevelCount(); ++i)
        stack.push_back({relative.topLevel(i), 1, false});
    while (!stack.empty()) {
        Step step = stack.back();
        stack.pop_back();
        const TData& data = relative.node(step.node).data;
        // On overflow the builtin stores a wrapped product and returns true. The flag therefore
        // stays set for everything below the node, and the short circuit skips further
        // multiplying.
        step.overflow =
            step.overflow || __builtin_mul_overflow(step.product, qint64(data.Quantity), &step.product);
        const int children = relative.childCount(step.node);
        for (int c = 0; c < children; ++c)
            stack.push_back({relative.child(step.node, c), step.product, step.overflow});
        if (children > 0)
            continue;
        Sum& sum = sums[data.ID];
        sum.record = data;
        sum.overflow =
            sum.overflow || step.overflow || __builtin_add_overflow(sum.total, step.product, &sum.total);
    }
    QList<UsageTotal> totals;
    for (auto& [id, sum] : sums) {
        sum.record.Quantity = sum.overflow ? 0 : sum.total;
        totals.append({sum.record, sum.overflow});
    }
    return totals;
}

QList<TData> readFullComposition(Connection& connection, qint32 id, bool tillMaterials,
                                 const std::optional<QDateTime>& moment)
{
    return explaining(
        connection, id, CompositionWay::Constituents,
        [&] {
            Query query(u"CompareQ"_s, connection);
            if (moment) {
                query.addSql(u"select * from GetStructureAt_AsFull_TG(:Moment, :ID, :IsTillMaterials)"_s);
                query.paramByName(u"Moment"_s).setValue(*moment);
            } else {
                query.addSql(u"select * from GetStructure_AsFull_TG(:ID, :IsTillMaterials)"_s);
            }
            // Set by name, because the statement with a moment has one more parameter in front and
            // positions would shift.
            query.paramByName(u"ID"_s).setAsInteger(id);
            query.paramByName(u"IsTillMaterials"_s).setAsString(tillMaterials ? u"T"_s : u"F"_s);
            query.open();
            return readRecords(query);
        },
        moment);
}

QList<TData> readRecords(Dataset& dataset)
{
    QList<TData> records;
    forEachRecord(dataset, [&](qint32 id, const QString& className, QString name, qint64 quantity) {
        records.append({.ID = id, .Quantity = quantity, .Class = className, .Name = std::move(name)});
    });
    return records;
}

void forEachRecord(
    Dataset& dataset,
    const std::function<void(qint32 id, const QString& className, QString name, qint64 quantity)>& row)
{
    dataset.field(3); // the four columns must be there
    const MessageLayout& layout = dataset.layout();
    // The few class words are decoded once.
    QList<std::pair<QByteArray, QString>> classes;
    auto classWord = [&](QByteArrayView bytes) {
        // Compares the raw bytes, so a word met before costs no decoding.
        for (const auto& [raw, text] : std::as_const(classes))
            if (raw == bytes)
                return text;
        QString text = cp1251::decode(bytes).trimmed();
        classes.append({bytes.toByteArray(), text});
        return text;
    };
    for (; !dataset.eof(); dataset.next()) {
        const char* buffer = dataset.rowBuffer(dataset.currentRow());
        row(layout.isNull(buffer, 0) ? 0 : qint32(layout.readInteger(buffer, 0)),
            layout.isNull(buffer, 1) ? QString() : classWord(layout.readBytes(buffer, 1)),
            layout.isNull(buffer, 2) ? QString() : cp1251::decode(layout.readBytes(buffer, 2)).trimmed(),
            layout.isNull(buffer, 3) ? 0 : layout.readInteger(buffer, 3));
    }
}

} // namespace tarvela
