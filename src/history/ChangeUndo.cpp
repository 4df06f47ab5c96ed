#include "history/ChangeUndo.h"

#include "core/Error.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditor.h"
#include "history/Journal.h"

#include <QScopedValueRollback>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

QVariant value(const std::optional<qint32>& v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant textValue(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QString key(char kind, qint64 a, qint64 b = 0)
{
    return u"%1%2,%3"_s.arg(QLatin1Char(kind)).arg(a).arg(b);
}

// The rows a journal row touched: a mechanism ("M"), a composition row ("C"),
// and for a composition row the mechanisms it refers to ("R").
QSet<QString> touched(const JournalRow& r)
{
    QSet<QString> keys;
    if (r.mechanismRow) {
        for (const std::optional<qint32>& id : {r.mechanism, r.oldMechanism})
            if (id)
                keys.insert(key('M', *id));
        return keys;
    }
    if (r.mechanism && r.constituent)
        keys << key('C', *r.mechanism, *r.constituent) << key('R', *r.mechanism) << key('R', *r.constituent);
    if (r.oldMechanism && r.oldConstituent)
        keys << key('C', *r.oldMechanism, *r.oldConstituent) << key('R', *r.oldMechanism)
             << key('R', *r.oldConstituent);
    return keys;
}

// What taking a group back must not meet later: its own rows, and for the
// mechanisms it made (which undo deletes) any composition row that uses them.
QSet<QString> guarded(const QList<JournalRow>& rows)
{
    QSet<QString> keys;
    for (const JournalRow& r : rows) {
        for (const QString& k : touched(r))
            if (!k.startsWith(u'R'))
                keys.insert(k);
        if (r.mechanismRow && r.inserted() && r.mechanism)
            keys.insert(key('R', *r.mechanism));
    }
    return keys;
}

// The statement that takes one journal row back.
std::pair<QByteArray, QVariantList> inverse(const JournalRow& r)
{
    if (r.mechanismRow) {
        if (r.inserted())
            return {"delete from TMECHANISM where ID = ?", {value(r.mechanism)}};
        if (r.deleted())
            return {"insert into TMECHANISM (ID, CLASS, NAME) values (?, ?, ?)",
                    {value(r.oldMechanism), textValue(r.oldClass), textValue(r.oldName)}};
        return {"update TMECHANISM set ID = ?, CLASS = ?, NAME = ? where ID = ?",
                {value(r.oldMechanism), textValue(r.oldClass), textValue(r.oldName), value(r.mechanism)}};
    }
    if (r.inserted())
        return {"delete from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
                {value(r.mechanism), value(r.constituent)}};
    if (r.deleted())
        return {"insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (?, ?, ?)",
                {value(r.oldMechanism), value(r.oldConstituent), value(r.oldQuantity)}};
    return {"update TCOMPOSITION set MECHANISM_ID = ?, CONSTITUENT_ID = ?, QUANTITY = ? "
            "where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
            {value(r.oldMechanism), value(r.oldConstituent), value(r.oldQuantity), value(r.mechanism),
             value(r.constituent)}};
}

// The order in which a group's rows are taken back: newest first, except that
// mechanisms come back before the composition rows that use them and go only
// after those rows have gone (a deletion's cascade is journaled after the
// mechanism's own row).
QList<JournalRow> undoOrder(QList<JournalRow> rows)
{
    std::reverse(rows.begin(), rows.end());
    const auto phase = [](const JournalRow& r) { return !r.mechanismRow ? 1 : r.inserted() ? 2 : 0; };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const JournalRow& a, const JournalRow& b) { return phase(a) < phase(b); });
    return rows;
}

} // namespace

ChangeUndo::ChangeUndo(TMainDM& dm, QObject* parent) : QObject(parent), m_dm(dm)
{
    m_dm.TarvelaTr->setGroupClosedHandler([this](const Transaction::Group& group) { groupClosed(group); });
}

