/*
 * Reads rows of the change journal and puts them into words. journalSelect and journalRow are a
 * pair: the first fixes the order of the columns, the second reads them back by position, and
 * readJournal joins them with the caller's condition. MechanismNames then has to be loaded with
 * the same rows before describeChange or describeGroup is called, or the names in composition
 * changes come out empty. The small functions at the end format the author and the time.
 */
#include "history/Journal.h"

#include "browser/StructureTree.h"
#include "core/Codec.h"
#include "data/Statement.h"
#include "editing/CatalogueEditor.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace tarvela {

QByteArray journalSelect()
{
    // The positions here, 0 for CHANGE_NO to 17 for NEW_NAME, are the indexes journalRow uses, so
    // a column added or moved must be changed in both. Conditions passed to readJournal can refer
    // to the table by its alias j.
    return "select j.CHANGE_NO, cast(j.CHANGED_AT as varchar(24)), j.GROUP_NO, j.DB_USER, j.ACCOUNT,"
           " coalesce(j.CLIENT_HOST, j.CLIENT_ADDRESS), j.TABLE_NAME, j.KIND, j.MECHANISM_ID, "
           "j.CONSTITUENT_ID,"
           " j.OLD_MECHANISM_ID, j.OLD_CONSTITUENT_ID, j.OLD_QUANTITY, j.NEW_QUANTITY, j.OLD_CLASS, "
           "j.NEW_CLASS,"
           " j.OLD_NAME, j.NEW_NAME from TJOURNAL j";
}

JournalRow journalRow(const MessageLayout& layout, const char* row)
{
    // Null stays distinct from zero, which matters when old and new values are compared later.
    const auto integer = [&](int i) -> std::optional<qint32> {
        if (layout.isNull(row, i))
            return std::nullopt;
        return qint32(layout.readInteger(row, i));
    };
    // Null becomes an empty string, and the padding of fixed-width columns is trimmed; the
    // comparison with the table name below relies on that.
    const auto text = [&](int i) {
        return layout.isNull(row, i) ? QString() : cp1251::decode(layout.readBytes(row, i)).trimmed();
    };
    JournalRow r;
    r.change = layout.readInteger(row, 0);
    // The server's wall clock as it is, only ever shown: a local time would look the time zone up
    // for each row, which costs more than the row's fetch.
    r.at = timestampOf(text(1), Qt::UTC);
    if (!layout.isNull(row, 2))
        r.group = layout.readInteger(row, 2);
    r.dbUser = text(3);
    r.account = text(4);
    r.host = text(5);
    r.mechanismRow = text(6) == u"TMECHANISM";
    const QByteArrayView kind = layout.isNull(row, 7) ? QByteArrayView() : layout.readBytes(row, 7);
    // A null or empty kind is read as an insertion, the same default as in JournalRow.
    r.kind = kind.isEmpty() ? 'I' : kind.front();
    r.mechanism = integer(8);
    r.constituent = integer(9);
    r.oldMechanism = integer(10);
    r.oldConstituent = integer(11);
    r.oldQuantity = integer(12);
    r.newQuantity = integer(13);
    r.oldClass = text(14);
    r.newClass = text(15);
    r.oldName = text(16);
    r.newName = text(17);
    return r;
}

QList<JournalRow> readJournal(Connection& connection, const QByteArray& where, const QVariantList& parameters)
{
    QList<JournalRow> rows;
    forEachCommittedRow(
        connection, journalSelect() + ' ' + where, parameters,
        [&](const MessageLayout& layout, const char* row) { rows.append(journalRow(layout, row)); });
    return rows;
}

