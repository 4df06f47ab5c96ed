/*
 * Turns a plan for replacing or removing one mechanism across compositions into changes of
 * TCOMPOSITION, and copies a mechanism with its direct rows. readUses fills the plan from the
 * database, setReplacement refreshes it for another replacement, and check refuses it before
 * anything is written. applyReplacement first tries a few statements over the part's rows inside a
 * savepoint; when one fails, it rolls back and goes composition by composition, so that the error
 * can name one. The texts bind their values by position, so parameters must be appended in the
 * order of the question marks.
 */
#include "engineering/EngineeringChange.h"

#include "browser/StructureTree.h"
#include "core/Error.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditor.h"
#include "editing/NewMechanismRow.h"

#include <QMap>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

constexpr qint64 largestQuantity = std::numeric_limits<qint32>::max();

// Above this many compositions left out or given their own quantity, the
// change goes composition by composition instead of in a few statements whose
// text would list them all.
constexpr int listedLimit = 500;

// A statement's condition with a list of bound identifiers; a list of IN is
// limited to 1,500 values, so long ones are split.
QString notInList(const QString& column, const QList<qint32>& ids, QVariantList& parameters)
{
    // Appends the identifiers to parameters as it goes, so it must be called when the values
    // before its place in the statement are already there. 2,500 identifiers would give groups of
    // 1,000, 1,000 and 500, joined with "and" because a row must be in none of them.
    QStringList parts;
    constexpr int chunk = 1000;
    for (qsizetype from = 0; from < ids.size(); from += chunk) {
        const qsizetype n = std::min<qsizetype>(chunk, ids.size() - from);
        QStringList marks(n, u"?"_s);
        parts.append(u"%1 not in (%2)"_s.arg(column, marks.join(u", "_s)));
        for (qsizetype i = from; i < from + n; ++i)
            parameters.append(ids[i]);
    }
    // The text starts with " and ", so it has to follow a condition. An empty list gives no text,
    // since "not in ()" is not valid SQL.
    return parts.isEmpty() ? QString() : u" and "_s + parts.join(u" and "_s);
}

MechanismMatch matchOf(const QVariantList& row)
{
    // The row must begin with ID, CLASS and NAME in that order; further columns are ignored.
    return {qint32(row.value(0).toLongLong()), row.value(1).toString().trimmed(),
            row.value(2).toString().trimmed()};
}

} // namespace

qint32 ReplacementPlan::incoming(const CompositionUse& use) const
{
    // The quantity typed for one composition wins over the one for all, and that over the present
    // one. With 4 in the composition, 2 for all and 7 of its own, 7 comes in; without the 7 it is
    // 2, without both it stays 4.
    if (use.ownQuantity)
        return *use.ownQuantity;
    return quantityForAll.value_or(use.quantity);
}

qint64 ReplacementPlan::resulting(const CompositionUse& use) const
{
    // Widened before the addition: 2147483647 + 1 in 32 bits would overflow, and check() could not
    // see that the sum is too large.
    return qint64(incoming(use)) + use.replacementQuantity.value_or(0);
}

QString ReplacementPlan::outcome(const CompositionUse& use) const
{
    // The order of the tests matters: an unchecked composition stays as it is whatever the
    // options, and a removal needs no replacement, so both are settled before the replacement is
    // asked for.
    if (!use.checked)
        return u"без изменений"_s;
    if (remove)
        return u"будет удалён из состава"_s;
    if (!replacement)
        return u"выберите замену"_s;
    // Where the composition holds 2 of the replacement and 3 come in, this reads "2 + 3 = 5".
    if (use.replacementQuantity)
        return u"количество сложится: %1 + %2 = %3"_s.arg(*use.replacementQuantity)
            .arg(incoming(use))
            .arg(resulting(use));
    if (incoming(use) == use.quantity)
        return u"будет заменён, количество то же: %1"_s.arg(use.quantity);
    return u"будет заменён, количество %1 вместо %2"_s.arg(incoming(use)).arg(use.quantity);
}

