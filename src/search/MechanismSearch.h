#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tarvela {

class Connection;

// One mechanism of the catalogue as a search lists it: class and name trimmed.
struct MechanismMatch
{
    qint32 id = 0;
    QString className;
    QString name;
    friend bool operator==(const MechanismMatch&, const MechanismMatch&) = default;
};

struct MechanismSearchResult
{
    QList<MechanismMatch> matches; // at most the limit, ordered by ID (an exact ID first)
    int total = 0;                 // every mechanism that matches
};

// The identifier a search text stands for, when it is one: an optional sign and
// decimal digits within the 32-bit range, blanks around allowed.
std::optional<qint32> searchedIdentifier(const QString& text);

// Looks mechanisms up on the server, in the connection's transaction: those
// whose name contains the text without regard to letter case (Cyrillic
// included), and the one whose ID the text is. An empty text matches every
// mechanism. The text travels as a bound parameter; a text with characters
// that no name can hold matches nothing. Throws DatabaseError.
MechanismSearchResult findMechanisms(Connection& connection, const QString& text, int limit);

// The longest text a name can contain: the size of the name field.
constexpr int searchTextLimit = 80;

} // namespace tarvela
