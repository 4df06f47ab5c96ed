// The catalogue as it stood at a moment, reconstructed by the catalogue's
// procedures from today's rows and the journal: on a random sequence of
// changes, what a model of the catalogue held after each change is what the
// procedures at a date give for that moment, for every structure type, both
// modes and the tree; as deep as today's procedures go.
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "core/Codec.h"
#include "core/Error.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "editing/CatalogueEditing.h"
#include "support/AppHarness.h"
#include "support/CatalogueUser.h"
#include "support/DatabaseSession.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QThread>

#include <QMap>

#include <algorithm>
#include <limits>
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

// The catalogue as the test knows it, and the compositions the procedures
// give, computed here from its rows by the rules of the procedures.
struct Model
{
    struct Mechanism
    {
        QString cls;
        QString name;
    };
    QMap<qint32, Mechanism> mechanisms;
    QMap<std::pair<qint32, qint32>, qint32> rows;

    // The constituents of a whole and their quantities, by identifier.
    QList<std::pair<qint32, qint32>> constituents(qint32 whole) const
    {
        QList<std::pair<qint32, qint32>> out;
        for (auto it = rows.lowerBound({whole, std::numeric_limits<qint32>::min()});
             it != rows.end() && it.key().first == whole; ++it)
            out.append({it.key().second, it.value()});
        return out;
    }
    bool is(qint32 id, const QString& cls) const { return mechanisms.value(id).cls == cls; }
    // Whether the mode breaks a mechanism down: down to parts, parts and materials are not.
    bool brokenDown(qint32 id, bool toParts) const
    {
        return !toParts || !(is(id, u"Деталь"_s) || is(id, u"Материал"_s));
    }
    QString line(qint32 id, qint64 quantity) const
    {
        const Mechanism& m = mechanisms[id];
        return u"%1 %2 %3 %4"_s.arg(id).arg(m.cls, m.name.isNull() ? u"-"_s : m.name).arg(quantity);
    }
    void paths(qint32 whole, qint64 multiply, bool toParts, QMap<qint32, qint64>& totals) const
    {
        for (const auto& [id, quantity] : constituents(whole)) {
            totals[id] += multiply * quantity;
            if (brokenDown(id, toParts))
                paths(id, multiply * quantity, toParts, totals);
        }
    }
    void tree(qint32 whole, qint64 multiply, bool relative, bool toParts, QStringList& out) const
    {
        for (const auto& [id, quantity] : constituents(whole)) {
            if (toParts && is(id, u"Материал"_s))
                continue;
            out.append(line(id, relative ? quantity : multiply * quantity) + u" %1"_s.arg(whole));
            if (!toParts || !is(id, u"Деталь"_s))
                tree(id, multiply * quantity, relative, toParts, out);
        }
    }
    // What the reads of a root give, in the order of readsOf below.
    QStringList reads(qint32 root) const
    {
        QStringList seen;
        for (int type = 0; type < 3; ++type) {
            for (const bool toParts : {false, true}) {
                if (type == 0) {
                    for (const auto& [id, quantity] : constituents(root))
                        if (!toParts || !is(id, u"Материал"_s))
                            seen << line(id, quantity);
                } else {
                    QMap<qint32, qint64> totals;
                    paths(root, 1, toParts, totals);
                    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
                        const qint32 id = it.key();
                        bool shown = !toParts || !is(id, u"Материал"_s);
                        if (type == 2 && !toParts)
                            shown = constituents(id).isEmpty();
                        else if (type == 2) {
                            bool brokenIntoParts = false;
                            for (const auto& [below, quantity] : constituents(id))
                                brokenIntoParts = brokenIntoParts || !is(below, u"Материал"_s);
                            shown = is(id, u"Деталь"_s) || (!is(id, u"Материал"_s) && !brokenIntoParts);
                        }
                        if (shown)
                            seen << line(id, it.value());
                    }
                }
                seen << u"|"_s;
            }
        }
        for (const bool relative : {false, true})
            for (const bool toParts : {false, true}) {
                tree(root, 1, relative, toParts, seen);
                seen << u"|"_s;
            }
        return seen;
    }
    // The two tables as rows of text, to compare with the database's.
    QStringList tables() const
    {
        QStringList out;
        for (auto it = mechanisms.cbegin(); it != mechanisms.cend(); ++it)
            out << line(it.key(), 0).chopped(2);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out << u"%1/%2 %3"_s.arg(it.key().first).arg(it.key().second).arg(it.value());
        return out;
    }
};