void ChangeUndo::groupClosed(const Transaction::Group& group)
{
    m_own.insert(group.number);
    if (m_reverting) {
        m_revertGroup = group.number;
        return;
    }
    m_undo.append({group.number, group.label});
    m_redo.clear();
    Q_EMIT stacksChanged();
}

QString ChangeUndo::label(Entry& entry)
{
    if (entry.label.isEmpty()) {
        Connection& connection = *m_dm.TarvelaDB;
        const QList<JournalRow> rows =
            readJournal(connection, "where j.GROUP_NO = ? order by j.CHANGE_NO", {entry.group});
        MechanismNames names;
        names.load(connection, rows);
        entry.label = rows.isEmpty() ? u"изменение"_s : describeGroup(rows, names);
    }
    return entry.label;
}

QString ChangeUndo::undoLabel()
{
    return m_undo.isEmpty() ? QString() : label(m_undo.last());
}

QString ChangeUndo::redoLabel()
{
    return m_redo.isEmpty() ? QString() : label(m_redo.last());
}

void ChangeUndo::undo()
{
    step(m_undo, m_redo);
}

void ChangeUndo::redo()
{
    step(m_redo, m_undo);
}

void ChangeUndo::step(QList<Entry>& from, QList<Entry>& to)
{
    CatalogueEditor(m_dm).requireAllowed();
    if (from.isEmpty())
        return;
    Entry entry = from.last();
    label(entry);
    // On a snapshot older than another connection's structural change, the
    // undo is refused by the cycle guard; it is tried once more on a fresh
    // one, where revert() checks the rows anew.
    std::pair<qint64, bool> done;
    CatalogueEditor(m_dm).changeStructure([&] { done = revert(entry); });
    const auto [group, mechanisms] = done;
    from.removeLast();
    if (group != 0)
        to.append({group, entry.label});
    Q_EMIT stacksChanged();
    Q_EMIT reverted(mechanisms);
}

std::pair<qint64, bool> ChangeUndo::revert(const Entry& entry)
{
    Connection& connection = *m_dm.TarvelaDB;
    const QList<JournalRow> rows =
        readJournal(connection, "where j.GROUP_NO = ? order by j.CHANGE_NO", {entry.group});
    if (rows.isEmpty())
        throw Error(u"Отменить «%1» нельзя: этих изменений уже нет в журнале каталога"_s.arg(entry.label));
    // Any change of the same rows since, by another desktop or another client, stops it.
    const QSet<QString> keys = guarded(rows);
    const QList<JournalRow> later =
        readJournal(connection, "where j.CHANGE_NO > ? order by j.CHANGE_NO", {rows.last().change});
    for (const JournalRow& r : later) {
        if (r.group && m_own.contains(*r.group))
            continue;
        if (!touched(r).intersects(keys))
            continue;
        MechanismNames names;
        names.load(connection, {r});
        const QString author = describeAuthor(r);
        throw Error(
            u"Отменить «%1» нельзя: эти данные с тех пор изменил другой клиент каталога (%2), %3: %4.\n\n"
            u"Обновите данные (F5), чтобы увидеть это изменение."_s.arg(
                entry.label, author.isEmpty() ? u"неизвестно кто"_s : author, journalTime(r.at),
                describeChange(r, names)));
    }
    CatalogueEditor editor(m_dm);
    const QScopedValueRollback reverting(m_reverting, true);
    m_revertGroup = 0;
    Transaction& transaction = *m_dm.TarvelaTr;
    {
        ChangeGroup group(transaction, u"Отмена: "_s + entry.label);
        transaction.makeDurable([&] {
            for (const JournalRow& r : undoOrder(rows)) {
                const auto [sql, parameters] = inverse(r);
                editor.changeRow(sql, parameters);
            }
        });
    }
    return {m_revertGroup,
            std::any_of(rows.begin(), rows.end(), [](const JournalRow& r) { return r.mechanismRow; })};
}

} // namespace tarvela
