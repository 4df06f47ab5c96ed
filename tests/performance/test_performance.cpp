// What the speed-ups rely on: every breakdown procedure yields the same rows
// at every depth (a recursive query takes up to 1,000 levels, a nested call
// the next ones) down to the depth limit of 2,000 levels, deeper chains and
// cycles end with the catalogue's message whatever the quantities, while an
// acyclic quantity beyond 64 bits gives the catalogue's own message, the tree's row reader hands out each
// name as the row has it while it reuses names met before, the tree model marks its leaves so that expanding
// the whole tree records only the real parents, and a re-query of the mechanism table finds the remembered
// row, or finds it gone, without reading the rest of the result.
#include "browser/StructureTree.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "data/Connection.h"
#include "data/Query.h"
#include "data/Table.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QTreeView>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One chain of mechanisms, each made of the next: a device, assemblies, then
// a part and a material at the end. Links carry quantity 1, except the last
// assembly holds 3 parts and the part 2 units of material.
constexpr int ChainFirst = 1;
constexpr int ChainLast = 2601; // the material
constexpr int ChainPart = ChainLast - 1;

// How much of a result a search reads.
enum Reading
{
    Part,
    Whole,
    Either
};

int linkQuantity(int whole)
{
    return whole == ChainPart - 1 ? 3 : whole == ChainPart ? 2 : 1;
}

QString rowText(const QVariantList& row)
{
    QStringList values;
    for (const QVariant& v : row)
        values.append(v.isNull() ? u"null"_s : v.toString().trimmed());
    return values.join(u'|');
}

} // namespace