QStringList tablesOf(Connection& c, Transaction& t)
{
    QStringList out = rowsOf(c, t, "select ID, CLASS, NAME from TMECHANISM order by ID", {});
    for (const QVariantList& r : selectRows(c, t.handle(),
                                            "select MECHANISM_ID, CONSTITUENT_ID, QUANTITY from TCOMPOSITION "
                                            "order by MECHANISM_ID, CONSTITUENT_ID"))
        out << u"%1/%2 %3"_s.arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt());
    return out;
}

// The reads of a root today (no moment) or at a moment, in the model's order.
QStringList readsOf(Connection& c, Transaction& t, qint32 root, const QString& at = {})
{
    QStringList seen;
    for (const Read& read : reads)
        for (const char* mode : {"T", "F"})
            seen << (at.isEmpty() ? rowsOf(c, t, read.today, {root, QString::fromLatin1(mode)})
                                  : rowsOf(c, t, read.atDate, {at, root, QString::fromLatin1(mode)}))
                 << u"|"_s;
    for (const char* follow : {"T", "F"})
        for (const char* mode : {"T", "F"})
            seen << (at.isEmpty()
                         ? rowsOf(c, t, "select * from GetStructure_AsFull_MTA(?, 1, ?, ?)",
                                  {root, QString::fromLatin1(follow), QString::fromLatin1(mode)})
                         : rowsOf(c, t, "select * from GetStructureAt_AsFull_MTA(?, ?, 1, ?, ?)",
                                  {at, root, QString::fromLatin1(follow), QString::fromLatin1(mode)}))
                 << u"|"_s;
    return seen;
}

} // namespace

class TestPastState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomChangesAtEveryMoment();
    void deepChainsAtADate();
    void quantitiesAtTheEdgeOf64Bits();
    void beforeTheJournalIsRefused();
    void underTheClientRole();
};

