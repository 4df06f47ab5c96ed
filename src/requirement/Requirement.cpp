/*
 * Computes what a production plan needs. Each plan line's end composition is multiplied by its
 * quantity and summed per constituent, with the part of every plan line kept beside the total; the
 * result is then sorted and a total row closes each class. Sums and products of quantities are
 * checked for 64-bit overflow, and an overflow throws instead of wrapping. The compositions come
 * from a function the caller supplies, so no database is touched directly here.
 */
#include "requirement/Requirement.h"

#include "core/Error.h"
#include "usage/Compare.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Gives "101 «Осциллограф»", or the bare "101" when the name is empty.
QString mechanismText(qint32 id, const QString& name)
{
    return name.isEmpty() ? QString::number(id) : u"%1 «%2»"_s.arg(id).arg(name);
}

// a + b, or the error naming what overflowed.
qint64 checkedAdd(qint64 a, qint64 b, const std::function<QString()>& what)
{
    qint64 sum = 0;
    // The message comes as a function so that its text is put together only when the sum really
    // overflows.
    if (__builtin_add_overflow(a, b, &sum))
        throw Error(what());
    return sum;
}

// Here lineNo counts from 1, as the user sees the plan; callers add 1 to their index.
QString overflowMessage(const PlanLine& line, int lineNo, const QString& constituent)
{
    return u"Потребность не вычислена: количество «%1» по строке %2 плана (%3, %4 шт.) выходит за пределы "
           u"целых чисел, которые считает программа (±9 223 372 036 854 775 807)."_s.arg(constituent)
               .arg(lineNo)
               .arg(mechanismText(line.id, line.name))
               .arg(line.quantity);
}

} // namespace

QString classTotalName(const QString& className)
{
    return u"Итого: %1"_s.arg(className);
}

// The first line of a mechanism keeps its place, class and name, and later ones only add to its
// quantity: 2 and then 3 of mechanism 101 leave one line of 5. An overflow throws before the
// assignment, so the plan stays unchanged.
void addToPlan(QList<PlanLine>& plan, const PlanLine& line)
{
    for (PlanLine& planned : plan) {
        if (planned.id != line.id)
            continue;
        planned.quantity = checkedAdd(planned.quantity, line.quantity, [&] {
            return u"Количество механизма %1 в плане выходит за пределы целых чисел."_s.arg(
                mechanismText(line.id, line.name));
        });
        return;
    }
    plan.append(line);
}

// For a plan of 2 × 101 and 3 × 102, where 101 needs four of 301 and 102 needs one, the row of 301
// gets the shares 8 and 3 and the total 11.
QList<RequirementRow> computeRequirement(const QList<PlanLine>& plan, const EndComposition& endComposition)
{
    const qsizetype lines = plan.size();
    QList<RequirementRow> rows;
    // Holds positions in rows, not pointers, since appending may move the rows in memory.
    QHash<qint32, qsizetype> byId;
    // A mechanism planned on several lines is read once.
    QHash<qint32, QList<Need>> read;
    for (qsizetype l = 0; l < lines; ++l) {
        const PlanLine& line = plan[l];
        auto found = read.constFind(line.id);
        if (found == read.cend())
            found = read.insert(line.id, endComposition(line.id));
        QList<Need> needs = *found;
        if (needs.isEmpty())
            needs.append({line.id, line.className, line.name, 1});
        for (const Need& need : std::as_const(needs)) {
            const QString constituent = mechanismText(need.id, need.name);
            qint64 share = 0;
            if (__builtin_mul_overflow(need.quantity, line.quantity, &share))
                throw Error(overflowMessage(line, int(l + 1), constituent));
            auto at = byId.constFind(need.id);
            if (at == byId.cend()) {
                at = byId.insert(need.id, rows.size());
                RequirementRow row;
                row.id = need.id;
                row.className = need.className;
                row.name = need.name;
                // Every row gets one share per plan line, zero where the line needs none of it, so
                // shares can be indexed by plan line.
                row.shares.fill(0, lines);
                rows.append(std::move(row));
            }
            RequirementRow& row = rows[*at];
            const auto message = [&] { return overflowMessage(line, int(l + 1), constituent); };
            row.total = checkedAdd(row.total, share, message);
            // Adds rather than assigns, because a composition may list the same constituent more
            // than once.
            row.shares[l] = checkedAdd(row.shares[l], share, message);
        }
    }

    // The keys stand in the same order as rows, so the positions that catalogueOrder returns are
    // used directly as indexes into rows.
    QList<CatalogueKey> keys;
    keys.reserve(rows.size());
    for (const RequirementRow& row : std::as_const(rows))
        keys.append({row.className, row.name, row.id});
    QList<RequirementRow> sorted;
    sorted.reserve(rows.size() + 5);
    RequirementRow total;
    // The kind of total tells whether a class is open: a fresh row is a Constituent, so the call
    // before the first class appends nothing.
    const auto closeClass = [&] {
        if (total.kind == RequirementRow::Kind::ClassTotal)
            sorted.append(std::move(total));
        total = {};
    };
    for (qsizetype i : catalogueOrder(keys)) {
        const RequirementRow& row = rows[i];
        // Starts a new total whenever the class changes, which relies on the order keeping rows of
        // one class together. Rows of classes A, A, B come out as A, A, total A, B, total B.
        if (total.kind != RequirementRow::Kind::ClassTotal || total.className != row.className) {
            closeClass();
            total.kind = RequirementRow::Kind::ClassTotal;
            total.className = row.className;
            total.name = classTotalName(row.className);
            total.shares.fill(0, lines);
        }
        const auto message = [&] {
            return u"Потребность не вычислена: итог класса «%1» выходит за пределы целых чисел, которые "
                   u"считает "
                   u"программа."_s.arg(row.className);
        };
        total.total = checkedAdd(total.total, row.total, message);
        for (qsizetype l = 0; l < lines; ++l)
            total.shares[l] = checkedAdd(total.shares[l], row.shares[l], message);
        sorted.append(row);
    }
    // No change of class follows the last row, so its total is added here. With an empty plan
    // nothing is open and the result stays empty.
    closeClass();
    return sorted;
}

QString pathText(const RequirementSource& source)
{
    QStringList steps;
    // The list of names may be shorter than the path; a step without a name shows only its
    // identifier.
    for (qsizetype i = 0; i < source.path.size(); ++i)
        steps.append(
            mechanismText(source.path[i], i < source.pathNames.size() ? source.pathNames[i] : QString()));
    return steps.join(u" → "_s);
}

} // namespace tarvela