int ReplacementPlan::checkedCount() const
{
    return int(std::count_if(uses.begin(), uses.end(), [](const CompositionUse& u) { return u.checked; }));
}

void ReplacementPlan::check() const
{
    // Comes before the loop, which dereferences the replacement for each checked composition
    // unless the plan is a removal.
    if (!remove) {
        if (!replacement)
            throw Error(u"Не выбран механизм, которым заменить %1"_s.arg(mechanismTitle(part.id, part.name)));
        if (replacement->id == part.id)
            throw Error(u"Механизм нельзя заменить им самим: выберите другой"_s);
    }
    if (checkedCount() == 0)
        throw Error(u"Не отмечен ни один состав"_s);
    for (const CompositionUse& use : uses) {
        if (!use.checked || remove)
            continue;
        // Catches only a mechanism put directly into itself; a cycle through further levels is
        // left for the database to refuse.
        if (replacement->id == use.whole.id)
            throw Error(u"Механизм %1 не может входить в собственный состав"_s.arg(
                mechanismTitle(use.whole.id, use.whole.name)));
        // The incoming quantity is tested by itself for the lower bound, since a sum could hide
        // it: 5 held and 0 coming in make 5. The upper bound is for the sum: 5 held and 2147483647
        // coming in make 2147483652, which is refused.
        if (incoming(use) < 1 || resulting(use) > largestQuantity)
            throw Error(u"В составе механизма %1 количество %2 вне допустимых пределов: от 1 до %3"_s
                            .arg(mechanismTitle(use.whole.id, use.whole.name))
                            .arg(resulting(use))
                            .arg(largestQuantity));
    }
}

QList<CompositionUse> readUses(const CatalogueEditor& editor, qint32 part, std::optional<qint32> replacement)
{
    // The left join keeps a composition that lacks the replacement, with a null in the last
    // column. Without a replacement a null is bound, which equals no CONSTITUENT_ID, so the column
    // is null in each row. The join's parameter stands before the part's in the text and so in the
    // list.
    const QList<QVariantList> rows =
        editor.select("select m.ID, m.CLASS, m.NAME, c.QUANTITY, r.QUANTITY from TCOMPOSITION c"
                      " join TMECHANISM m on m.ID = c.MECHANISM_ID"
                      " left join TCOMPOSITION r on r.MECHANISM_ID = c.MECHANISM_ID and r.CONSTITUENT_ID = ?"
                      " where c.CONSTITUENT_ID = ? order by c.MECHANISM_ID",
                      {replacement ? QVariant(*replacement) : QVariant(), part});
    QList<CompositionUse> uses;
    uses.reserve(rows.size());
    for (const QVariantList& row : rows) {
        CompositionUse use;
        use.whole = matchOf(row);
        use.quantity = qint32(row.value(3).toLongLong());
        // Null stays an empty optional, because having a value is what later decides between
        // adding quantities and turning the row over.
        if (!row.value(4).isNull())
            use.replacementQuantity = qint32(row.value(4).toLongLong());
        uses.append(use);
    }
    return uses;
}

void setReplacement(const CatalogueEditor& editor, ReplacementPlan& plan, const MechanismMatch& replacement)
{
    // Only the replacement's quantities are taken from this reading; the ticks and own quantities
    // already set in the plan stay.
    const QList<CompositionUse> fresh = readUses(editor, plan.part.id, replacement.id);
    QHash<qint32, std::optional<qint32>> held;
    for (const CompositionUse& use : fresh)
        held.insert(use.whole.id, use.replacementQuantity);
    // A composition missing from the new reading gets an empty optional, the default of value().
    for (CompositionUse& use : plan.uses)
        use.replacementQuantity = held.value(use.whole.id);
    // Set after the reading, so that an error while reading leaves the plan with its former
    // replacement and the quantities that belong to it.
    plan.replacement = replacement;
}

