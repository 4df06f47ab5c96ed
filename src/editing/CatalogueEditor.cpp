/*
 * Reads and changes compositions and mechanisms in the database for the editing commands, and
 * words the refusals for the user. A single change passes the check of account and moment, then a
 * check of its quantity where it has one, and runs through change() inside the transaction's
 * makeDurable; inserting a composition row goes through changeStructure as well, which can repeat
 * it on fresh data. Reads use the same transaction as the changes. The functions at the end turn
 * server messages and counts of uses into text.
 */
#include "editing/CatalogueEditor.h"

#include "browser/StructureTree.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "data/DataUnit.h"
#include "data/Statement.h"
#include "data/Table.h"
#include "editing/QuantityDialog.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Held in 64 bits so that a sum of two quantities can be compared with it before it is cut to 32
// bits.
constexpr qint64 largestQuantity = std::numeric_limits<qint32>::max();

// Genitive after a number: "1 механизма", "2 механизмов", "11 механизмов", "21 механизма".
QString mechanismsGenitive(int n)
{
    // The test of the last two digits keeps 11 and 111 out, though both end in 1: 111 % 100 is 11,
    // so it takes the plural form, while 101 takes the singular.
    return n % 10 == 1 && n % 100 != 11 ? u"механизма"_s : u"механизмов"_s;
}

} // namespace

bool CatalogueEditor::allowed() const
{
    return m_dm.catalogueEditable() && !m_dm.structureMoment();
}

void CatalogueEditor::requireAllowed() const
{
    // The account is tested first, so a user who may not edit at all is told that and not the
    // reason of the moment.
    if (!m_dm.catalogueEditable())
        throw Error(u"Изменять каталог может только администратор"_s);
    if (const std::optional<QDateTime>& moment = m_dm.structureMoment())
        throw Error(pastStateRefusal(*moment));
}

void CatalogueEditor::requireRights(std::initializer_list<CatalogueRight> rights) const
{
    requireAllowed();
    // The statements the commands run, so that the right asked for is the one they need.
    static const struct
    {
        CatalogueRight right;
        RowChange change;
        const char16_t* table;
        // Prepared and never run, so the placeholders need no values. The one for ChangeRow names
        // CONSTITUENT_ID besides QUANTITY, so it asks about the right to update both columns.
        const char* sql;
    } statements[] = {
        {CatalogueRight::AddRow, RowChange::Insert, u"TCOMPOSITION",
         "insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (?, ?, ?)"},
        {CatalogueRight::ChangeRow, RowChange::Update, u"TCOMPOSITION",
         "update TCOMPOSITION set CONSTITUENT_ID = ?, QUANTITY = ? where MECHANISM_ID = ? and CONSTITUENT_ID "
         "= ?"},
        {CatalogueRight::RemoveRow, RowChange::Delete, u"TCOMPOSITION",
         "delete from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?"},
        {CatalogueRight::AddMechanism, RowChange::Insert, u"TMECHANISM",
         "insert into TMECHANISM (ID, CLASS, NAME) values (?, ?, ?)"},
    };
    // The rights are tested in the order given, and the first one missing is thrown.
    for (const CatalogueRight right : rights)
        for (const auto& s : statements)
            if (s.right == right)
                if (const std::optional<QString> missing =
                        missingRight(*m_dm.TarvelaDB, s.sql, s.change, QString::fromUtf16(s.table)))
                    throw Error(*missing);
}

void CatalogueEditor::requireQuantity(qint64 quantity)
{
    // The parameter is wider than the column on purpose: 2147483647 passes and 2147483648 is
    // refused, instead of wrapping to a negative number on the way in.
    if (quantity < 1 || quantity > largestQuantity)
        throw Error(quantityRule());
}

QList<QVariantList> CatalogueEditor::select(const QByteArray& sql, const QVariantList& parameters) const
{
    Transaction& transaction = *m_dm.TarvelaTr;
    // The transaction's handle is taken right after this, so it must have been started.
    transaction.ensureStarted();
    return selectRows(*m_dm.TarvelaDB, transaction.handle(), sql, parameters);
}