void MechanismNames::load(Connection& connection, const QList<JournalRow>& rows)
{
    QSet<qint32> wanted;
    for (const JournalRow& r : rows) {
        // An update can name up to four mechanisms, the old key and the new one. The set keeps
        // each identifier once however many rows mention it, and names loaded earlier are not
        // asked for again.
        for (const std::optional<qint32>& id : {r.mechanism, r.constituent, r.oldMechanism, r.oldConstituent})
            if (id && !m_names.contains(*id))
                wanted.insert(*id);
    }
    if (wanted.isEmpty())
        return;
    // A copy to walk through, because identifiers are removed from wanted as their names are
    // found; what is left there afterwards no longer exists in TMECHANISM.
    const QList<qint32> ids(wanted.begin(), wanted.end());
    // Today's names, a few hundred identifiers a statement.
    constexpr qsizetype chunk = 200;
    // For 450 identifiers this makes statements of 200, 200 and 50, as mid() stops at the end of
    // the list.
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
            m_names.insert(id, row.value(1).toString().trimmed());
            wanted.remove(id);
        }
    }
    // A mechanism deleted since: its name as the journal last had it.
    for (qint32 id : std::as_const(wanted)) {
        // The newest journal row under the identifier decides, with the old name where it has no
        // new one. If there is no such row, an empty name is stored, which also keeps the
        // identifier from being looked up again.
        const QList<QVariantList> last = selectCommitted(
            connection,
            "select first 1 coalesce(NEW_NAME, OLD_NAME) from TJOURNAL where MECHANISM_ID = ? "
            "and TABLE_NAME = 'TMECHANISM' order by CHANGE_NO desc",
            {id});
        m_names.insert(id, last.isEmpty() ? QString() : last.first().value(0).toString().trimmed());
    }
}

QString MechanismNames::title(qint32 id) const
{
    return mechanismTitle(id, name(id));
}

// Changes of a mechanism's own row are worded with the names in the journal row, so they read as
// at the time of the change. Composition rows are titled through the names argument, with the
// names it was loaded with.
QString describeChange(const JournalRow& r, const MechanismNames& names)
{
    const qint32 id = r.mechanism.value_or(0);
    if (r.mechanismRow) {
        if (r.inserted())
            return u"добавлен механизм %1, %2"_s.arg(mechanismTitle(id, r.newName), r.newClass.toLower());
        if (r.deleted())
            return u"%1 удалён"_s.arg(mechanismTitle(id, r.oldName));
        // One update can change several things, and each adds its part. With the name changed from
        // А to Б and the class from X to Y, the parts are joined as "переименован «А» → «Б», класс
        // x → y".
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
    // The key is compared first, so the quantity wording further down is for rows that kept both
    // their mechanism and their constituent.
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
    // Russian plural by the last digits: 1 and 21 give "изменение", 3 and 22 "изменения", 5 and 0
    // "изменений". The second test on n % 100 takes out 11 to 14, so 13 and 112 give "изменений"
    // although they end in 3 and 2.
    const char16_t* word = n % 10 == 1 && n % 100 != 11 ? u"изменение"
                           : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14) ? u"изменения"
                                                                                          : u"изменений";
    return u"%1 %2"_s.arg(n).arg(QString::fromUtf16(word));
}

QString describeAuthor(const JournalRow& r)
{
    QStringList parts;
    // Empty parts are left out, so a row without a host gives no trailing comma.
    for (const QString& p : {r.account, r.dbUser, r.host})
        if (!p.isEmpty())
            parts.append(p);
    return parts.join(u", "_s);
}

QDateTime timestampOf(const QVariant& text, Qt::TimeSpec clock)
{
    // The server writes "2026-12-01 14:05:31.1230": milliseconds and one more digit.
    const QString value = text.toString();
    // The first ten characters are the date and the twelve from position 11 the time,
    // "14:05:31.123" in the example; the fourth decimal is cut off. Empty text gives an invalid
    // QDateTime, which journalTime turns into an empty string.
    return QDateTime(QDate::fromString(QStringView(value).left(10), Qt::ISODate),
                     QTime::fromString(QStringView(value).mid(11, 12), Qt::ISODateWithMs), clock);
}

QString journalTime(const QDateTime& at)
{
    return at.toString(u"dd.MM.yyyy HH:mm:ss"_s);
}

} // namespace tarvela
