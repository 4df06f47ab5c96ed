// The catalogue as it stood at a moment, reconstructed by the catalogue's
// procedures from today's rows and the journal: on a random sequence of
// changes, what the procedures of today gave after each change is what the
// procedures at a date give for that moment, for every structure type, both
// modes and the tree.
#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "support/CatalogueUser.h"
#include "support/DatabaseSession.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QThread>

#include <random>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// One read of a composition: the procedure's rows, one line each.
QStringList rowsOf(Connection& c, Transaction& t, const QByteArray& sql, const QVariantList& parameters)
{
    QStringList lines;
    for (const QVariantList& row : selectRows(c, t.handle(), sql, parameters)) {
        QStringList values;
        for (const QVariant& v : row)
            values.append(v.isNull() ? u"-"_s : v.toString().trimmed());
        lines.append(values.join(u' '));
    }
    return lines;
}

struct Read
{
    const char* today;
    const char* atDate;
};

// Every composition the program shows: the three types, both modes, the tree in both quantity modes.
const Read reads[] = {
    {"select * from GetStructure_AsDirect_T(?, ?)", "select * from GetStructureAt_AsDirect_T(?, ?, ?)"},
    {"select * from GetStructure_AsFull_TG(?, ?)", "select * from GetStructureAt_AsFull_TG(?, ?, ?)"},
    {"select * from GetStructure_AsInDirect_TG(?, ?)", "select * from GetStructureAt_AsInDirect_TG(?, ?, ?)"},
};

} // namespace

class TestPastState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomChangesAtEveryMoment();
    void deepChainsAtADate();
    void beforeTheJournalIsRefused();
    void underTheClientRole();
};

void TestPastState::randomChangesAtEveryMoment()
{
    TestDatabase db(TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s);
    DatabaseSession s(db);
    Connection& c = s.connection;
    Transaction& t = s.transaction;
    t.ensureStarted();
    const QString classes[] = {u"Узел"_s, u"Деталь"_s, u"Материал"_s, u"Модуль"_s};
    std::mt19937 random(28);
    // New rows go from one level to the next, so that no breakdown has more than a few hundred paths.
    QList<QList<qint32>> levels = {{1, 11}, {2, 7, 12}, {3, 13, 14}, {4, 5, 15, 16}, {6}};
    const auto from = [&](const QList<qint32>& ids) {
        return ids[qsizetype(random() % std::uint32_t(ids.size()))];
    };
    const auto pick = [&] { return from(levels[qsizetype(random() % 5)]); };
    const QList<qint32> roots = {1, 11};

    struct Moment
    {
        QString at;
        QStringList seen;
    };
    QList<Moment> moments;
    const auto snapshot = [&] {
        QStringList seen;
        for (qint32 root : roots) {
            for (const Read& read : reads)
                for (const char* mode : {"T", "F"})
                    seen << rowsOf(c, t, read.today, {root, QString::fromLatin1(mode)}) << u"|"_s;
            for (const char* follow : {"T", "F"})
                for (const char* mode : {"T", "F"})
                    seen << rowsOf(c, t, "select * from GetStructure_AsFull_MTA(?, 1, ?, ?)",
                                   {root, QString::fromLatin1(follow), QString::fromLatin1(mode)})
                         << u"|"_s;
        }
        return seen;
    };
    int made = 0;
    qint32 next = 50;
    while (made < 60) {
        const std::uint32_t kind = random() % 10;
        QByteArray sql;
        QVariantList parameters;
        if (kind < 3) {
            const qsizetype level = qsizetype(random() % 4);
            sql = "insert into TCOMPOSITION values (?, ?, ?)";
            parameters = {from(levels[level]), from(levels[level + 1]), qint32(random() % 5 + 1)};
        } else if (kind < 5) {
            sql = "update TCOMPOSITION set QUANTITY = ? where MECHANISM_ID = ?";
            parameters = {qint32(random() % 5 + 1), pick()};
        } else if (kind < 7) {
            sql = "delete from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?";
            parameters = {pick(), pick()};
        } else if (kind == 7) {
            sql = "update TMECHANISM set CLASS = ?, NAME = trim(NAME) || '+' where ID = ?";
            parameters = {classes[random() % 4], pick()};
        } else if (kind == 8) {
            sql = "insert into TMECHANISM values (?, ?, ?)";
            parameters = {next, classes[random() % 4], u"Новый %1"_s.arg(next)};
            levels[3].append(next++);
        } else {
            const qsizetype level = qsizetype(random() % 5);
            const qint32 gone = from(levels[level]);
            if (roots.contains(gone) || levels[level].size() < 2)
                continue;
            sql = "delete from TMECHANISM where ID = ?";
            parameters = {gone};
            for (QList<qint32>& level : levels)
                level.removeAll(gone);
        }
        const qint64 before = selectRows(c, t.handle(), "select coalesce(max(CHANGE_NO), 0) from TJOURNAL")
                                  .value(0)
                                  .value(0)
                                  .toLongLong();
        try {
            t.makeDurable([&] { executeStatement(c, t.handle(), sql, parameters); });
        } catch (const Error&) {
            continue; // a cycle, a row that is there: refused, nothing recorded
        }
        const QList<QVariantList> last = selectRows(
            c, t.handle(), "select max(cast(CHANGED_AT as varchar(24))) from TJOURNAL where CHANGE_NO > ?",
            {before});
        if (last.value(0).value(0).isNull())
            continue; // the statement changed no row
        ++made;
        moments.append({last.value(0).value(0).toString(), snapshot()});
        // The journal's clock counts milliseconds: the next change comes in a later one.
        QThread::msleep(2);
    }
    QVERIFY(moments.size() >= 60);
    // A few hundred moments, and each read of each at its own moment.
    for (const Moment& m : std::as_const(moments)) {
        QStringList seen;
        for (qint32 root : roots) {
            for (const Read& read : reads)
                for (const char* mode : {"T", "F"})
                    seen << rowsOf(c, t, read.atDate, {m.at, root, QString::fromLatin1(mode)}) << u"|"_s;
            for (const char* follow : {"T", "F"})
                for (const char* mode : {"T", "F"})
                    seen << rowsOf(c, t, "select * from GetStructureAt_AsFull_MTA(?, ?, 1, ?, ?)",
                                   {m.at, root, QString::fromLatin1(follow), QString::fromLatin1(mode)})
                         << u"|"_s;
        }
        QCOMPARE(seen, m.seen);
    }
}