void CatalogueEditor::change(const QByteArray& sql, const QVariantList& parameters)
{
    requireAllowed();
    Transaction& transaction = *m_dm.TarvelaTr;
    // The refusal is reworded inside the function given to makeDurable and leaves as an Error, not
    // as a DatabaseError. changeStructure catches just the latter, so a reworded refusal is never
    // retried; a new text in refusalMessage must therefore not match the concurrent change error.
    transaction.makeDurable([&] {
        try {
            executeStatement(*m_dm.TarvelaDB, transaction.handle(), sql, parameters);
        } catch (const DatabaseError& e) {
            // A rule of the catalogue is told in its own words; anything else as the data layer tells it.
            if (const std::optional<QString> refusal = refusalMessage(e.message()))
                throw Error(*refusal);
            throw;
        }
    });
}

void CatalogueEditor::changeStructure(const QByteArray& sql, const QVariantList& parameters)
{
    changeStructure([&] { change(sql, parameters); });
}

// Runs attempt once, or twice after a concurrent change, so attempt must be fit to be repeated.
// onFreshSnapshot lets the caller work out anew, between the two runs, whatever it had derived
// from the old data. While a larger change is in progress the error goes straight on, as a refresh
// in its middle would concern the steps already made.
void CatalogueEditor::changeStructure(const std::function<void()>& attempt,
                                      const std::function<void()>& onFreshSnapshot)
{
    try {
        attempt();
    } catch (const DatabaseError& e) {
        // The cycle guard lets one structural change through at a time and
        // refuses one whose snapshot misses another's: with the catalogue as
        // it is now (F5's refresh, which loses nothing), the change is tried
        // once more, and only a second refusal is told.
        if (!isConcurrentChangeError(e) || m_dm.TarvelaTr->changing())
            throw;
        m_dm.Refresh();
        if (onFreshSnapshot)
            onFreshSnapshot();
        // This call stands in the handler, outside the try, so a second refusal goes to the caller
        // and does not start another round.
        attempt();
    }
}

void CatalogueEditor::changeTogether(const std::function<void()>& changes)
{
    requireAllowed();
    // Runs the given steps within a single makeDurable. While they run, changeStructure does not
    // retry by itself.
    m_dm.TarvelaTr->makeDurable(changes);
}

std::optional<qint32> CatalogueEditor::quantity(qint32 mechanism, qint32 constituent) const
{
    const QList<QVariantList> rows =
        select("select QUANTITY from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
               {mechanism, constituent});
    if (rows.isEmpty())
        return std::nullopt;
    // An absent row is told apart from a stored number: addConstituentTo relies on this to choose
    // between an insert and an addition.
    return qint32(rows.first().value(0).toLongLong());
}

void CatalogueEditor::addConstituent(qint32 mechanism, qint32 constituent, qint32 quantity)
{
    requireAllowed();
    requireQuantity(quantity);
    // A new row is a new link and may close a cycle, for instance putting 5 into 8 when 8 is
    // already in 5. That is why it takes the path with the retry, while changes of quantity and
    // removals, which add no link, go through change() directly.
    changeStructure("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (?, ?, ?)",
                    {mechanism, constituent, quantity});
}

void CatalogueEditor::addToQuantity(qint32 mechanism, qint32 constituent, qint32 extra)
{
    requireAllowed();
    requireQuantity(extra);
    // The sum is formed in 64 bits: 2147483000 plus 1000 gives 2147484000, which is refused here
    // with the usual quantity rule before any statement runs.
    if (const std::optional<qint32> now = this->quantity(mechanism, constituent))
        requireQuantity(qint64(*now) + extra);
    // The server adds to the value in the row, so the number read above serves the check alone and
    // is not written back.
    change("update TCOMPOSITION set QUANTITY = QUANTITY + ? where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
           {extra, mechanism, constituent});
}

void CatalogueEditor::changeQuantity(qint32 mechanism, qint32 constituent, qint32 quantity)
{
    requireAllowed();
    requireQuantity(quantity);
    change("update TCOMPOSITION set QUANTITY = ? where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
           {quantity, mechanism, constituent});
}

void CatalogueEditor::removeConstituent(qint32 mechanism, qint32 constituent)
{
    change("delete from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
           {mechanism, constituent});
}

