#pragma once

#include "search/MechanismSearch.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

namespace tarvela {

class TMainDM;

// How many composition rows hold a mechanism as a constituent, and the first
// few wholes that hold it (by ID).
struct MechanismUses
{
    int count = 0;
    QList<MechanismMatch> wholes;
};

// A new mechanism of a batch: its identifier, class word and name.
struct BatchMechanism
{
    qint32 id = 0;
    QString mechanismClass;
    QString name;
};

// One composition row of a batch: the whole, the constituent and the quantity
// (for a removed row, the quantity is not used).
struct CompositionRow
{
    qint32 mechanism = 0;
    qint32 constituent = 0;
    qint32 quantity = 0;
};

// Many changes that are stored together or not at all: new mechanisms first,
// then composition rows removed, quantities changed and rows added.
struct CatalogueBatch
{
    QList<BatchMechanism> mechanisms;
    QList<CompositionRow> removed;
    QList<CompositionRow> changed;
    QList<CompositionRow> added;

    qint64 size() const { return mechanisms.size() + removed.size() + changed.size() + added.size(); }
};

// The kinds of change that the administrator's commands make, each a right
// that the database user needs on its table.
enum class CatalogueRight
{
    AddRow,       // INSERT on TCOMPOSITION
    ChangeRow,    // UPDATE on TCOMPOSITION (a quantity, a constituent replaced)
    RemoveRow,    // DELETE on TCOMPOSITION
    AddMechanism, // INSERT on TMECHANISM
};

// The administrator's changes of the catalogue, without a window: composition
// rows added, changed and removed, the next free identifier, and the uses of
// a mechanism. Every change is one statement with bound parameters in the
// program's one transaction, made durable at once; the database's own rules
// (no cycle, a quantity from 1) hold for it as for any other client, and their
// refusal comes back as an Error in the user's words. Every change is refused
// unless the account logged in may change the catalogue
// (TMainDM::catalogueEditable), and while the catalogue at a moment is shown
// (TMainDM::structureMoment).
class CatalogueEditor
{
public:
    explicit CatalogueEditor(TMainDM& dm) : m_dm(dm) {}

    TMainDM& dataModule() const { return m_dm; }

    bool allowed() const;
    // Throws Error unless allowed().
    void requireAllowed() const;
    // Before a command opens its dialog: throws Error unless allowed() and the
    // database user has each of the rights (the server prepares the command's
    // statements), naming the first right it lacks and its table.
    void requireRights(std::initializer_list<CatalogueRight> rights) const;

    // The quantity of constituent in the composition of mechanism; none when it is not there.
    std::optional<qint32> quantity(qint32 mechanism, qint32 constituent) const;

    void addConstituent(qint32 mechanism, qint32 constituent, qint32 quantity);
    // Adds to the quantity of a constituent that is there already.
    void addToQuantity(qint32 mechanism, qint32 constituent, qint32 extra);
    void changeQuantity(qint32 mechanism, qint32 constituent, qint32 quantity);
    void removeConstituent(qint32 mechanism, qint32 constituent);
    // One statement of a change that the commands above do not cover (undo
    // restores rows with it), refused and worded as they are; inside
    // Transaction::makeDurable it is part of that change.
    void changeRow(const QByteArray& sql, const QVariantList& parameters) { change(sql, parameters); }

    // Stores a batch in one durable change: all of it, or, when the database
    // refuses any statement (a rule, another connection's change) or progress
    // throws, nothing. progress is told of the statements done every so often.
    void applyBatch(const CatalogueBatch& batch,
                    const std::function<void(qint64 done, qint64 total)>& progress);

    // The identifier to propose for a new mechanism: one above the largest,
    // 1 in an empty catalogue; below the largest when that is the largest
    // 32-bit value.
    qint32 nextFreeId() const;

    // The composition rows that hold id as a constituent; the wholes, at most named of them.
    MechanismUses usesOf(qint32 id, int named = 3) const;

    // The one way a change reaches the database: one statement, made durable
    // at once, or as part of the changeTogether() it runs in.
    void change(const QByteArray& sql, const QVariantList& parameters);
    // A change of what contains what: tried a second time on a fresh snapshot
    // when another connection's structural change stands in its way.
    void changeStructure(const QByteArray& sql, const QVariantList& parameters);
    // The same for a change of any number of statements: attempt runs, and
    // when another connection's structural change stands in its way (the
    // cycle guard's update conflict), the catalogue is refreshed as F5 does
    // and attempt runs once more on the fresh snapshot; only a second refusal
    // is thrown. attempt does its own checks of the rows it changes, so that
    // they hold on the snapshot it runs on; onFreshSnapshot, when given, runs
    // on the fresh snapshot before the second attempt (a command planned on
    // the old one checks there that its plan still holds, and throws if not).
    // Inside another durable change, which a refresh would commit half done,
    // attempt runs once.
    void changeStructure(const std::function<void()>& attempt,
                         const std::function<void()>& onFreshSnapshot = {});
    // Runs several changes as one: every one of them is stored, or none; the
    // first error stops it and is thrown.
    void changeTogether(const std::function<void()>& changes);

    QList<QVariantList> select(const QByteArray& sql, const QVariantList& parameters) const;
    static void requireQuantity(qint64 quantity);

private:
    TMainDM& m_dm;
};

// The server's refusal of a composition change by a rule of the catalogue (no
// cycle, a quantity from 1, a constituent once in a composition, mechanisms
// that exist, numbers within 32 bits), in the user's words; none for any other
// error.
std::optional<QString> refusalMessage(const QString& serverMessage);

// The question Ctrl+Delete asks about a mechanism: when compositions hold it,
// how many and which (up to the names given), so that deleting it, which
// takes it out of them all, is not a surprise.
QString deleteMechanismQuestion(const MechanismMatch& mechanism, const MechanismUses& uses);

} // namespace tarvela
