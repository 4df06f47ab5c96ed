#pragma once

#include "search/MechanismSearch.h"

#include <QList>
#include <QString>

#include <optional>

namespace tarvela {

class CatalogueEditor;

// One composition that holds the mechanism being replaced, as the preview
// lists it.
struct CompositionUse
{
    MechanismMatch whole;
    qint32 quantity = 0; // of the replaced mechanism in it
    // Of the replacement in it, when it holds the replacement already.
    std::optional<qint32> replacementQuantity;
    bool checked = true;
    // A quantity typed for this composition alone.
    std::optional<qint32> ownQuantity;
};

// An engineering change of every composition that holds one mechanism: the
// mechanism replaced by another (with the same quantity, one typed for all or
// one typed per composition; added to the replacement's own quantity where the
// composition holds the replacement already), or removed, in the checked
// compositions only.
struct ReplacementPlan
{
    MechanismMatch part;
    std::optional<MechanismMatch> replacement;
    bool remove = false;
    std::optional<qint32> quantityForAll;
    QList<CompositionUse> uses;

    // The quantity the replacement comes in with in a composition.
    qint32 incoming(const CompositionUse& use) const;
    // The replacement's quantity there afterwards; 64 bits, so that a sum
    // beyond the largest quantity shows.
    qint64 resulting(const CompositionUse& use) const;
    // What happens to a composition, in the preview's words.
    QString outcome(const CompositionUse& use) const;
    int checkedCount() const;
    // Throws Error, naming the composition where it is one, unless the plan
    // can be carried out: a replacement other than the mechanism itself (or
    // removal), at least one composition checked, every quantity within range.
    void check() const;
};

// Reads the compositions that hold part directly, ordered by ID, each with the
// quantity of replacement in it when it has one, in the program's
// transaction. All are checked.
QList<CompositionUse> readUses(const CatalogueEditor& editor, qint32 part,
                               std::optional<qint32> replacement = std::nullopt);
// Reads the replacement's quantity in each use anew, for a newly chosen replacement.
void setReplacement(const CatalogueEditor& editor, ReplacementPlan& plan, const MechanismMatch& replacement);

// Carries the plan out as one change: every checked composition changes, or
// none does. A composition the database refuses (a cycle the replacement
// would make, another desktop's change of it) stops it with an Error whose
// message names that composition. Only the administrator may.
void applyReplacement(CatalogueEditor& editor, const ReplacementPlan& plan);

// The longest name of a mechanism: the size of its field.
constexpr int nameLimit = 80;

// The name proposed for a copy: "<name> (копия)", the name cut so that the
// whole fits in the field.
QString copyName(const QString& name);

// Makes a new mechanism with the given ID and name, the class of source and
// the same direct composition with the same quantities, as one change. An ID
// that is taken, a name too long for its field, or one with letters the
// catalogue cannot store is refused. Only the administrator may.
void copyMechanism(CatalogueEditor& editor, const MechanismMatch& source, qint32 id, const QString& name);

} // namespace tarvela