class TestPerformance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    QStringList treeRows(int mechanism, const char* follow, const char* tillMaterials) const
    {
        QStringList rows;
        const QByteArray sql = "select * from GetStructure_AsFull_MTA(" + QByteArray::number(mechanism) +
                               ", 1, '" + follow + "', '" + tillMaterials + "')";
        for (const QVariantList& row : m_db->select(sql))
            rows.append(rowText(row));
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::catalogue());
        // The ring below is made past the guard, as a script with the trigger switched off can.
        m_db->execute("alter trigger TCOMPOSITION_CYCLE_GUARD inactive");
        m_db->execute(tarvela::cp1251::encode(uR"(execute block as
declare i integer = 1;
begin
  while (i <= 2601) do
  begin
    insert into TMECHANISM (ID, CLASS, NAME) values (:i,
      iif(:i = 1, 'Прибор', iif(:i = 2600, 'Деталь', iif(:i = 2601, 'Материал', 'Узел'))), 'Звено ' || :i);
    i = i + 1;
  end
  i = 1;
  while (i < 2601) do
  begin
    insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY)
      values (:i, :i + 1, iif(:i = 2599, 3, iif(:i = 2600, 2, 1)));
    i = i + 1;
  end
  insert into TMECHANISM (ID, CLASS, NAME) values (5001, 'Узел', 'Кольцо А');
  insert into TMECHANISM (ID, CLASS, NAME) values (5002, 'Узел', 'Кольцо Б');
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (5001, 5002, 1);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (5002, 5001, 1);
  /* A device over a cycle of quantities 2 and 3 whose first member also
     holds a part: the products leave the 32-bit range within 40 levels. */
  insert into TMECHANISM (ID, CLASS, NAME) values (5010, 'Прибор', 'Прибор с кольцом');
  insert into TMECHANISM (ID, CLASS, NAME) values (5011, 'Узел', 'Кольцо В');
  insert into TMECHANISM (ID, CLASS, NAME) values (5012, 'Узел', 'Кольцо Г');
  insert into TMECHANISM (ID, CLASS, NAME) values (5013, 'Деталь', 'Ось');
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (5010, 5011, 3);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (5011, 5012, 2);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (5012, 5011, 3);
  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (5011, 5013, 2);
  /* No cycle, and quantities at the edge of 64 bits. */)"_s +
                                              TestDatabase::quantityEdgeRows() + u"end"_s));
    }

    void chainAtEveryDepth_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<bool>("tillMaterials");
        for (int depth : {1, 2, 3, 4, 5, 6, 7, 8, 999, 1000, 1001, 1500, 2000}) {
            QTest::addRow("%d levels, absolute", depth) << depth << true << true;
            QTest::addRow("%d levels, relative", depth) << depth << false << true;
            QTest::addRow("%d levels, down to parts", depth) << depth << true << false;
        }
    }

    // The breakdown of the mechanism depth links above the material: one row
    // per level, each the constituent of the one before.
    void chainAtEveryDepth()
    {
        QFETCH(int, depth);
        QFETCH(bool, absolute);
        QFETCH(bool, tillMaterials);
        const int top = ChainLast - depth;
        QStringList expected;
        qint64 quantity = 1;
        for (int id = top + 1; id <= ChainLast; ++id) {
            const int parent = id - 1;
            if (!tillMaterials && id == ChainLast)
                break; // materials are left out
            quantity = absolute ? quantity * linkQuantity(parent) : linkQuantity(parent);
            const QString cls = id == ChainFirst  ? u"Прибор"_s
                                : id == ChainPart ? u"Деталь"_s
                                : id == ChainLast ? u"Материал"_s
                                                  : u"Узел"_s;
            expected.append(u"%1|%2|Звено %1|%3|%4"_s.arg(id).arg(cls).arg(quantity).arg(parent));
        }
        QCOMPARE(treeRows(top, absolute ? "T" : "F", tillMaterials ? "T" : "F"), expected);
    }

    // The full, end and direct compositions of the chain at the depths where
    // a query hands over to a nested call, and at the depth limit: the full
    // one lists every level with the product of the quantities, the end one
    // the material (or, down to parts, the part) at the bottom.
    void everyCompositionAtDepth_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("tillMaterials");
        for (int depth : {3, 1000, 1001, 1500, 2000}) {
            QTest::addRow("%d levels, down to materials", depth) << depth << true;
            QTest::addRow("%d levels, down to parts", depth) << depth << false;
        }
    }

    void everyCompositionAtDepth()
    {
        QFETCH(int, depth);
        QFETCH(bool, tillMaterials);
        const int top = ChainLast - depth;
        const QByteArray mode = tillMaterials ? "'T'" : "'F'";
        auto rows = [&](const QByteArray& procedure) {
            QStringList out;
            for (const QVariantList& row : m_db->select("select * from " + procedure + "(" +
                                                        QByteArray::number(top) + ", " + mode + ")"))
                out.append(rowText(row));
            return out;
        };
        QStringList full;
        qint64 quantity = 1;
        for (int id = top + 1; id <= (tillMaterials ? ChainLast : ChainPart); ++id) {
            quantity *= linkQuantity(id - 1);
            const QString cls = id == ChainPart ? u"Деталь"_s : id == ChainLast ? u"Материал"_s : u"Узел"_s;
            full.append(u"%1|%2|Звено %1|%3"_s.arg(id).arg(cls).arg(quantity));
        }
        try {
            QCOMPARE(rows("GetStructure_AsFull_TG"), full);
            QCOMPARE(rows("GetStructure_AsInDirect_TG"), QStringList{full.last()});
            QCOMPARE(rows("GetStructure_AsDirect_T").size(), 1);
        } catch (const tarvela::Error& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // Every breakdown procedure, in each of its modes, ends a chain deeper
    // than 2,000 levels and every cycle with the catalogue's message. The
    // cycle under 5010 has quantities 2 and 3: its products leave the 32-bit
    // range long before the depth limit.
    void tooDeepOrCyclic_data()
    {
        QTest::addColumn<int>("mechanism");
        QTest::addColumn<QByteArray>("call"); // %1: the mechanism
        const struct
        {
            const char* name;
            QByteArray call;
        } procedures[] = {
            {"tree", "GetStructure_AsFull_MTA(%1, 1, 'T', 'T')"},
            {"tree, relative", "GetStructure_AsFull_MTA(%1, 1, 'F', 'T')"},
            {"tree, down to parts", "GetStructure_AsFull_MTA(%1, 1, 'T', 'F')"},
            {"full", "GetStructure_AsFull_TG(%1, 'T')"},
            {"full, down to parts", "GetStructure_AsFull_TG(%1, 'F')"},
            {"end", "GetStructure_AsInDirect_TG(%1, 'T')"},
            {"end, down to parts", "GetStructure_AsInDirect_TG(%1, 'F')"},
        };
        const struct
        {
            const char* name;
            int mechanism;
            bool downToParts; // too deep down to parts as well (the material is the level below the part)
        } cases[] = {
            {"a chain of 2600 levels", ChainFirst, true},
            {"a chain of 2001 levels", ChainLast - 2001, false},
            {"a chain of 2002 levels", ChainLast - 2002, true},
            {"a cycle", 5001, true},
            {"a cycle of quantities 2 and 3", 5011, true},
            {"a cycle of quantities 2 and 3 under a device", 5010, true},
        };
        for (const auto& c : cases) {
            for (const auto& p : procedures) {
                if (!c.downToParts && p.call.contains("'F')"))
                    continue;
                if (qstrcmp(p.name, "tree") == 0) // the tree in its default mode: the plain name
                    QTest::newRow(c.name) << c.mechanism << p.call;
                else
                    QTest::addRow("%s, %s", c.name, p.name) << c.mechanism << p.call;
            }
        }
    }

    void tooDeepOrCyclic()
    {
        QFETCH(int, mechanism);
        QFETCH(QByteArray, call);
        QString message;
        try {
            m_db->select("select * from " + QString::fromLatin1(call).arg(mechanism).toLatin1());
        } catch (const tarvela::Error& e) {
            message = e.message();
        }
        QVERIFY2(message.contains(u"Состав механизма содержит цикл или слишком глубок"_s),
                 qPrintable(message));
    }

    // Without a cycle, quantities are exact up to the largest 64-bit number;
    // beyond it, in a product along a path or in a sum over paths, the
    // catalogue's own message names the mechanism and the device, where the
    // quantity is absolute; relative quantities of the same tree stay in range.
    void quantitiesAtTheEdgeOf64Bits_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("last"); // the last row, when there is no error
        QTest::addColumn<int>("device");   // whose composition overflows
        const QString edge = u"6003|Деталь|Деталь большая|9223372036854775807"_s;
        QTest::newRow("tree at the edge")
            << QByteArray("select * from GetStructure_AsFull_MTA(6000, 1, 'T', 'T')") << edge + u"|6002"_s
            << 0;
        QTest::newRow("full at the edge")
            << QByteArray("select * from GetStructure_AsFull_TG(6000, 'T')") << edge << 0;
        QTest::newRow("end at the edge")
            << QByteArray("select * from GetStructure_AsInDirect_TG(6000, 'F')") << edge << 0;
        QTest::newRow("tree, a product beyond")
            << QByteArray("select * from GetStructure_AsFull_MTA(6020, 1, 'T', 'T')") << QString() << 6020;
        QTest::newRow("full, a product beyond")
            << QByteArray("select * from GetStructure_AsFull_TG(6020, 'T')") << QString() << 6020;
        QTest::newRow("end, a product beyond")
            << QByteArray("select * from GetStructure_AsInDirect_TG(6020, 'F')") << QString() << 6020;
        QTest::newRow("tree, paths each in range")
            << QByteArray("select * from GetStructure_AsFull_MTA(6010, 1, 'T', 'T')")
            << u"6003|Деталь|Деталь большая|1|6010"_s << 0;
        QTest::newRow("full, a sum beyond")
            << QByteArray("select * from GetStructure_AsFull_TG(6010, 'T')") << QString() << 6010;
        QTest::newRow("end, a sum beyond")
            << QByteArray("select * from GetStructure_AsInDirect_TG(6010, 'F')") << QString() << 6010;
    }

    void quantitiesAtTheEdgeOf64Bits()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, last);
        QFETCH(int, device);
        QString message;
        QStringList rows;
        try {
            for (const QVariantList& row : m_db->select(sql))
                rows.append(rowText(row));
        } catch (const tarvela::Error& e) {
            message = e.message();
        }
        if (device == 0) {
            QCOMPARE(message, QString());
            QCOMPARE(rows.last(), last);
        } else {
            const QString name = device == 6010 ? u"Прибор с добавкой"_s : u"Прибор двойной"_s;
            QVERIFY2(
                message.contains(u"Количество механизма 6003 «Деталь большая» в составе механизма %1 «%2» "
                                 u"больше 9223372036854775807"_s.arg(device)
                                     .arg(name)),
                qPrintable(message));
            QVERIFY2(!message.contains(u"overflow"_s), qPrintable(message));
        }
        QCOMPARE(treeRows(6020, "F", "T"), (QStringList{u"6000|Прибор|Прибор большой|2|6020"_s,
                                                        u"6001|Модуль|Модуль большой|218934409|6000"_s,
                                                        u"6002|Узел|Узел большой|6769801|6001"_s,
                                                        u"6003|Деталь|Деталь большая|6223|6002"_s}));
    }

    void namesAreReadAsEachRowHasThem()
    {
        // The same identifier with other names, and identifiers whose names
        // are kept in the same place (1024 apart).
        const QList<std::pair<int, QString>> rows = {
            {5, u"Винт"_s},    {5, u"Винт"_s},     {5, u"Гайка"_s}, {1029, u"Шайба"_s}, {5, u"Гайка"_s},
            {-1019, u"Ось"_s}, {1029, u"Шайба"_s}, {5, u""_s},      {5, u"Винт М3"_s},  {5, u"Винт"_s}};
        QStringList selects;
        for (const auto& [id, name] : rows)
            selects.append(
                u"select cast(%1 as integer), cast('Деталь' as char(20)), cast('%2' as char(80)), 1, 0 "
                "from RDB$DATABASE"_s.arg(id)
                    .arg(name));
        tarvela::Connection db(u"TestDB"_s);
        db.setDatabaseName(m_db->name());
        db.setUserName(m_db->user());
        db.setPassword(m_db->password());
        tarvela::Transaction tr(u"TestTr"_s, db);
        tarvela::Query q(u"TestQ"_s, db);
        q.setSql(selects.join(u" union all "_s));
        q.open();
        q.first();
        tarvela::QueryTreeRows reader(q);
        QList<std::pair<int, QString>> read;
        for (; !reader.atEnd(); reader.next()) {
            const tarvela::TData data = reader.record();
            QCOMPARE(data.Class, u"Деталь"_s);
            read.append({data.ID, data.Name});
        }
        QCOMPARE(read, rows);
    }

    void requeryFindsTheRowOrItsAbsenceEarly_data()
    {
        // The mechanisms 3000 to 5999 (classes by the identifier modulo 5,
        // 3 a part), and -3 to -1 at the head of the list.
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("expected"); // the current identifier after the change
        QTest::addColumn<int>("reading");  // Part: not to the end; Whole: to the end; Either
        const QString noParts = u"(Class <> 'Деталь')"_s;
        QTest::newRow("kept near the top") << 3012 << noParts << 3012 << int(Part);
        QTest::newRow("dropped near the top") << 3013 << noParts << -3 << int(Part);
        QTest::newRow("kept far down") << 5702 << noParts << 5702 << int(Either);
        QTest::newRow("dropped far down") << 5703 << noParts << -3 << int(Either);
        QTest::newRow("negative, kept") << -1 << noParts << -1 << int(Part);
        QTest::newRow("negative, dropped") << -2 << noParts << -3 << int(Part);
        QTest::newRow("dropped, beyond the last row") << 5999 << u"(ID < 4000)"_s << -3 << int(Whole);
        QTest::newRow("the first row dropped") << -3 << u"(ID > 5000)"_s << 5001 << int(Part);
    }

    void requeryFindsTheRowOrItsAbsenceEarly()
    {
        QFETCH(int, current);
        QFETCH(QString, filter);
        QFETCH(int, expected);
        QFETCH(int, reading);
        TestDatabase db(TestDatabase::catalogue());
        db.execute(tarvela::cp1251::encode(uR"(execute block as
declare i integer = 3000;
begin
  while (i < 6000) do
  begin
    insert into TMECHANISM (ID, CLASS, NAME) values (:i,
      decode(mod(:i, 5), 0, 'Прибор', 1, 'Модуль', 2, 'Узел', 3, 'Деталь', 'Материал'), 'М ' || :i);
    i = i + 1;
  end
  insert into TMECHANISM (ID, CLASS, NAME) values (-3, 'Модуль', 'М -3');
  insert into TMECHANISM (ID, CLASS, NAME) values (-2, 'Деталь', 'М -2');
  insert into TMECHANISM (ID, CLASS, NAME) values (-1, 'Узел', 'М -1');
end)"_s));
        tarvela::Connection connection(u"TestDB"_s);
        connection.setDatabaseName(db.name());
        connection.setUserName(db.user());
        connection.setPassword(db.password());
        tarvela::Transaction tr(u"TestTr"_s, connection);
        tarvela::Table t(u"MechanismT"_s, connection);
        t.setTableName(u"TMECHANISM"_s);
        t.setFiltered(true);
        t.open();
        t.moveTo(current < 0 ? current + 3 : current - 3000 + 3);
        QCOMPARE(t.fieldByName(u"ID"_s).asInteger(), current);
        t.setFilter(filter);
        QCOMPARE(t.fieldByName(u"ID"_s).asInteger(), expected);
        if (reading != Either)
            QCOMPARE(t.allFetched(), reading == Whole);
        // What was read stands as the server returned it: in key order, filtered.
        int previous = std::numeric_limits<int>::min();
        for (int row = 0; row < t.rowCount(); ++row) {
            const int id = t.fieldByName(u"ID"_s).valueAt(row).toInt();
            QVERIFY(id > previous);
            previous = id;
        }
        t.fetchAll();
        QCOMPARE(t.rowCount(), int(db.select("select count(*) from TMECHANISM where " +
                                             tarvela::cp1251::encode(filter))[0][0]
                                       .toLongLong()));
    }

    void leavesAreMarkedAndTheTreeExpandsFully()
    {
        // 1 (root) > 2 > {3, 4 > 5}, 6
        tarvela::StructureTree tree;
        const int root = tree.addNode(-1, {.ID = 1, .Quantity = 1, .Class = u"Прибор"_s, .Name = u"П"_s});
        const int two = tree.addNode(root, {.ID = 2, .Quantity = 1, .Class = u"Модуль"_s, .Name = u"М"_s});
        const int three = tree.addNode(two, {.ID = 3, .Quantity = 2, .Class = u"Деталь"_s, .Name = u"Д"_s});
        const int four = tree.addNode(two, {.ID = 4, .Quantity = 1, .Class = u"Узел"_s, .Name = u"У"_s});
        const int five = tree.addNode(four, {.ID = 5, .Quantity = 3, .Class = u"Материал"_s, .Name = u"С"_s});
        const int six = tree.addNode(root, {.ID = 6, .Quantity = 4, .Class = u"Деталь"_s, .Name = u"Е"_s});
        tree.finish();
        tarvela::StructureTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTree(tree, {false, false, true, true});

        QTreeView view;
        view.setModel(&model);
        view.expandAll();
        int visible = 0;
        for (QModelIndex i = model.index(0, 0); i.isValid(); i = view.indexBelow(i)) {
            const int node = int(i.internalId());
            const bool leaf = node == three || node == five || node == six;
            QCOMPARE(bool(model.flags(i) & Qt::ItemNeverHasChildren), leaf);
            QCOMPARE(view.isExpanded(i), !leaf);
            ++visible;
        }
        QCOMPARE(visible, tree.size());
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);

        // A new build takes the marks of its own nodes.
        tarvela::StructureTree single;
        single.addNode(-1, {.ID = 7, .Quantity = 1, .Class = u"Деталь"_s, .Name = u"Ж"_s});
        single.finish();
        model.setTree(single, {false, false, true, true});
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemNeverHasChildren);
    }
};

TARVELA_DB_TEST_MAIN(TestPerformance)
#include "test_performance.moc"
