#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace tarvela {

class Connection;
class MessageLayout;

// One row of the catalogue's change journal (TJOURNAL): one row of TMECHANISM
// or TCOMPOSITION inserted ('I'), updated ('U') or deleted ('D').
struct JournalRow
{
    qint64 change = 0;
    QDateTime at;
    std::optional<qint64> group;
    QString dbUser;
    QString account;
    QString host;              // the client's host name, else its address; empty for the embedded engine
    bool mechanismRow = false; // TMECHANISM; else TCOMPOSITION
    char kind = 'I';
    // The key after the change (before it, for a deletion), and before an update or a deletion.
    std::optional<qint32> mechanism, constituent, oldMechanism, oldConstituent;
    std::optional<qint32> oldQuantity, newQuantity;
    QString oldClass, newClass, oldName, newName;

    bool inserted() const { return kind == 'I'; }
    bool deleted() const { return kind == 'D'; }
};

// Reads journal rows, committed by any connection up to now: the columns
// that JournalRow holds, then where (a condition with ? parameters, and an
// order) as it is given.
QList<JournalRow> readJournal(Connection& connection, const QByteArray& where,
                              const QVariantList& parameters);
// One row of a result of journalSelect(), as readJournal reads it from the row's message buffer.
JournalRow journalRow(const MessageLayout& layout, const char* row);
// "select <the columns of JournalRow> from TJOURNAL j".
QByteArray journalSelect();

// The names of mechanisms as messages show them: today's, or for a
// mechanism that no longer exists its last name in the journal.
class MechanismNames
{
public:
    // Looks up every mechanism that the rows name and that is not known yet.
    void load(Connection& connection, const QList<JournalRow>& rows);
    QString name(qint32 id) const { return m_names.value(id); }
    // "301 «Корпус»".
    QString title(qint32 id) const;

private:
    QHash<qint32, QString> m_names;
};

// What a journal row changed, in words: "301 «…» добавлен в состав 201 «…»,
// 2 шт.", "… в составе …: количество 3 → 4", "…: переименован «…» → «…»",
// "… удалён".
QString describeChange(const JournalRow& row, const MechanismNames& names);
// A command's rows in a few words, for the undo and redo items: the one
// change, or how many there are.
QString describeGroup(const QList<JournalRow>& rows, const MechanismNames& names);
// Who made a change: the account, the server's user, the computer.
QString describeAuthor(const JournalRow& row);
// "01.12.2026 14:05:31".
QString journalTime(const QDateTime& at);
// A timestamp that a statement gave as text (cast as varchar(24)), read on
// the given clock: local time (which looks the time zone up for each value)
// or, for times only ever shown as the server wrote them, Qt::UTC.
QDateTime timestampOf(const QVariant& text, Qt::TimeSpec clock = Qt::LocalTime);

} // namespace tarvela
