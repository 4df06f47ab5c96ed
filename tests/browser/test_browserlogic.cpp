// The browser's rules as plain functions: class filter, structure SQL, node
// captions and the placement of tree rows.
#include "browser/ClassFilter.h"
#include "browser/StructureSql.h"
#include "browser/StructureTree.h"
#include "browser/TypeAhead.h"

#include <QTest>

#include <limits>
#include <vector>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

// Aggregate, so the tables below can write a row as {id, parent} in this field order, leaving the
// quantity at 1: {3, 2} is element 3 under element 2.
struct Row
{
    qint32 id;
    qint32 parent;
    qint32 quantity = 1;
};

// Plays the query result for AddTreeChildren: a forward cursor over a fixed list of rows. Reading
// a row does not move it; next() does. parentId() and record() index without a bounds check, so
// they may be called just while atEnd() is false.
class VectorRows : public TreeRowSource
{
public:
    explicit VectorRows(std::vector<Row> rows) : m_rows(std::move(rows)) {}
    bool atEnd() const override { return m_next >= m_rows.size(); }
    qint32 parentId() const override { return m_rows[m_next].parent; }
    TData record() const override
    {
        const Row& r = m_rows[m_next];
        return {.ID = r.id,
                .Quantity = r.quantity,
                .Class = QStringLiteral("Деталь"),
                .Name = QStringLiteral("N%1").arg(r.id)};
    }
    void next() override { ++m_next; }
    // Equals the index of the first row not yet passed by next(), which tells a build that read
    // all rows from one that stopped at a row it could not place.
    std::size_t consumed() const { return m_next; }

private:
    std::vector<Row> m_rows;
    std::size_t m_next = 0;
};

// The tree as text: one "id<parentId" per node in pre-order.
QString shape(const StructureTree& tree)
{
    QStringList parts;
    // Walks the nodes by index, so the text also pins the order in which they are stored. A parent
    // is printed by its ID, not its index; where an ID occurs twice, the text alone does not say
    // which node is meant.
    for (int i = 0; i < tree.size(); ++i) {
        const auto& n = tree.node(i);
        parts << QStringLiteral("%1<%2").arg(n.data.ID).arg(
            n.parent < 0 ? QStringLiteral("-") : QString::number(tree.node(n.parent).data.ID));
    }
    return parts.join(u' ');
}

} // namespace

// Lets these types travel through the QVariant-based test data columns. The macro specialises a Qt
// template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(std::vector<Row>)
Q_DECLARE_METATYPE(CaptionFields)

class TestBrowserLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classFilter_data()
    {
        QTest::addColumn<QList<bool>>("flags");
        QTest::addColumn<QString>("filter");
        // (0=1) is false for each record, so with no class chosen the list is empty, where a
        // missing condition would let everything through.
        QTest::newRow("none") << QList<bool>{false, false, false, false, false} << QStringLiteral("(0=1)");
        QTest::newRow("parts only") << QList<bool>{false, false, false, true, false}
                                    << QStringLiteral("(Class = 'Деталь')");
        // The terms follow the order of the flags: flags 0 and 4 give the first and the last class
        // name, joined with OR.
        QTest::newRow("devices and materials")
            << QList<bool>{true, false, false, false, true}
            << QStringLiteral("(Class = 'Прибор') OR (Class = 'Материал')");
        QTest::newRow("materials only")
            << QList<bool>{false, false, false, false, true} << QStringLiteral("(Class = 'Материал')");
        QTest::newRow("all") << QList<bool>{true, true, true, true, true}
                             << QStringLiteral(
                                    "(Class = 'Прибор') OR (Class = 'Модуль') OR (Class = 'Узел') OR "
                                    "(Class = 'Деталь') OR (Class = 'Материал')");
    }

    void classFilter()
    {
        QFETCH(QList<bool>, flags);
        QFETCH(QString, filter);
        // Each data row needs at least ClassCount flags, since the loop indexes the list up to
        // that count; another class means longer rows above.
        ClassFlags f{};
        for (int i = 0; i < ClassCount; ++i)
            f[std::size_t(i)] = flags[i];
        QCOMPARE(BuildClassFilter(f), filter);
    }

    void structureSql_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("sql");
        // The three arrays are in the order of the numeric values, which start at 1, hence the - 1
        // at each lookup. Row 2-1-3 thus expects "select * from
        // GetStructure_AsInDirect_TG(:ID,'T') order by Name".
        const char* procedures[] = {"GetStructure_AsDirect_T", "GetStructure_AsInDirect_TG",
                                    "GetStructure_AsFull_TG"};
        const char* modes[] = {"'T'", "'F'"};
        const char* orders[] = {"order by ID", "order by Class", "order by Name", "order by Quantity"};
        for (int t = 1; t <= 3; ++t)
            for (int m = 1; m <= 2; ++m)
                for (int o = 1; o <= 4; ++o)
                    QTest::addRow("%d-%d-%d", t, m, o)
                        << t << m << o
                        << QStringLiteral("select * from %1(:ID,%2) %3")
                               .arg(QLatin1String(procedures[t - 1]), QLatin1String(modes[m - 1]),
                                    QLatin1String(orders[o - 1]));
        // Outside the table: no base statement, or no blank and clause.
        QTest::newRow("type 0") << 0 << 1 << 1 << QStringLiteral(" order by ID");
        // The sort clause brings its own leading blank, which stays when the select before it is
        // dropped.
        QTest::newRow("type 4") << 4 << 2 << 4 << QStringLiteral(" order by Quantity");
        // A mode outside 1 and 2 drops the whole select, even though the type is a valid one.
        QTest::newRow("mode 0") << 1 << 0 << 2 << QStringLiteral(" order by Class");
        QTest::newRow("mode 3") << 3 << 3 << 3 << QStringLiteral(" order by Name");
        // With no sort clause the blank goes too: the text ends at the closing parenthesis.
        QTest::newRow("order 0") << 3 << 2 << 0
                                 << QStringLiteral("select * from GetStructure_AsFull_TG(:ID,'F')");
        QTest::newRow("order 5") << 1 << 1 << 5
                                 << QStringLiteral("select * from GetStructure_AsDirect_T(:ID,'T')");
        QTest::newRow("all zero") << 0 << 0 << 0 << QString();
    }

    void structureSql()
    {
        QFETCH(int, type);
        QFETCH(int, mode);
        QFETCH(int, order);
        QFETCH(QString, sql);
        // The columns are plain ints, cast here, so that rows can also carry values outside the
        // valid ranges.
        QCOMPARE(BuildStructureSql({StructureKind(type), StructureDepth(mode), StructureSort(order)}), sql);
    }

    void caption_data()
    {
        // The four fields stand for ID, class, name and quantity, in that order, which is also
        // their order in the caption.
        QTest::addColumn<CaptionFields>("fields");
        QTest::addColumn<QString>("caption");
        QTest::newRow("name, quantity")
            << CaptionFields{false, false, true, true} << QStringLiteral("Винт (4)");
        QTest::newRow("all four") << CaptionFields{true, true, true, true}
                                  << QStringLiteral("12 - [Деталь] Винт (4)");
        // The dash belongs to the ID but appears just when something follows it: "12 - (4)" here,
        // a bare "12" in the next row.
        QTest::newRow("ID, quantity")
            << CaptionFields{true, false, false, true} << QStringLiteral("12 - (4)");
        QTest::newRow("ID alone") << CaptionFields{true, false, false, false} << QStringLiteral("12");
        QTest::newRow("class alone") << CaptionFields{false, true, false, false}
                                     << QStringLiteral("[Деталь]");
        QTest::newRow("none") << CaptionFields{} << QString();
    }

    void caption()
    {
        QFETCH(CaptionFields, fields);
        QFETCH(QString, caption);
        const TData record{
            .ID = 12, .Quantity = 4, .Class = QStringLiteral("Деталь"), .Name = QStringLiteral("Винт")};
        QCOMPARE(FormatNodeCaption(record, fields), caption);
    }

    void placement_data()
    {
        QTest::addColumn<qint32>("root");
        QTest::addColumn<std::vector<Row>>("rows");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<int>("consumed");
        const qint32 min = std::numeric_limits<qint32>::min();
        const qint32 max = std::numeric_limits<qint32>::max();
        QTest::newRow("no constituents") << 1 << std::vector<Row>{} << QStringLiteral("1<-") << 0;
        // Parent 9 is not the root, so the build ends before taking anything; the second row would
        // fit under 1 but is never reached.
        QTest::newRow("foreign first row")
            << 1 << std::vector<Row>{{2, 9}, {3, 1}} << QStringLiteral("1<-") << 0;
        // After row 4 the open path is 1, 2, 3, 4. Row 5 names parent 1, so the path is climbed
        // back to the root in one step.
        QTest::newRow("back up to the root") << 1 << std::vector<Row>{{2, 1}, {3, 2}, {4, 3}, {5, 1}}
                                             << QStringLiteral("1<- 2<1 3<2 4<3 5<1") << 4;
        QTest::newRow("back up one level") << 1 << std::vector<Row>{{2, 1}, {3, 2}, {4, 3}, {6, 2}, {7, 1}}
                                           << QStringLiteral("1<- 2<1 3<2 4<3 6<2 7<1") << 5;
        // 99 is not on the path 1, 2, 3, so the build stops with two rows consumed, leaving the
        // offending row and the valid one after it.
        QTest::newRow("broken pre-order stops the build")
            << 1 << std::vector<Row>{{2, 1}, {3, 2}, {4, 99}, {5, 1}} << QStringLiteral("1<- 2<1 3<2") << 2;
        // The limits of the type, 0 and -1 are all ordinary IDs here, so no ID value can serve as
        // a mark for "no parent".
        QTest::newRow("extreme identifiers")
            << min << std::vector<Row>{{max, min}, {-1, max}, {0, min}, {min, 0}}
            << QStringLiteral("%1<- %2<%1 -1<%2 0<%1 %1<0").arg(min).arg(max) << 4;
        // ID 1 is both the root and a child of 2. Row 3 must go under the nearer one: had it gone
        // under the root, 2 would have left the path and row 4 could not be placed.
        QTest::newRow("the deepest match wins") << 1 << std::vector<Row>{{2, 1}, {1, 2}, {3, 1}, {4, 2}}
                                                << QStringLiteral("1<- 2<1 1<2 3<1 4<2") << 4;
    }

    void placement()
    {
        QFETCH(qint32, root);
        QFETCH(std::vector<Row>, rows);
        QFETCH(QString, tree);
        QFETCH(int, consumed);
        StructureTree t;
        const int rootNode = t.addNode(-1, {.ID = root, .Quantity = 1, .Class = {}, .Name = {}});
        VectorRows source(rows);
        AddTreeChildren(t, rootNode, root, source);
        t.finish();
        QCOMPARE(shape(t), tree);
        QCOMPARE(int(source.consumed()), consumed);
        // Adding children must leave the root's own record as it was given.
        QCOMPARE(t.node(rootNode).data.Quantity, 1);
    }

    void childIndex()
    {
        StructureTree t;
        const int root = t.addNode(-1, {.ID = 1, .Quantity = 1, .Class = {}, .Name = {}});
        // Gives 1 the children 2 and 5, 2 the children 3 and 4, and 5 the child 6. Node 5 is thus
        // child 1 of the root although three nodes were added between it and the root.
        VectorRows source({{2, 1}, {3, 2}, {4, 2}, {5, 1}, {6, 5}});
        AddTreeChildren(t, root, 1, source);
        t.finish();
        QCOMPARE(t.topLevelCount(), 1);
        QCOMPARE(t.childCount(root), 2);
        QCOMPARE(t.node(t.child(root, 1)).data.ID, 5);
        const int two = t.child(root, 0);
        QCOMPARE(t.childCount(two), 2);
        QCOMPARE(t.node(t.child(two, 1)).data.ID, 4);
        // row is the position among siblings, not the index in the tree: 4 is the second child of
        // 2.
        QCOMPARE(t.node(t.child(two, 1)).row, 1);
    }

    void deepChainBuildsWithoutRecursion()
    {
        constexpr int depth = 100000;
        std::vector<Row> rows;
        rows.reserve(depth);
        // Each row hangs under the one before, from {2, 1} to {100001, 100000}; a build that used
        // a call per level would need 100000 nested calls.
        for (int i = 1; i <= depth; ++i)
            rows.push_back({i + 1, i});
        StructureTree t;
        const int root = t.addNode(-1, {.ID = 1, .Quantity = 1, .Class = {}, .Name = {}});
        VectorRows source(std::move(rows));
        // The result counts the nodes added below the root, so the size checked next is one more.
        QCOMPARE(AddTreeChildren(t, root, 1, source), depth);
        t.finish();
        QCOMPARE(t.size(), depth + 1);
        int node = root;
        int level = 0;
        // Ends at the leaf, which has no child; a node with two children would also end it and
        // leave level short of depth.
        while (t.childCount(node) == 1) {
            node = t.child(node, 0);
            ++level;
        }
        QCOMPARE(level, depth);
        QCOMPARE(t.node(node).data.ID, depth + 1);
    }

    void typeAheadMatches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("name start, other case") << u"рот"_s << qint64(7) << u"Ротор"_s << true;
        QTest::newRow("padded name") << u"ротор"_s << qint64(7) << u"  Ротор      "_s << true;
        QTest::newRow("inside the name") << u"тор"_s << qint64(7) << u"Ротор"_s << false;
        // Digits alone are compared with the start of the ID's text, so 44 finds 4400 but, two
        // rows on, not -44, whose text starts with the minus.
        QTest::newRow("digits: the ID") << u"44"_s << qint64(4400) << u"Винт"_s << true;
        QTest::newRow("digits: not the name") << u"12"_s << qint64(7) << u"12 каналов"_s << false;
        QTest::newRow("negative ID") << u"44"_s << qint64(-44) << u"Винт"_s << false;
        QTest::newRow("digits and letters: the name") << u"12 к"_s << qint64(12) << u"12 каналов"_s << true;
        // An empty string is a prefix of any name, so this case needs an answer of its own.
        QTest::newRow("nothing typed") << QString() << qint64(7) << u"Ротор"_s << false;
    }

    void typeAheadMatches()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        // Qualified because the slot has the same name and would hide the function.
        QCOMPARE(tarvela::typeAheadMatches(typed, id, name), matches);
    }

    // From the start position on, around to the top; further rows asked for
    // once at the end of those there are, until a match or no more come.
    void findWrappedFetchesAtTheEnd()
    {
        const std::vector<int> values{0, 1, 0, 2, 0, 0, 3, 0};
        int fetched = 3;
        int asked = 0;
        // Returns the new total, at most two rows more each time: 5, 7, 8, then 8 again. The
        // unchanged total is what says that no more rows come.
        auto more = [&] {
            ++asked;
            fetched = qMin(fetched + 2, int(values.size()));
            return fetched;
        };
        // wanted is captured by copy because the inner lambda outlives the call that made it.
        auto is = [&](int wanted) { return [&, wanted](int i) { return values[std::size_t(i)] == wanted; }; };
        QCOMPARE(findWrapped(fetched, 2, is(1), more), 1); // wrapped: fetches to the end first
        QCOMPARE(fetched, 8);
        QCOMPARE(asked, 4); // three that brought rows, one that found none
        QCOMPARE(findWrapped(8, 4, is(3)), 6);
        QCOMPARE(findWrapped(8, 7, is(2)), 3);
        // A start equal to the count, one past the last row, is allowed and goes on from the top.
        QCOMPARE(findWrapped(8, 8, is(1)), 1);
        QCOMPARE(findWrapped(8, 0, is(9)), -1);
        // values[0] would match, so -1 shows that the count of 0 is respected.
        QCOMPARE(findWrapped(0, 0, is(0)), -1);
    }
};

// Creates just a QCoreApplication, so the tests here cannot use widgets or pixmaps.
QTEST_GUILESS_MAIN(TestBrowserLogic)
#include "test_browserlogic.moc"
