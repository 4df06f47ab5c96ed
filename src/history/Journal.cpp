#include "history/Journal.h"

#include "data/Statement.h"
#include "editing/CatalogueEditor.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

std::optional<qint32> optionalInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return qint32(v.toLongLong());
}

QString text(const QVariant& v)
{
    return v.toString().trimmed();
}

} // namespace

QByteArray journalSelect()
{
    return "select j.CHANGE_NO, cast(j.CHANGED_AT as varchar(24)), j.GROUP_NO, j.DB_USER, j.ACCOUNT,"
           " coalesce(j.CLIENT_HOST, j.CLIENT_ADDRESS), j.TABLE_NAME, j.KIND, j.MECHANISM_ID, "
           "j.CONSTITUENT_ID,"
           " j.OLD_MECHANISM_ID, j.OLD_CONSTITUENT_ID, j.OLD_QUANTITY, j.NEW_QUANTITY, j.OLD_CLASS, "
           "j.NEW_CLASS,"
           " j.OLD_NAME, j.NEW_NAME from TJOURNAL j";
}

JournalRow journalRow(const QVariantList& v)
{
    JournalRow r;
    r.change = v.value(0).toLongLong();
    r.at = timestampOf(v.value(1));
    if (!v.value(2).isNull())
        r.group = v.value(2).toLongLong();
    r.dbUser = text(v.value(3));
    r.account = text(v.value(4));
    r.host = text(v.value(5));
    r.mechanismRow = text(v.value(6)) == u"TMECHANISM";
    const QString kind = text(v.value(7));
    r.kind = kind.isEmpty() ? 'I' : char(kind.at(0).toLatin1());
    r.mechanism = optionalInt(v.value(8));
    r.constituent = optionalInt(v.value(9));
    r.oldMechanism = optionalInt(v.value(10));
    r.oldConstituent = optionalInt(v.value(11));
    r.oldQuantity = optionalInt(v.value(12));
    r.newQuantity = optionalInt(v.value(13));
    r.oldClass = text(v.value(14));
    r.newClass = text(v.value(15));
    r.oldName = text(v.value(16));
    r.newName = text(v.value(17));
    return r;
}

QList<JournalRow> readJournal(Connection& connection, const QByteArray& where, const QVariantList& parameters)
{
    QList<JournalRow> rows;
    const QList<QVariantList> values = selectCommitted(connection, journalSelect() + ' ' + where, parameters);
    rows.reserve(values.size());
    for (const QVariantList& v : values)
        rows.append(journalRow(v));
    return rows;
}

void MechanismNames::load(Connection& connection, const QList<JournalRow>& rows)
{
    QSet<qint32> wanted;
    for (const JournalRow& r : rows) {
        for (const std::optional<qint32>& id : {r.mechanism, r.constituent, r.oldMechanism, r.oldConstituent})
            if (id && !m_names.contains(*id))
                wanted.insert(*id);
    }
    if (wanted.isEmpty())
        return;
    const QList<qint32> ids(wanted.begin(), wanted.end());
    // Today's names, a few hundred identifiers a statement.
    constexpr qsizetype chunk = 200;
    for (qsizetype from = 0; from < ids.size(); from += chunk) {
        const QList<qint32> part = ids.mid(from, chunk);
        QByteArray sql = "select ID, NAME from TMECHANISM where ID in (";
        QVariantList parameters;
        for (qint32 id : part) {
            sql += parameters.isEmpty() ? "?" : ", ?";
            parameters.append(id);
        }
        for (const QVariantList& row : selectCommitted(connection, sql + ')', parameters)) {
            const qint32 id = qint32(row.value(0).toLongLong());
            m_names.insert(id, text(row.value(1)));
            wanted.remove(id);
        }
    }
    // A mechanism deleted since: its name as the journal last had it.
    for (qint32 id : std::as_const(wanted)) {
        const QList<QVariantList> last = selectCommitted(
            connection,
            "select first 1 coalesce(NEW_NAME, OLD_NAME) from TJOURNAL where MECHANISM_ID = ? "
            "and TABLE_NAME = 'TMECHANISM' order by CHANGE_NO desc",
            {id});
        m_names.insert(id, last.isEmpty() ? QString() : text(last.first().value(0)));
    }
}

QString MechanismNames::title(qint32 id) const
{
    return mechanismTitle(id, name(id));
}

QString describeChange(const JournalRow& r, const MechanismNames& names)
{
    const qint32 id = r.mechanism.value_or(0);
    if (r.mechanismRow) {
        if (r.inserted())
            return u"добавлен механизм %1, %2"_s.arg(mechanismTitle(id, r.newName), r.newClass.toLower());
        if (r.deleted())
            return u"%1 удалён"_s.arg(mechanismTitle(id, r.oldName));
        QStringList parts;
        if (r.oldMechanism && *r.oldMechanism != id)
            parts.append(u"ID %1 → %2"_s.arg(*r.oldMechanism).arg(id));
        if (r.oldName != r.newName)
            parts.append(u"переименован «%1» → «%2»"_s.arg(r.oldName, r.newName));
        if (r.oldClass != r.newClass)
            parts.append(u"класс %1 → %2"_s.arg(r.oldClass.toLower(), r.newClass.toLower()));
        return u"%1: %2"_s.arg(mechanismTitle(id, r.newName.isEmpty() ? r.oldName : r.newName),
                               parts.join(u", "_s));
    }
    const QString whole = names.title(id);
    const QString part = names.title(r.constituent.value_or(0));
    if (r.inserted())
        return u"%1 добавлен в состав %2, %3 шт."_s.arg(part, whole).arg(r.newQuantity.value_or(0));
    if (r.deleted())
        return u"%1 удалён из состава %2"_s.arg(part, whole);
    if (r.oldMechanism != r.mechanism || r.oldConstituent != r.constituent)
        return u"%1 в составе %2: был %3 в составе %4"_s.arg(
            part, whole, names.title(r.oldConstituent.value_or(0)), names.title(r.oldMechanism.value_or(0)));
    return u"%1 в составе %2: количество %3 → %4"_s.arg(part, whole)
        .arg(r.oldQuantity.value_or(0))
        .arg(r.newQuantity.value_or(0));
}

QString describeGroup(const QList<JournalRow>& rows, const MechanismNames& names)
{
    if (rows.size() == 1)
        return describeChange(rows.first(), names);
    const qsizetype n = rows.size();
    const char16_t* word = n % 10 == 1 && n % 100 != 11 ? u"изменение"
                           : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? u"изменения"
                                                                                          : u"изменений";
    return u"%1 %2"_s.arg(n).arg(QString::fromUtf16(word));
}

QString describeAuthor(const JournalRow& r)
{
    QStringList parts;
    for (const QString& p : {r.account, r.dbUser, r.host})
        if (!p.isEmpty())
            parts.append(p);
    return parts.join(u", "_s);
}

QDateTime timestampOf(const QVariant& text)
{
    // The server writes "2026-12-01 14:05:31.1230": milliseconds and one more digit.
    return QDateTime::fromString(text.toString().left(23), u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

QString journalTime(const QDateTime& at)
{
    return at.toString(u"dd.MM.yyyy HH:mm:ss"_s);
}

} // namespace tarvela