// Chains as deep as today's procedures take them, at a moment before a link
// was taken out: 999 to 2,000 levels give what today's procedures gave then,
// through the nested calls below 1,000 levels, and 2,001 levels or a cycle end
// with today's exception in every procedure and mode.
void TestPastState::deepChainsAtADate()
{
    TestDatabase db(TestDatabase::catalogue());
    // 30001 holds 30002, ... down to the part 32600 and the material 32601; 35001 and 35002 hold each other.
    db.execute("alter trigger TCOMPOSITION_CYCLE_GUARD inactive");
    db.execute(cp1251::encode(uR"(execute block as
declare i integer = 30001;
begin
  while (i <= 32601) do
  begin
    insert into TMECHANISM (ID, CLASS, NAME) values (:i,
      iif(:i = 32600, 'Деталь', iif(:i = 32601, 'Материал', 'Узел')), 'Звено ' || :i);
    if (i > 30001) then
      insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (:i - 1, :i, iif(:i = 32601, 2, 1));
    i = i + 1;
  end
  insert into TMECHANISM (ID, CLASS, NAME) values (35001, 'Узел', 'Кольцо А');
  insert into TMECHANISM (ID, CLASS, NAME) values (35002, 'Узел', 'Кольцо Б');
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (35001, 35002, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (35002, 35001, 3);
end)"_s));
    db.execute("alter trigger TCOMPOSITION_CYCLE_GUARD active");
    DatabaseSession s(db);
    Connection& c = s.connection;
    Transaction& t = s.transaction;
    t.ensureStarted();
    const QString moment =
        selectRows(c, t.handle(), "select cast(current_timestamp as varchar(24)) from RDB$DATABASE")
            .value(0)
            .value(0)
            .toString();
    const auto readAll = [&](qint32 top, const QString& at) {
        QStringList seen;
        for (const Read& read : reads)
            for (const char* mode : {"T", "F"})
                seen << (at.isEmpty() ? rowsOf(c, t, read.today, {top, QString::fromLatin1(mode)})
                                      : rowsOf(c, t, read.atDate, {at, top, QString::fromLatin1(mode)}))
                     << u"|"_s;
        for (const char* follow : {"T", "F"})
            for (const char* mode : {"T", "F"})
                seen << (at.isEmpty()
                             ? rowsOf(c, t, "select * from GetStructure_AsFull_MTA(?, 1, ?, ?)",
                                      {top, QString::fromLatin1(follow), QString::fromLatin1(mode)})
                             : rowsOf(c, t, "select * from GetStructureAt_AsFull_MTA(?, ?, 1, ?, ?)",
                                      {at, top, QString::fromLatin1(follow), QString::fromLatin1(mode)}))
                     << u"|"_s;
        return seen;
    };
    // (depth, a row of the tree below 1,000 levels) of each chain read.
    const int depths[] = {999, 1000, 1001, 1999, 2000};
    QList<QStringList> then;
    for (int depth : depths)
        then.append(readAll(32601 - depth, {}));
    QCOMPARE(then.last().count(u"|"_s), 10);
    QVERIFY(then.last().contains(u"32601 Материал Звено 32601 2 32600"_s));
    QThread::msleep(2);
    // The chains are cut at 31500 and the ring is opened: today the deep ones are short.
    t.makeDurable([&] {
        executeStatement(c, t.handle(), "delete from TCOMPOSITION where MECHANISM_ID = 31500");
        executeStatement(c, t.handle(), "delete from TCOMPOSITION where MECHANISM_ID = 35002");
    });
    QVERIFY(readAll(32601 - 2000, {}) != then.last());
    for (qsizetype i = 0; i < then.size(); ++i)
        QCOMPARE(readAll(32601 - depths[i], moment), then[i]);

    // Too deep and a cycle, at the moment; today neither is.
    const QByteArray calls[] = {
        "select * from GetStructureAt_AsFull_TG(?, ?, 'T')",
        "select * from GetStructureAt_AsFull_TG(?, ?, 'F')",
        "select * from GetStructureAt_AsInDirect_TG(?, ?, 'T')",
        "select * from GetStructureAt_AsInDirect_TG(?, ?, 'F')",
        "select * from GetStructureAt_AsFull_MTA(?, ?, 1, 'T', 'T')",
        "select * from GetStructureAt_AsFull_MTA(?, ?, 1, 'F', 'T')",
        "select * from GetStructureAt_AsFull_MTA(?, ?, 1, 'T', 'F')",
    };
    for (qint32 top : {32601 - 2002, 35001}) {
        for (const QByteArray& call : calls) {
            QString message;
            try {
                rowsOf(c, t, call, {moment, top});
            } catch (const Error& e) {
                message = e.message();
            }
            QVERIFY2(message.contains(u"Состав механизма содержит цикл или слишком глубок"_s),
                     qPrintable(u"%1 %2: %3"_s.arg(QString::fromLatin1(call)).arg(top).arg(message)));
        }
    }
}

// A moment before the journal's start is refused with that start.
void TestPastState::beforeTheJournalIsRefused()
{
    TestDatabase db(TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s);
    db.execute("update TJOURNAL_SINCE set SINCE = '2026-11-03 09:15'");
    DatabaseSession s(db);
    s.transaction.ensureStarted();
    try {
        selectRows(s.connection, s.transaction.handle(),
                   "select * from GetStructureAt_AsFull_TG('2026-11-01 00:00', 1, 'T')");
        QFAIL("a moment before the journal was not refused");
    } catch (const DatabaseError& e) {
        QVERIFY2(e.message().contains(u"Журнал изменений ведётся с 03.11.2026 09:15"_s),
                 qPrintable(e.message()));
    }
    // From the start on it answers: then the fixture's rows were not there yet.
    QVERIFY(selectRows(s.connection, s.transaction.handle(),
                       "select * from GetStructureAt_AsFull_TG('2026-11-03 09:15', 1, 'T')")
                .isEmpty());
}

// A desktop's user with nothing but the client role reads the past state:
// the procedures have the rights to their temporary tables and views.
void TestPastState::underTheClientRole()
{
    TestDatabase db(TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s << u"db/roles.sql"_s);
    CatalogueUser desk(db, u"TARVELA_T_PAST"_s);
    desk.grant(u"TARVELA_CLIENT"_s);
    const QList<QVariantList> now =
        db.select("select cast(current_timestamp as varchar(24)) from RDB$DATABASE");
    desk.withConnection(u"TARVELA_CLIENT"_s, [&](Connection& c, Transaction& t) {
        for (const Read& read : reads)
            QCOMPARE(rowsOf(c, t, read.atDate, {now.value(0).value(0), 1, u"T"_s}),
                     rowsOf(c, t, read.today, {1, u"T"_s}));
        QCOMPARE(rowsOf(c, t, "select * from GetStructureAt_AsFull_MTA(?, 1, 1, 'T', 'T')",
                        {now.value(0).value(0)}),
                 rowsOf(c, t, "select * from GetStructure_AsFull_MTA(1, 1, 'T', 'T')", {}));
    });
}

TARVELA_DB_TEST_MAIN(TestPastState)
#include "test_paststate.moc"
