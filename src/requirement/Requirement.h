#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace tarvela {

// One line of a production plan: a mechanism of any class and how many of it
// are to be built (or bought).
struct PlanLine
{
    qint32 id = 0;
    QString className; // trimmed
    QString name;      // trimmed
    qint64 quantity = 1;
    friend bool operator==(const PlanLine&, const PlanLine&) = default;
};

// What one piece of a mechanism needs of one constituent: a row of its end
// composition in the mode chosen.
struct Need
{
    qint32 id = 0;
    QString className;
    QString name;
    qint64 quantity = 0;
};

// One line of the requirement: a constituent with its total quantity and the
// share of each plan line in it (in the plan's order), or the total line of
// a class, which sums the lines of that class above it.
struct RequirementRow
{
    enum class Kind
    {
        Constituent,
        ClassTotal
    };
    Kind kind = Kind::Constituent;
    qint32 id = 0; // 0 on a class total
    QString className;
    QString name;
    qint64 total = 0;
    QList<qint64> shares;
    friend bool operator==(const RequirementRow&, const RequirementRow&) = default;
};

// The end composition of one piece of a mechanism; empty when the mechanism
// is not broken down in the mode (a part or a material, or a mechanism of no
// composition).
using EndComposition = std::function<QList<Need>(qint32 id)>;

// The requirement of a plan: the end composition of every line times its
// quantity, summed per constituent. A line whose mechanism is not broken down
// is its own requirement. The rows are sorted by class in the list's order,
// then by name, then by identifier, and each class ends with its total line.
// A quantity that leaves the 64-bit range throws Error naming the plan line
// (and the constituent); no row is then given.
QList<RequirementRow> computeRequirement(const QList<PlanLine>& plan, const EndComposition& endComposition);

// "Итого: Детали" for a class word; the name of a class total line.
QString classTotalName(const QString& className);

// Adds a line to a plan: a mechanism that is planned already gets the
// quantity added to its line. Throws Error when the sum leaves the range.
void addToPlan(QList<PlanLine>& plan, const PlanLine& line);

// One way a requirement line comes from the plan: the plan line, the
// mechanisms along the path from it down to the constituent (both ends
// included) and the quantity along that path times the plan line's.
struct RequirementSource
{
    int planLine = 0;
    QList<qint32> path;
    QList<QString> pathNames;
    qint64 quantity = 0;
};

// The path as text: "101 «Осциллограф» → 201 «Модуль» → 301 «Плата»".
QString pathText(const RequirementSource& source);

} // namespace tarvela