// A few hundred random changes, by the program's commands and by plain SQL of
// another client: adds, quantity changes (of one row, or of all the rows of a
// composition in one statement), removals, renames, class changes, new
// mechanisms and deletions of mechanisms with the rows that hold them. The
// model follows each change and must equal both tables after it, and what it
// computes must be what today's procedures give; then, at each change's
// moment, in a random order, the procedures at that date give what the model
// held then, for both roots, all three types in both modes and the tree in
// both quantity modes.
void TestPastState::randomChangesAtEveryMoment()
{
    TestDatabase db(TestDatabase::catalogue() << u"tests/editing/fixture.sql"_s);
    AppHarness app(db);
    app.show();
    app.login(0, u"admin"_s);
    CatalogueEditor& editor = app.form().findChild<CatalogueEditing*>()->editor;
    DatabaseSession sql(db);    // another client
    DatabaseSession reader(db); // what everyone has committed
    Connection& c = reader.connection;
    Transaction& t = reader.transaction;
    t.ensureStarted();

    Model model;
    for (const QVariantList& r : selectRows(c, t.handle(), "select ID, CLASS, NAME from TMECHANISM"))
        model.mechanisms.insert(r[0].toInt(), {r[1].toString().trimmed(), r[2].toString().trimmed()});
    for (const QVariantList& r :
         selectRows(c, t.handle(), "select MECHANISM_ID, CONSTITUENT_ID, QUANTITY from TCOMPOSITION"))
        model.rows.insert({r[0].toInt(), r[1].toInt()}, r[2].toInt());
    QCOMPARE(model.tables(), tablesOf(c, t));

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
    const auto now = [&] {
        return selectRows(c, t.handle(), "select cast(current_timestamp as varchar(24)) from RDB$DATABASE")
            .value(0)
            .value(0)
            .toString();
    };
    const auto modelReads = [&] {
        QStringList seen;
        for (qint32 root : roots)
            seen << model.reads(root);
        return seen;
    };
    QList<Moment> moments = {{now(), modelReads()}}; // the fixture, before any change
    QThread::msleep(2);
    int made = 0;
    int byProgram = 0;
    qint32 next = 50;
    while (made < 300) {
        const std::uint32_t kind = random() % 12;
        const bool program = random() % 2 == 0;
        // The change, made by the program or as SQL, and what it does to the model when the database takes
        // it.
        std::function<void()> change;
        std::function<void()> follow;
        if (kind < 3) {
            const qsizetype level = qsizetype(random() % 4);
            const qint32 whole = from(levels[level]);
            const qint32 part = from(levels[level + 1]);
            const qint32 quantity = qint32(random() % 5 + 1);
            change =
                program
                    ? std::function<void()>([=, &editor] { editor.addConstituent(whole, part, quantity); })
                    : [=, &sql] {
                          sql.transaction.makeDurable([&] {
                              executeStatement(sql.connection, sql.transaction.handle(),
                                               "insert into TCOMPOSITION values (?, ?, ?)",
                                               {whole, part, quantity});
                          });
                      };
            follow = [=, &model] { model.rows.insert({whole, part}, quantity); };
        } else if (kind < 5) {
            const qint32 whole = pick();
            const qint32 quantity = qint32(random() % 5 + 1);
            const QList<std::pair<qint32, qint32>> own = model.constituents(whole);
            if (program) {
                if (own.isEmpty())
                    continue;
                const qint32 part = own[qsizetype(random() % std::uint32_t(own.size()))].first;
                change = [=, &editor] { editor.changeQuantity(whole, part, quantity); };
                follow = [=, &model] { model.rows[{whole, part}] = quantity; };
            } else {
                // Every row of the composition in one statement.
                change = [=, &sql] {
                    sql.transaction.makeDurable([&] {
                        executeStatement(sql.connection, sql.transaction.handle(),
                                         "update TCOMPOSITION set QUANTITY = ? where MECHANISM_ID = ?",
                                         {quantity, whole});
                    });
                };
                follow = [=, &model] {
                    for (const auto& [part, old] : own)
                        model.rows[{whole, part}] = quantity;
                };
            }
        } else if (kind < 7) {
            const qint32 whole = pick();
            const qint32 part = pick();
            change =
                program
                    ? std::function<void()>([=, &editor] { editor.removeConstituent(whole, part); })
                    : [=, &sql] {
                          sql.transaction.makeDurable([&] {
                              executeStatement(
                                  sql.connection, sql.transaction.handle(),
                                  "delete from TCOMPOSITION where MECHANISM_ID = ? and CONSTITUENT_ID = ?",
                                  {whole, part});
                          });
                      };
            follow = [=, &model] { model.rows.remove({whole, part}); };
        } else if (kind == 7) {
            // A rename: in the mechanism list, or by SQL.
            const qint32 id = pick();
            const QString name = model.mechanisms.value(id).name + u"+"_s;
            change =
                program ? std::function<void()>([=, &app] {
                    if (!app.selectMechanism(id))
                        throw Error(u"The list does not show %1"_s.arg(id));
                    DBGrid& grid = *app.form().mechanismList->MechanismDBG;
                    if (!grid.model()->setData(grid.currentIndex().siblingAtColumn(2), name))
                        throw Error(u"The grid refused the name"_s);
                })
                        : [=, &sql] {
                              sql.transaction.makeDurable([&] {
                                  executeStatement(sql.connection, sql.transaction.handle(),
                                                   "update TMECHANISM set NAME = ? where ID = ?", {name, id});
                              });
                          };
            follow = [=, &model] { model.mechanisms[id].name = name; };
        } else if (kind == 8) {
            // A class change (the list changes the class of a new row only: by SQL).
            const qint32 id = pick();
            const QString cls = classes[random() % 4];
            change = [=, &sql] {
                sql.transaction.makeDurable([&] {
                    executeStatement(sql.connection, sql.transaction.handle(),
                                     "update TMECHANISM set CLASS = ? where ID = ?", {cls, id});
                });
            };
            follow = [=, &model] { model.mechanisms[id].cls = cls; };
        } else if (kind < 11) {
            const qint32 id = next;
            const QString cls = classes[random() % 4];
            const QString name = u"Новый %1"_s.arg(id);
            const QByteArray insert = "insert into TMECHANISM (ID, CLASS, NAME) values (?, ?, ?)";
            change = program ? std::function<void()>([=, &editor] {
                editor.changeRow(insert, {id, cls, name});
            })
                             : [=, &sql] {
                                   sql.transaction.makeDurable([&] {
                                       executeStatement(sql.connection, sql.transaction.handle(), insert,
                                                        {id, cls, name});
                                   });
                               };
            follow = [=, &model, &levels, &next] {
                model.mechanisms.insert(id, {cls, name});
                levels[1 + qsizetype(id % 3)].append(id);
                ++next;
            };
        } else {
            // A deletion takes the mechanism out of every composition too; the roots stay.
            const qsizetype level = qsizetype(random() % 5);
            const qint32 gone = from(levels[level]);
            if (roots.contains(gone) || levels[level].size() < 2)
                continue;
            const QByteArray remove = "delete from TMECHANISM where ID = ?";
            change = program
                         ? std::function<void()>([=, &editor] { editor.changeRow(remove, {gone}); })
                         : [=, &sql] {
                               sql.transaction.makeDurable([&] {
                                   executeStatement(sql.connection, sql.transaction.handle(), remove, {gone});
                               });
                           };
            follow = [=, &model, &levels] {
                model.mechanisms.remove(gone);
                for (auto it = model.rows.begin(); it != model.rows.end();)
                    it = it.key().first == gone || it.key().second == gone ? model.rows.erase(it)
                                                                           : std::next(it);
                for (QList<qint32>& ids : levels)
                    ids.removeAll(gone);
            };
        }
        const qint64 before = selectRows(c, t.handle(), "select coalesce(max(CHANGE_NO), 0) from TJOURNAL")
                                  .value(0)
                                  .value(0)
                                  .toLongLong();
        try {
            // Each sees what the other has committed: the program as after F5, the SQL client in a new
            // transaction.
            if (program)
                app.form().mechanismList->Mech_RefreshMI->trigger();
            else if (sql.transaction.isActive())
                sql.transaction.restart();
            change();
        } catch (const Error&) {
            continue; // a cycle, a row that is there: refused, nothing recorded
        }
        follow();
        t.restart();
        QCOMPARE(model.tables(), tablesOf(c, t));
        const QList<QVariantList> last = selectRows(
            c, t.handle(), "select max(cast(CHANGED_AT as varchar(24))) from TJOURNAL where CHANGE_NO > ?",
            {before});
        if (last.value(0).value(0).isNull())
            continue; // the statement changed no row
        ++made;
        byProgram += program ? 1 : 0;
        QStringList today;
        for (qint32 root : roots)
            today << readsOf(c, t, root);
        moments.append({last.value(0).value(0).toString(), modelReads()});
        QCOMPARE(moments.last().seen, today);
        // The journal's clock counts milliseconds: the next change comes in a later one.
        QThread::msleep(2);
    }
    QVERIFY(byProgram > 100 && byProgram < 200);
    QCOMPARE(app.watcher().unexpected(), 0);
    // The moments in a random order, so that each is prepared anew from another one.
    std::shuffle(moments.begin(), moments.end(), random);
    for (const Moment& m : std::as_const(moments)) {
        QStringList seen;
        for (qint32 root : roots)
            seen << readsOf(c, t, root, m.at);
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
    const int depths[] = {999, 1000, 1001, 1999, 2000};
    QList<QStringList> then;
    for (int depth : depths)
        then.append(readsOf(c, t, 32601 - depth));
    QCOMPARE(then.last().count(u"|"_s), 10);
    QVERIFY(then.last().contains(u"32601 Материал Звено 32601 2 32600"_s));
    QThread::msleep(2);
    // The chains are cut at 31500 and the ring is opened: today the deep ones are short.
    t.makeDurable([&] {
        executeStatement(c, t.handle(), "delete from TCOMPOSITION where MECHANISM_ID = 31500");
        executeStatement(c, t.handle(), "delete from TCOMPOSITION where MECHANISM_ID = 35002");
    });
    QVERIFY(readsOf(c, t, 32601 - 2000) != then.last());
    for (qsizetype i = 0; i < then.size(); ++i)
        QCOMPARE(readsOf(c, t, 32601 - depths[i], moment), then[i]);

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

// Quantities of the moment at the edge of 64 bits, today all 1: at the moment
// they are exact up to the largest 64-bit number, in every procedure and from
// a multiplier beyond 32 bits; beyond it, in a product along a path or in a
// sum over paths, the catalogue's own message names the mechanism and the
// device, as today's procedures do; relative quantities stay in range.
void TestPastState::quantitiesAtTheEdgeOf64Bits()
{
    TestDatabase db(TestDatabase::catalogue());
    db.execute(cp1251::encode(u"execute block as begin"_s + TestDatabase::quantityEdgeRows() + u"end"_s));
    const QString moment =
        db.select("select cast(max(CHANGED_AT) as varchar(24)) from TJOURNAL").value(0).value(0).toString();
    QThread::msleep(3);
    db.execute("update TCOMPOSITION set QUANTITY = 1");
    DatabaseSession s(db);
    Connection& c = s.connection;
    Transaction& t = s.transaction;
    t.ensureStarted();

    struct Case
    {
        const char* call;
        QString last;  // the last row, when there is no error
        qint32 device; // whose composition overflows
        const char* deviceName;
    };
    const QString edge = u"6003 Деталь Деталь большая 9223372036854775807"_s;
    const Case cases[] = {
        {"GetStructureAt_AsFull_MTA(?, 6000, 1, 'T', 'T')", edge + u" 6002"_s, 0, ""},
        {"GetStructureAt_AsFull_TG(?, 6000, 'T')", edge, 0, ""},
        {"GetStructureAt_AsInDirect_TG(?, 6000, 'F')", edge, 0, ""},
        {"GetStructureAt_AsFull_MTA(?, 6002, 1482142380982609, 'T', 'T')", edge + u" 6002"_s, 0, ""},
        {"GetStructureAt_AsFull_MTA(?, 6002, 1482142380982610, 'T', 'T')", {}, 6002, "Узел большой"},
        {"GetStructureAt_AsFull_MTA(?, 6020, 1, 'T', 'T')", {}, 6020, "Прибор двойной"},
        {"GetStructureAt_AsFull_TG(?, 6020, 'T')", {}, 6020, "Прибор двойной"},
        {"GetStructureAt_AsInDirect_TG(?, 6020, 'F')", {}, 6020, "Прибор двойной"},
        {"GetStructureAt_AsFull_MTA(?, 6010, 1, 'T', 'T')", u"6003 Деталь Деталь большая 1 6010"_s, 0, ""},
        {"GetStructureAt_AsFull_TG(?, 6010, 'T')", {}, 6010, "Прибор с добавкой"},
        {"GetStructureAt_AsInDirect_TG(?, 6010, 'F')", {}, 6010, "Прибор с добавкой"},
        {"GetStructureAt_AsFull_MTA(?, 6020, 1, 'F', 'T')", u"6003 Деталь Деталь большая 6223 6002"_s, 0, ""},
    };
    for (const Case& k : cases) {
        const QByteArray sql = QByteArray("select * from ") + k.call;
        QString message;
        QStringList rows;
        try {
            rows = rowsOf(c, t, sql, {moment});
        } catch (const Error& e) {
            message = e.message();
        }
        if (k.device == 0) {
            QVERIFY2(message.isEmpty(), qPrintable(u"%1: %2"_s.arg(QString::fromLatin1(k.call), message)));
            QCOMPARE(rows.value(rows.size() - 1), k.last);
        } else {
            const QString expected =
                u"Количество механизма 6003 «Деталь большая» в составе механизма %1 «%2» "
                u"больше 9223372036854775807"_s.arg(k.device)
                    .arg(QString::fromUtf8(k.deviceName));
            QVERIFY2(message.contains(expected) && !message.contains(u"overflow"_s),
                     qPrintable(u"%1: %2"_s.arg(QString::fromLatin1(k.call), message)));
        }
    }
    // Today every quantity is 1.
    QCOMPARE(rowsOf(c, t, "select * from GetStructure_AsFull_TG(6020, 'T')", {}).value(3),
             u"6003 Деталь Деталь большая 1"_s);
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