void CatalogueEditor::applyBatch(const CatalogueBatch& batch,
                                 const std::function<void(qint64 done, qint64 total)>& progress)
{
    requireAllowed();
    // The quantities are checked before the first statement, so a bad one is found without any row
    // having been touched.
    for (const QList<CompositionRow>* rows : {&batch.changed, &batch.added})
        for (const CompositionRow& row : *rows)
            requireQuantity(row.quantity);
    Connection& connection = *m_dm.TarvelaDB;
    Transaction& transaction = *m_dm.TarvelaTr;
    const qint64 total = batch.size();
    qint64 done = 0;
    // Reports after every thousandth step: for 2500 steps at 1000 and 2000, with no call at the
    // end, so the caller has to show completion itself. Without a progress function the counter
    // does not move, as the && stops before it.
    const auto advance = [&] {
        if (progress && ++done % 1000 == 0)
            progress(done, total);
    };
    // One statement of each kind, prepared once and run for every row.
    const auto runAll = [&](const QByteArray& sql, const QList<CompositionRow>& rows, const auto& values) {
        // The layout is taken from the first row's values, so there has to be one.
        if (rows.isEmpty())
            return;
        Statement statement(connection, transaction.handle(), sql);
        std::vector<char> buffer;
        const QVariantList first = values(rows.first());
        const MessageLayout layout = statement.bindParameters(first, buffer);
        // Starts with the first row again, since binding served to get the layout and the buffer.
        // The buffer is then overwritten for each row, with integers only, so runAll does not suit
        // a statement with a text parameter.
        for (const CompositionRow& row : rows) {
            const QVariantList v = values(row);
            for (int i = 0; i < v.size(); ++i)
                layout.writeInteger(buffer.data(), i, v[i].toLongLong());
            try {
                statement.execute(transaction.handle(), &layout, buffer.data());
            } catch (const DatabaseError& e) {
                // Names the pair that was refused, such as (12 → 40), because the user could not
                // tell it from the rule's text among many rows.
                if (const std::optional<QString> refusal = refusalMessage(e.message()))
                    throw Error(u"%1 (%2 → %3)"_s.arg(*refusal).arg(row.mechanism).arg(row.constituent));
                throw;
            }
            advance();
        }
    };
    transaction.ensureStarted();
    transaction.makeDurable([&] {
        // The order matters. New mechanisms come first because added rows refer to them by foreign
        // key. Removals come before additions, so a pair that is removed and added again does not
        // collide with its old row.
        if (!batch.mechanisms.isEmpty()) {
            Statement insert(connection, transaction.handle(),
                             "insert into TMECHANISM (ID, CLASS, NAME) values (?, ?, ?)");
            for (const BatchMechanism& m : batch.mechanisms) {
                // Refused, not stored with '?', when the name has a letter the catalogue cannot hold.
                cp1251::encodeChecked(m.name);
                std::vector<char> buffer;
                // Bound anew for each mechanism, since its class and name are not integers that
                // could be written into a ready buffer.
                const MessageLayout layout = insert.bindParameters({m.id, m.mechanismClass, m.name}, buffer);
                insert.execute(transaction.handle(), &layout, buffer.data());
                advance();
            }
        }
        runAll("delete from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?", batch.removed,
               [](const CompositionRow& r) {
                   return QVariantList{r.mechanism, r.constituent};
               });
        runAll("update TCOMPOSITION set QUANTITY = ? where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
               batch.changed, [](const CompositionRow& r) {
                   // The values follow the order of the question marks in the statement, so here
                   // the quantity comes first, unlike in the insert below.
                   return QVariantList{r.quantity, r.mechanism, r.constituent};
               });
        runAll("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (?, ?, ?)",
               batch.added, [](const CompositionRow& r) {
                   return QVariantList{r.mechanism, r.constituent, r.quantity};
               });
    });
}

