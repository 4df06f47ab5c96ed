/*
 * Turns a typed text into a lookup of mechanisms by ID or by a fragment of the name.
 * findMechanisms trims and cuts the text, asks searchedIdentifier whether it is also a number,
 * then runs two queries over one shared condition: a count first, then the rows up to the limit.
 * Both run in the connection's default transaction.
 */
#include "search/MechanismSearch.h"

#include "core/Codec.h"
#include "data/Connection.h"
#include "data/Statement.h"

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Names are stored as bytes (character set NONE), on which the server knows
// no letter case; read as Windows-1251 they compare with CONTAINING without
// regard to case, Cyrillic letters included.
constexpr char matchCondition[] =
    " from TMECHANISM where ID = ? or cast(NAME as varchar(80) character set WIN1251)"
    " containing cast(? as varchar(80) character set WIN1251)";

} // namespace

std::optional<qint32> searchedIdentifier(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // toInt alone would not do as the test of form; here only ASCII digits after at most one
    // leading sign get through.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && (c == u'-' || c == u'+')))
            return std::nullopt;
    }
    // Fails for a lone sign and beyond 32 bits: 2147483648 is searched as a name only.
    const qint32 id = trimmed.toInt(&ok);
    return ok ? std::optional<qint32>(id) : std::nullopt;
}

MechanismSearchResult findMechanisms(Connection& connection, const QString& text, int limit)
{
    MechanismSearchResult result;
    const QString fragment = text.trimmed().left(searchTextLimit);
    // A character outside Windows-1251 cannot be part of any stored name.
    if (cp1251::decode(cp1251::encode(fragment)) != fragment)
        return result;
    const std::optional<qint32> id = searchedIdentifier(fragment);
    // A null ID makes the SQL comparison never true, so the name alone decides.
    const QVariant idValue = id ? QVariant(*id) : QVariant();

    Transaction& transaction = connection.defaultTransaction();
    transaction.ensureStarted();
    const QList<QVariantList> count = selectRows(connection, transaction.handle(),
                                                 "select count(*)"_ba + matchCondition, {idValue, fragment});
    result.total = count.isEmpty() ? 0 : count.first().value(0).toInt();
    if (result.total == 0 || limit <= 0)
        return result;
    // Values are bound in the order of the question marks: limit, condition, then the ID again for
    // sorting.
    const QList<QVariantList> rows =
        selectRows(connection, transaction.handle(),
                   "select first (?) ID, CLASS, NAME"_ba + matchCondition + " order by iif(ID = ?, 0, 1), ID",
                   {limit, idValue, fragment, idValue});
    for (const QVariantList& row : rows)
        result.matches.append({qint32(row.value(0).toLongLong()), row.value(1).toString().trimmed(),
                               row.value(2).toString().trimmed()});
    return result;
}

} // namespace tarvela