namespace {

// The change of one composition, by itself: what tells which one the database refuses.
void changeOne(CatalogueEditor& editor, const ReplacementPlan& plan, const CompositionUse& use)
{
    const qint32 whole = use.whole.id;
    const qint32 part = plan.part.id;
    try {
        if (plan.remove) {
            editor.change("delete from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
                          {whole, part});
        } else if (use.replacementQuantity) {
            // The replacement's row takes the incoming quantity on top of its own, then the part's
            // row goes. Turning the part's row over instead would leave two rows of the
            // replacement in one composition.
            editor.change("update TCOMPOSITION set QUANTITY = QUANTITY + ?"
                          " where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
                          {plan.incoming(use), whole, plan.replacement->id});
            editor.change("delete from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
                          {whole, part});
        } else {
            // The replacement is not in this composition, so the part's own row becomes its row,
            // with the incoming quantity.
            editor.change("update TCOMPOSITION set CONSTITUENT_ID = ?, QUANTITY = ?"
                          " where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
                          {plan.replacement->id, plan.incoming(use), whole, part});
        }
    } catch (const Error& e) {
        // The three texts are put in by one call of arg, so a "%1" inside a mechanism's name or
        // the database's message is not taken for a place to fill.
        const QString message = u"Состав механизма %1 не изменён: %2\n\nНичего из %3 не сохранено"_s.arg(
            mechanismTitle(use.whole.id, use.whole.name), e.message(),
            plan.remove ? u"удаления"_s : u"замены"_s);
        // A database's error keeps its codes, by which a conflict with another desktop is explained.
        if (const auto* database = dynamic_cast<const DatabaseError*>(&e))
            throw DatabaseError(message, database->codes());
        throw Error(message);
    }
}

// The whole change in a few statements over the part's rows, each composition
// that is left out or has its own quantity listed.
void changeAll(CatalogueEditor& editor, const ReplacementPlan& plan, const QList<qint32>& skipped,
               const QList<const CompositionUse*>& own)
{
    const qint32 part = plan.part.id;
    if (plan.remove) {
        QVariantList parameters{part};
        const QString skip = notInList(u"MECHANISM_ID"_s, skipped, parameters);
        // The text is ASCII, with the values bound and not written into it, so toLatin1 loses
        // nothing.
        editor.change((u"delete from TCOMPOSITION where CONSTITUENT_ID = ?"_s + skip).toLatin1(), parameters);
        return;
    }
    const qint32 replacement = plan.replacement->id;
    // The quantity the replacement comes in with, for the part's row c.
    auto incoming = [&](QVariantList& parameters) {
        // A null for the quantity for all falls through to the part's present quantity, so one
        // text serves both options.
        QString expression = u"coalesce(cast(? as integer), c.QUANTITY)"_s;
        if (!own.isEmpty()) {
            QString cases = u"case c.MECHANISM_ID"_s;
            // With 5 typed for composition 12 alone, the expression is "case c.MECHANISM_ID when
            // 12 then 5 else coalesce(...) end", the numbers being bound.
            for (const CompositionUse* use : own) {
                cases += u" when ? then cast(? as integer)"_s;
                parameters << use->whole.id << *use->ownQuantity;
            }
            expression = cases + u" else "_s + expression + u" end"_s;
        }
        // Appended after the pairs of the cases, because the coalesce stands in the else branch,
        // behind them in the text.
        parameters.append(plan.quantityForAll ? QVariant(*plan.quantityForAll) : QVariant());
        return expression;
    };
    const bool anyHeld = std::any_of(plan.uses.begin(), plan.uses.end(), [](const CompositionUse& u) {
        return u.checked && u.replacementQuantity.has_value();
    });
    if (anyHeld) {
        // Where the composition holds the replacement already, the quantities add and the part's row goes.
        QVariantList parameters;
        const QString expression = incoming(parameters);
        // Follows the expression's own parameters: the part in the inner select, the replacement,
        // then the part in exists. That exists keeps the update off compositions that hold the
        // replacement but not the part, where the inner select would give null.
        parameters << part << replacement << part;
        const QString skip = notInList(u"c.MECHANISM_ID"_s, skipped, parameters);
        editor.change((u"update TCOMPOSITION r set r.QUANTITY = r.QUANTITY + (select "_s + expression +
                       u" from TCOMPOSITION c where c.MECHANISM_ID = r.MECHANISM_ID and c.CONSTITUENT_ID = ?)"
                       u" where r.CONSTITUENT_ID = ? and exists (select 1 from TCOMPOSITION c"
                       u" where c.MECHANISM_ID = r.MECHANISM_ID and c.CONSTITUENT_ID = ?"_s +
                       skip + u")"_s)
                          .toLatin1(),
                      parameters);
        // The delete must follow the update, which reads the quantity from the part's row. Here
        // the skipped identifiers stand between the part and the replacement in the text, hence
        // the order of the appends.
        parameters = {part};
        const QString skipHere = notInList(u"c.MECHANISM_ID"_s, skipped, parameters);
        parameters.append(replacement);
        editor.change((u"delete from TCOMPOSITION c where c.CONSTITUENT_ID = ?"_s + skipHere +
                       u" and exists (select 1 from TCOMPOSITION r"
                       u" where r.MECHANISM_ID = c.MECHANISM_ID and r.CONSTITUENT_ID = ?)"_s)
                          .toLatin1(),
                      parameters);
    }
    // What is left of the part's rows, apart from the skipped ones, is in compositions without the
    // replacement, so each row can be turned over. The parameters are the replacement, those of
    // the expression, the part and the skipped.
    QVariantList parameters{replacement};
    const QString expression = incoming(parameters);
    parameters.append(part);
    const QString skip = notInList(u"c.MECHANISM_ID"_s, skipped, parameters);
    editor.change((u"update TCOMPOSITION c set c.CONSTITUENT_ID = ?, c.QUANTITY = "_s + expression +
                   u" where c.CONSTITUENT_ID = ?"_s + skip)
                      .toLatin1(),
                  parameters);
}

// Throws Error unless the compositions that hold the part are, on the
// snapshot read now, those the plan was made from: the same wholes with the
// same quantities of the part and of the replacement. The message names the
// first composition that is not, as a refusal of the database does.
void requireUsesAsPlanned(const CatalogueEditor& editor, const ReplacementPlan& plan)
{
    const QList<CompositionUse> now = readUses(
        editor, plan.part.id, plan.replacement ? std::optional<qint32>(plan.replacement->id) : std::nullopt);
    QMap<qint32, const CompositionUse*> planned;
    QMap<qint32, const CompositionUse*> found;
    for (const CompositionUse& use : plan.uses)
        planned.insert(use.whole.id, &use);
    for (const CompositionUse& use : now)
        found.insert(use.whole.id, &use);
    // An identifier in both maps comes twice, which only repeats the comparison. Sorting makes the
    // composition named in the message the one with the lowest ID.
    QList<qint32> wholes = planned.keys() + found.keys();
    std::sort(wholes.begin(), wholes.end());
    for (const qint32 id : wholes) {
        const CompositionUse* a = planned.value(id);
        const CompositionUse* b = found.value(id);
        // A null on either side means that the composition has gained or lost the part since the
        // plan was made. Two empty replacement quantities count as equal.
        if (a && b && a->quantity == b->quantity && a->replacementQuantity == b->replacementQuantity)
            continue;
        const MechanismMatch& whole = (a ? a : b)->whole;
        throw Error(u"Состав механизма %1 не изменён: его с тех пор изменил другой пользователь каталога. "
                    u"Откройте команду снова, чтобы увидеть составы, какими они стали\n\nНичего из %2 не "
                    u"сохранено"_s.arg(mechanismTitle(whole.id, whole.name),
                                       plan.remove ? u"удаления"_s : u"замены"_s));
    }
}

} // namespace