qint32 CatalogueEditor::nextFreeId() const
{
    requireAllowed();
    // Each from its own index: asked together, they would read the whole table.
    const QList<QVariantList> range = select(
        "select (select min(ID) from TMECHANISM), (select max(ID) from TMECHANISM) from RDB$DATABASE", {});
    // RDB$DATABASE has exactly one row, so there is a row here even when TMECHANISM is empty; both
    // values are null then, and numbering starts at 1.
    const QVariantList& row = range.first();
    if (row.value(1).isNull())
        return 1;
    // The usual case is one above the largest: with 3 and 120 in use the answer is 121, and the
    // gap between them is left alone. The number is only read, not reserved.
    const qint64 largest = row.value(1).toLongLong();
    if (largest < std::numeric_limits<qint32>::max())
        return qint32(largest + 1);
    // The identifiers reach the top: the first free one above a used one.
    const QList<QVariantList> gap =
        select("select first 1 m.ID + 1 from TMECHANISM m where m.ID < 2147483647"
               " and not exists (select 1 from TMECHANISM n where n.ID = m.ID + 1) order by m.ID",
               {});
    // With 5, 6 and 2147483647 in use the query gives 7: 6 is the lowest identifier whose
    // successor is free. Its upper limit keeps ID + 1 within 32 bits.
    if (!gap.isEmpty())
        return qint32(gap.first().value(0).toLongLong());
    // Reached when there is no gap from the smallest identifier up to the top, so free numbers are
    // left only below it: with 1 as the smallest the answer is 0.
    const qint64 smallest = row.value(0).toLongLong();
    if (smallest > std::numeric_limits<qint32>::min())
        return qint32(smallest - 1);
    throw Error(u"В каталоге не осталось свободных ID"_s);
}

MechanismUses CatalogueEditor::usesOf(qint32 id, int named) const
{
    MechanismUses uses;
    const QList<QVariantList> count =
        select("select count(*) from TCOMPOSITION where CONSTITUENT_ID = ?", {id});
    uses.count = count.isEmpty() ? 0 : count.first().value(0).toInt();
    // With no uses, or when no names are wanted, the second query is spared. Otherwise count
    // covers all uses while wholes holds at most named of them, those with the lowest identifiers.
    if (uses.count == 0 || named <= 0)
        return uses;
    const QList<QVariantList> rows = select("select first (?) m.ID, m.CLASS, m.NAME from TCOMPOSITION c join "
                                            "TMECHANISM m on m.ID = c.MECHANISM_ID"
                                            " where c.CONSTITUENT_ID = ? order by m.ID",
                                            {named, id});
    for (const QVariantList& r : rows)
        uses.wholes.append({qint32(r.value(0).toLongLong()), r.value(1).toString().trimmed(),
                            r.value(2).toString().trimmed()});
    return uses;
}

std::optional<QString> refusalMessage(const QString& serverMessage)
{
    // The cycle guard names both mechanisms itself.
    if (const std::optional<CatalogueException> own = catalogueException(serverMessage);
        own && own->name == u"E_COMPOSITION_CYCLE")
        return own->text;
    static const struct
    {
        const char16_t* rule;
        const char16_t* text;
    } rules[] = {
        {u"PK_TCOMPOSITION", u"Этот механизм уже входит в этот состав"},
        {u"CK_TCOMPOSITION_QUANTITY", u"Количество должно быть целым числом от 1"},
        {u"FK_TCOMPOSITION_", u"Механизма нет в каталоге: возможно, его уже удалили"},
        {u"numeric overflow", u"Число вышло за допустимые пределы: не больше 2147483647"},
    };
    // Looks for the constraint's name inside the server's text, case-sensitively, and the first
    // match wins. The entry FK_TCOMPOSITION_ is a beginning of a name and covers each constraint
    // that starts so. Renaming a constraint in the database means changing it here as well.
    for (const auto& r : rules)
        if (serverMessage.contains(QStringView(r.rule)))
            return QString::fromUtf16(r.text);
    return std::nullopt;
}

QString deleteMechanismQuestion(const MechanismMatch& mechanism, const MechanismUses& uses)
{
    const QString question = u"Удалить выбранный механизм из каталога?"_s;
    if (uses.count == 0)
        return question;
    QStringList names;
    for (const MechanismMatch& whole : uses.wholes)
        names.append(mechanismTitle(whole.id, whole.name));
    QString list = names.join(u", "_s);
    // With 12 uses and 5 names the list ends in "и ещё 7".
    if (uses.count > names.size())
        list += u" и ещё %1"_s.arg(uses.count - names.size());
    return u"Механизм %1 входит в состав %2 %3: %4. Удаление уберёт его из их состава.\n\n%5"_s
        .arg(mechanismTitle(mechanism.id, mechanism.name))
        .arg(uses.count)
        .arg(mechanismsGenitive(uses.count), list, question);
}

} // namespace tarvela