void applyReplacement(CatalogueEditor& editor, const ReplacementPlan& plan)
{
    // Rights and plan are tested before anything is written; changeAll and changeOne rely on
    // check() having found a replacement unless the plan removes.
    editor.requireAllowed();
    plan.check();
    QList<qint32> skipped;
    QList<const CompositionUse*> own;
    for (const CompositionUse& use : plan.uses) {
        // An own quantity counts only in a checked composition, and not in a removal, where no
        // quantity is written.
        if (!use.checked)
            skipped.append(use.whole.id);
        else if (use.ownQuantity && !plan.remove)
            own.append(&use);
    }
    TMainDM& dm = editor.dataModule();
    auto control = [&dm](const char* sql) { executeStatement(*dm.TarvelaDB, dm.TarvelaTr->handle(), sql); };
    // The work may run a second time, so it only reads the plan and the two lists and leaves them
    // as they are.
    editor.changeStructure(
        [&] {
            // The history shows it, and undo takes it back, as one change.
            const ChangeGroup group(*dm.TarvelaTr,
                                    plan.remove ? u"Удаление из составов"_s : u"Замена в составах"_s);
            editor.changeTogether([&] {
                // 300 left out and 250 with their own quantity make 550, above the limit, so that
                // change goes straight to the loop below.
                if (skipped.size() + own.size() <= listedLimit) {
                    control("savepoint TARVELA_REPLACE");
                    try {
                        changeAll(editor, plan, skipped, own);
                        // "only" releases this savepoint and not those set after it. The return
                        // leaves just the inner function, past the loop.
                        control("release savepoint TARVELA_REPLACE only");
                        return;
                    } catch (const Error&) {
                        // Which composition the database refused is found by going again one by one.
                        control("rollback to savepoint TARVELA_REPLACE");
                        // Rolling back to a savepoint keeps the savepoint itself, so it still has
                        // to be released.
                        control("release savepoint TARVELA_REPLACE only");
                    }
                }
                // If each composition goes through this time, the change stands as made here; an
                // error of changeOne is not caught and ends the whole.
                for (const CompositionUse& use : plan.uses)
                    if (use.checked)
                        changeOne(editor, plan, use);
            });
        },
        // A second try runs on a fresh snapshot, where the preview may no longer hold.
        [&] { requireUsesAsPlanned(editor, plan); });
}

QString copyName(const QString& name)
{
    const QString suffix = u" (копия)"_s;
    const QString base = name.trimmed();
    // The suffix has 8 characters, so with a limit of 80 a name of up to 72 stays whole.
    if (base.size() + suffix.size() <= nameLimit)
        return base + suffix;
    // A longer name is cut to 72 characters and trimmed again, so that a cut just after a space
    // does not leave two spaces before the suffix.
    return base.left(nameLimit - suffix.size()).trimmed() + suffix;
}

void copyMechanism(CatalogueEditor& editor, const MechanismMatch& source, qint32 id, const QString& name)
{
    editor.requireAllowed();
    // The limits below apply to the trimmed name, which is the one stored; a name of spaces counts
    // as empty.
    const QString stored = name.trimmed();
    if (stored.isEmpty())
        throw Error(u"Введите название копии"_s);
    if (stored.size() > nameLimit)
        throw Error(u"Название длиннее %1 знаков: сократите его"_s.arg(nameLimit));
    editor.changeStructure([&] {
        const ChangeGroup group(*editor.dataModule().TarvelaTr, u"Копия механизма"_s);
        editor.changeTogether([&] {
            try {
                editor.change("insert into TMECHANISM (ID, CLASS, NAME) values (?, ?, ?)",
                              {id, source.className, stored});
            } catch (const DatabaseError& e) {
                // Only a message that mechanismRefusal knows is put in other words; the rest go on
                // unchanged, with their type and codes.
                if (const std::optional<QString> refusal = mechanismRefusal(e.message()))
                    throw Error(*refusal);
                throw;
            }
            // Copies the rows in the database, as they are at this moment, after the mechanism
            // they belong to exists. A source without a composition adds no rows and is no error.
            editor.change("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY)"
                          " select ?, CONSTITUENT_ID, QUANTITY from TCOMPOSITION where MECHANISM_ID = ?",
                          {id, source.id});
        });
    });
}

} // namespace tarvela
