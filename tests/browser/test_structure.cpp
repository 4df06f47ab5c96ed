// The structure table and the structure tree, with the whole program on the
// hand-made fixture catalogue (device 1 made of modules 10 and 11, ...).
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "data/DataUnit.h"
#include "support/AppHarness.h"
#include "support/ModelText.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

// What every opening of a query was run with.
class OpenLog
{
public:
    // Watches the query for as long as the log lives and adds one entry for each time it opens. An
    // opening made before the log exists is not recorded, so the log has to be attached before the
    // action under test.
    explicit OpenLog(Query& query)
    {
        // m_context is the receiver of the connection, so the connection ends with the log and the
        // lambda cannot run on a destroyed one. Other dataset events pass through the same signal
        // and are skipped.
        QObject::connect(&query, &Dataset::dataEvent, &m_context, [this, &query](DataEvent e) {
            if (e != DataEvent::Opened)
                return;
            // The text and the parameters are appended in the same call, so equal indexes in the
            // two lists belong to the same opening.
            sql.append(query.sqlText());
            QStringList values;
            for (int i = 0; i < query.paramCount(); ++i)
                values.append(query.param(i).isNull() ? QStringLiteral("null")
                                                      : query.param(i).value().toString());
            // Values stand in parameter order with a null written out, which keeps it apart from
            // an empty string: "1,1,null,T" has its third parameter null.
            params.append(values.join(u','));
        });
    }
    // The statement with its parameter names still in it, such as ":ID"; the values are in params.
    QStringList sql;
    QStringList params;

private:
    // Holds nothing; its lifetime bounds the connection made in the constructor.
    QObject m_context;
};

// The rows of a grid as text, cells joined by "|", such as "10|Модуль|Модуль М1|2". Cells are
// trimmed, so padding around a value does not count in a comparison.
QStringList gridRows(const DBGrid& grid)
{
    QAbstractItemModel* m = grid.model();
    // rowCount() covers the fetched rows only, so the rest is fetched first. The grid keeps those
    // rows afterwards: calling this changes the model's state.
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < m->columnCount(); ++c)
            values.append(m->data(m->index(r, c)).toString().trimmed());
        rows.append(values.join(u'|'));
    }
    return rows;
}

// The first four cells of row 1 of the detail grid; a cell without an item reads as an empty
// string instead of being dereferenced.
QStringList detailRow(const QTableWidget& grid)
{
    QStringList values;
    for (int c = 0; c < 4; ++c)
        values.append(grid.item(1, c) ? grid.item(1, c)->text() : QString());
    return values;
}

// Walks the tree in depth and stops at the first closed branch. Nodes without children are not
// asked, since they have nothing to open. A tree with no nodes also gives true, so a caller has to
// check separately that there are some.
bool allExpanded(const QTreeView& view, const QModelIndex& parent = {})
{
    const QAbstractItemModel& m = *view.model();
    for (int r = 0; r < m.rowCount(parent); ++r) {
        const QModelIndex i = m.index(r, 0, parent);
        if (m.rowCount(i) > 0 && (!view.isExpanded(i) || !allExpanded(view, i)))
            return false;
    }
    return true;
}

} // namespace

// Each test and each data row runs a program of its own, logged in as the administrator, while the
// database is made once and shared. A test that inserts rows therefore works on a database of its
// own, as deepNodesCanBeScrolledTo does.
class TestStructure : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<AppHarness> m_app;
    // The logs are declared after m_app, so they are also destroyed before it if the object goes
    // away with a program still running.
    std::unique_ptr<OpenLog> m_tableLog;
    std::unique_ptr<OpenLog> m_treeLog;

    // The three accessors read through m_app on each call. A reference taken from them is stale
    // once m_app is replaced.
    TMainForm& form() { return m_app->form(); }
    StructureTable& table() { return *form().structureTable; }
    StructureTreePage& tree() { return *form().structureTree; }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::catalogue()
                                              << QStringLiteral("tests/procedures/fixture.sql"));
    }

    void init()
    {
        m_app = std::make_unique<AppHarness>(*m_db);
        m_app->show();
        // The logs are attached between showing the window and logging in, because startAtLogin
        // counts the openings that the login causes.
        m_tableLog = std::make_unique<OpenLog>(*m_app->dm().StructureQ);
        m_treeLog = std::make_unique<OpenLog>(*m_app->dm().StructureTreeQ);
        QCOMPARE(tree().StructureTV->isEnabled(), false); // until the first rebuild
        m_app->login(0, QStringLiteral("admin"));
        QCOMPARE(m_app->dm().MechanismTID->asInteger(), 1); // device 1 is current after the start
    }

    void cleanup()
    {
        QCOMPARE(m_app->watcher().unexpected(), 0);
        // The logs go before the program whose queries they watch. deepNodesCanBeScrolledTo has
        // already reset them by itself, and resetting an empty pointer does nothing.
        m_treeLog.reset();
        m_tableLog.reset();
        m_app.reset();
    }

    // The models of the program's windows that the harness keeps under the
    // model tester: the grids', the tree's, and those of the where-used and
    // compare windows (those of the windows made when first opened are
    // tested where their tests open them).
    void everyWindowModelIsTested()
    {
        QStringList classes = m_app->models().classes();
        // Sorted so that the order in which the models were registered does not matter. Repeated
        // names stay in the list, so the comparison also checks how many models of a class there
        // are: two DatasetModel and two StructureTreeModel.
        classes.sort();
        QCOMPARE(classes, (QStringList{u"tarvela::CompareModel"_s, u"tarvela::DatasetModel"_s,
                                       u"tarvela::DatasetModel"_s, u"tarvela::RecordTableModel"_s,
                                       u"tarvela::StructureTreeModel"_s, u"tarvela::StructureTreeModel"_s}));
    }

    void startAtLogin()
    {
        // Table: three refreshes, all with the direct composition down to materials at last by ID.
        QCOMPARE(m_tableLog->sql.size(), 3);
        QCOMPARE(m_tableLog->sql.last(),
                 QStringLiteral("select * from GetStructure_AsDirect_T(:ID,'T') order by ID"));
        QCOMPARE(m_tableLog->params.last(), QStringLiteral("1"));
        // Tree: two rebuilds while no option was marked, then one per option.
        QCOMPARE(tree().rebuildCount(), 6);
        // The third parameter is T for total and F for relative quantities, the fourth T for
        // materials and F for parts; both are null until an option is marked. The third and fourth
        // runs repeat the first two because the caption fields, name and quantity, rebuild the
        // tree without being parameters. The depth then sets the fourth parameter and the quantity
        // mode the third.
        QCOMPARE(m_treeLog->params,
                 (QStringList{QStringLiteral("1,1,null,null"), QStringLiteral("1,1,null,null"),
                              QStringLiteral("1,1,null,null"), QStringLiteral("1,1,null,null"),
                              QStringLiteral("1,1,null,T"), QStringLiteral("1,1,T,T")}));
        QVERIFY(table().Str_TypeDirectMI->isChecked());
        QVERIFY(table().Str_ModeMaterialsMI->isChecked());
        QVERIFY(table().Str_OrderIDMI->isChecked());
        QCOMPARE(table().Str_ShowTypeCB->currentText(), QStringLiteral("Прямой"));
        QCOMPARE(table().Str_ShowModeCB->currentText(), QStringLiteral("До материалов"));
        QCOMPARE(table().Str_ShowOrderCB->currentText(), QStringLiteral("По ID"));
        QCOMPARE(
            gridRows(*table().StructureDBG),
            (QStringList{QStringLiteral("10|Модуль|Модуль М1|2"), QStringLiteral("11|Модуль|Модуль М2|1"),
                         QStringLiteral("30|Деталь|Винт|4"), QStringLiteral("32|Деталь|Корпус|1")}));
        QVERIFY(tree().Tree_ShowNameMI->isChecked() && tree().Tree_ShowQuantityMI->isChecked());
        QVERIFY(!tree().Tree_ShowIDMI->isChecked() && !tree().Tree_ShowClassMI->isChecked());
        QVERIFY(tree().StructureTV->isEnabled());
        // allExpanded accepts an empty tree too; the captions compared next show that this one has
        // nodes.
        QVERIFY(allExpanded(*tree().StructureTV));
        const QStringList lines = treeLines(*tree().StructureTV->model());
        QCOMPARE(lines.first(), QStringLiteral("Прибор П (1)"));
        QCOMPARE(lines.at(1), QStringLiteral("  Модуль М1 (2)"));
        // The total quantity: 2 modules M1 in the device with 3 assemblies in each give 6.
        // relativeQuantities expects 3 for the same node.
        QCOMPARE(lines.at(2), QStringLiteral("    Узел У1 (6)"));
        // No node has been clicked yet: the rebuild itself puts the root into the detail row.
        QCOMPARE(detailRow(*form().StructureSG),
                 (QStringList{QStringLiteral("1"), QStringLiteral("Прибор"), QStringLiteral("Прибор П"),
                              QStringLiteral("1")}));
    }

    void gridLayout()
    {
        const DBGrid& grid = *table().StructureDBG;
        const QAbstractItemModel& m = *grid.model();
        const QStringList titles = {QStringLiteral("ID"), QStringLiteral("Класс"), QStringLiteral("Название"),
                                    QStringLiteral("Кол-во")};
        const int widths[] = {32, 58, 160, 46};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(m.headerData(c, Qt::Horizontal).toString(), titles[c]);
            QCOMPARE(grid.columnWidth(c), widths[c]);
            // Checked on row 0, which exists because device 1 has four rows in its composition.
            QVERIFY(!(m.flags(m.index(0, c)) & Qt::ItemIsEditable));
        }
        QCOMPARE(m.data(m.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 204));
        QVERIFY(!grid.editingAllowed());
        QCOMPARE(tree().StructureTV->indentation(), 19);
    }

    void typesModesAndOrders_data()
    {
        // Each of the three choices changes one part of the statement: the type picks the
        // procedure, the mode its 'T' or 'F' argument, and the order the column after "order by".
        // "Конечный", "До деталей" and "По названию" together give
        // GetStructure_AsInDirect_TG(:ID,'F') order by Name.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("sql");
        QTest::newRow("direct, parts, quantity")
            << QStringLiteral("Прямой") << QStringLiteral("До деталей") << QStringLiteral("По количеству")
            << QStringLiteral("select * from GetStructure_AsDirect_T(:ID,'F') order by Quantity");
        QTest::newRow("end, parts, name")
            << QStringLiteral("Конечный") << QStringLiteral("До деталей") << QStringLiteral("По названию")
            << QStringLiteral("select * from GetStructure_AsInDirect_TG(:ID,'F') order by Name");
        QTest::newRow("full, materials, class")
            << QStringLiteral("Полный") << QStringLiteral("До материалов") << QStringLiteral("По классу")
            << QStringLiteral("select * from GetStructure_AsFull_TG(:ID,'T') order by Class");
        QTest::newRow("end, materials, ID")
            << QStringLiteral("Конечный") << QStringLiteral("До материалов") << QStringLiteral("По ID")
            << QStringLiteral("select * from GetStructure_AsInDirect_TG(:ID,'T') order by ID");
    }

    void typesModesAndOrders()
    {
        QFETCH(QString, type);
        QFETCH(QString, mode);
        QFETCH(QString, order);
        QFETCH(QString, sql);
        // Chosen in the drop-down lists, as the user does.
        auto choose = [](QComboBox* list, const QString& text) {
            const int index = list->findText(text);
            QVERIFY(index >= 0);
            // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made
            // by the user. The signal is therefore emitted by hand after the index is set, so that
            // a handler reading the list finds the new choice.
            list->setCurrentIndex(index);
            Q_EMIT list->activated(index);
        };
        choose(table().Str_ShowTypeCB, type);
        choose(table().Str_ShowModeCB, mode);
        choose(table().Str_ShowOrderCB, order);
        // Only the last run is compared: the choices are made one after another, and the statement
        // carries all three only after the third.
        QCOMPARE(m_tableLog->sql.last(), sql);
        // The grid shows the rows of the server for device 1, in the server's order
        // (the procedures themselves are checked against worked rows elsewhere).
        QStringList expected;
        // The same statement is run directly on the database with 1 in place of :ID, and its rows
        // are put into the form gridRows() gives, trimmed and joined by "|". Row order is compared
        // as well, which is what checks the "order by" part.
        for (const QVariantList& row :
             m_db->select(cp1251::encode(QString(sql).replace(QStringLiteral(":ID"), QStringLiteral("1"))))) {
            QStringList values;
            for (const QVariant& v : row)
                values.append(v.toString().trimmed());
            expected.append(values.join(u'|'));
        }
        // Without this, an empty result on both sides would pass as equal.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(gridRows(*table().StructureDBG), expected);
    }

    void titleClickOrders()
    {
        const int before = m_tableLog->sql.size();
        const int rebuilds = tree().rebuildCount();
        // The header's signal is emitted directly, so the test does not depend on where the title
        // is on the screen. Sections count from 0, which makes 3 the quantity column.
        Q_EMIT table().StructureDBG->horizontalHeader()->sectionClicked(3); // "Кол-во"
        QCOMPARE(table().Str_ShowOrderCB->currentText(), QStringLiteral("По количеству"));
        QVERIFY(table().Str_OrderQuantityMI->isChecked());
        QVERIFY(!table().Str_OrderIDMI->isChecked());
        QCOMPARE(m_tableLog->sql.size(), before + 1);
        QCOMPARE(m_tableLog->sql.last(),
                 QStringLiteral("select * from GetStructure_AsDirect_T(:ID,'T') order by Quantity"));
        // The tree is rebuilt along with the table, once for one click.
        QCOMPARE(tree().rebuildCount(), rebuilds + 1);
        // The title of the order in force re-runs, and clears its mark as its menu item does.
        Q_EMIT table().StructureDBG->horizontalHeader()->sectionClicked(3);
        QCOMPARE(m_tableLog->sql.size(), before + 2);
        QVERIFY(!table().Str_OrderQuantityMI->isChecked());
        // The mark is gone but the order in force stays: the state, not the mark, holds the value.
        QCOMPARE(table().State.StructureOrder, StructureSort::ByQuantity);
    }

    void menuMovesTheListWithoutASecondRun()
    {
        const int before = m_tableLog->sql.size();
        // Counts choices made by the user in the list. The menu command moves the list from code,
        // which must not raise activated(), or the list's own handler could run the query a second
        // time.
        QSignalSpy listChoice(table().Str_ShowTypeCB, &QComboBox::activated);
        table().Str_TypeInDirectMI->trigger();
        QCOMPARE(table().Str_ShowTypeCB->currentText(), QStringLiteral("Конечный"));
        QCOMPARE(listChoice.count(), 0);
        // Exactly one run: the menu's own.
        QCOMPARE(m_tableLog->sql.size(), before + 1);
        QCOMPARE(m_tableLog->sql.last(),
                 QStringLiteral("select * from GetStructure_AsInDirect_TG(:ID,'T') order by ID"));
        QVERIFY(table().Str_TypeInDirectMI->isChecked() && !table().Str_TypeDirectMI->isChecked());
    }

    void itemOfTheValueInForce()
    {
        const int rebuilds = tree().rebuildCount();
        const int runs = m_tableLog->sql.size();
        table().Str_ModeMaterialsMI->trigger(); // marked: it loses its mark, the query runs again
        QCOMPARE(tree().rebuildCount(), rebuilds + 1);
        QCOMPARE(m_tableLog->sql.size(), runs + 1);
        // Neither item of the pair is marked now, so the marks alone no longer tell which depth is
        // in force.
        QVERIFY(!table().Str_ModeMaterialsMI->isChecked() && !table().Str_ModeComponentsMI->isChecked());
        QCOMPARE(table().State.StructureMode,
                 StructureDepth::ToMaterials); // the value, not the mark, decides
        QCOMPARE(m_tableLog->sql.last(),
                 QStringLiteral("select * from GetStructure_AsDirect_T(:ID,'T') order by ID"));
    }

    void relativeQuantities()
    {
        // Relative mode turns the third parameter from T to F; the fourth, the depth, stays T.
        tree().Tree_QuantityRelativeMI->trigger();
        QCOMPARE(m_treeLog->params.last(), QStringLiteral("1,1,F,T"));
        const QStringList lines = treeLines(*tree().StructureTV->model());
        QCOMPARE(lines.first(), QStringLiteral("Прибор П (1)"));
        QCOMPARE(lines.at(2), QStringLiteral("    Узел У1 (3)")); // its own quantity, not 2 x 3
        // Unmarking the marked mode leaves the group without a mark: the last value stays.
        tree().Tree_QuantityRelativeMI->trigger();
        // The query ran with F again, not with null as before the first choice at login.
        QCOMPARE(m_treeLog->params.last(), QStringLiteral("1,1,F,T"));
        tree().Tree_ModeComponentsMI->trigger();
        // Now the depth changes to F while the quantity mode, still without a mark, keeps its F:
        // the two groups are independent.
        QCOMPARE(m_treeLog->params.last(), QStringLiteral("1,1,F,F"));
    }

    void captionsFollowTheMarks()
    {
        // Name and quantity are marked from the start, so these two commands complete the caption:
        // "1 - [Прибор] Прибор П (1)" is ID, class, name and quantity.
        tree().Tree_ShowIDMI->trigger();
        tree().Tree_ShowClassMI->trigger();
        QCOMPARE(treeLines(*tree().StructureTV->model()).first(),
                 QStringLiteral("1 - [Прибор] Прибор П (1)"));
        // With every caption field unmarked the structure stays and the captions are empty.
        const int nodes = int(treeLines(*tree().StructureTV->model()).size());
        // All four fields are marked at this point, so triggering each one once unmarks it. The
        // tree is rebuilt on the way with three, two, one and then no field.
        for (QAction* a : {tree().Tree_ShowIDMI, tree().Tree_ShowClassMI, tree().Tree_ShowNameMI,
                           tree().Tree_ShowQuantityMI})
            a->trigger();
        const QStringList lines = treeLines(*tree().StructureTV->model());
        QCOMPARE(lines.size(), nodes);
        QCOMPARE(lines.first(), QString());
        // treeLines() indents a child by two spaces a level, so the line of a child with an empty
        // caption is not empty itself until it is trimmed.
        QCOMPARE(lines.at(1).trimmed(), QString());
    }

    void clickFillsTheDetailRow()
    {
        QTreeView& view = *tree().StructureTV;
        // The first child of the root, which is module 10.
        const QModelIndex module = view.model()->index(0, 0, view.model()->index(0, 0));
        // visualRect() gives a usable place to click only for a node inside the viewport.
        view.scrollTo(module);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(module).center());
        QCOMPARE(detailRow(*form().StructureSG),
                 (QStringList{QStringLiteral("10"), QStringLiteral("Модуль"), QStringLiteral("Модуль М1"),
                              QStringLiteral("2")}));
        // Moving with the keyboard does not update it.
        view.setFocus();
        // The current node moves on from module 10, yet the detail row must still show 10.
        QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(detailRow(*form().StructureSG).first(), QStringLiteral("10"));
        // A rebuild puts the root back.
        tree().Tree_ShowIDMI->trigger();
        // Showing the ID changes captions only, but it rebuilds the tree, and that is enough to
        // replace the 10 of the clicked module with the root's 1.
        QCOMPARE(detailRow(*form().StructureSG).first(), QStringLiteral("1"));
    }

    void rightClickPicksTheCompositionRow()
    {
        // Unlike the mechanism list, the composition row under a right click
        // becomes current: the menu's row commands act on it.
        DBGrid& grid = *table().StructureDBG;
        QCOMPARE(grid.currentIndex().row(), 0);
        // The point is given in window coordinates because the click goes to the window, not to
        // the viewport. It then takes the platform's route and brings the context menu request
        // with it.
        const QPoint at =
            grid.viewport()->mapTo(grid.window(), grid.visualRect(grid.model()->index(2, 1)).center());
        QTest::mouseClick(grid.window()->windowHandle(), Qt::RightButton, {}, at);
        // The menu may come only once the event loop has run, so its appearance is waited for. It
        // is hidden before the checks so that no popup stays open.
        QTRY_VERIFY(table().StrPM->isVisible());
        table().StrPM->hide();
        QCOMPARE(grid.currentIndex().row(), 2);
        // The composition by ID is 10, 11, 30, 32, so row 2 is part 30. The query's cursor has
        // moved with the grid, not just the highlight.
        QCOMPARE(m_app->dm().StructureQID->asInteger(), 30);
        QCOMPARE(m_app->dm().MechanismTID->asInteger(), 1);
    }

    void movingInTheListRerunsBothViews()
    {
        DBGrid& grid = *form().mechanismList->MechanismDBG;
        grid.setFocus();
        // One step down from device 1, the row made current at login.
        QTest::keyClick(&grid, Qt::Key_Down); // ID 10, module M1
        QCOMPARE(m_app->dm().MechanismTID->asInteger(), 10);
        QCOMPARE(m_tableLog->params.last(), QStringLiteral("10"));
        // The first parameter is the mechanism. The quantity mode and the depth chosen at login
        // are carried over to the new one.
        QCOMPARE(m_treeLog->params.last(), QStringLiteral("10,1,T,T"));
        // As a root the module counts 1, although device 1 contains 2 of it.
        QCOMPARE(treeLines(*tree().StructureTV->model()).first(), QStringLiteral("Модуль М1 (1)"));
        QCOMPARE(gridRows(*table().StructureDBG).first(), QStringLiteral("20|Узел|Узел У1|3"));
    }

    // A node deeper than the view is wide can be scrolled to and read whole,
    // near the top of a tree or far down one; the indentation and the captions
    // stay as they are.
    void deepNodesCanBeScrolledTo_data()
    {
        QTest::addColumn<int>("leavesBefore"); // parts listed before the deep branch
        QTest::newRow("deep branch first") << 0;
        QTest::newRow("deep branch after 1,500 rows") << 1500;
    }

    void deepNodesCanBeScrolledTo()
    {
        QFETCH(int, leavesBefore);
        // At 19 pixels of indentation a level, a node 40 levels down starts at least 760 pixels to
        // the right, before its caption begins.
        constexpr int depth = 40;
        // A separate database, since the rows added here would change the shared one for the other
        // tests. The first loop links 20000 to 20001 at i = 1 and 20039 to 20040 at i = 40. The
        // second adds the parts and does nothing when leavesBefore is 0. Part IDs start at 10001,
        // below 20001, so in ID order the parts precede the deep branch.
        TestDatabase db(TestDatabase::catalogue() << QStringLiteral("tests/procedures/fixture.sql"));
        // Device 20000 holds parts 10001... and the head of a chain of assemblies 20001..20040.
        db.execute(cp1251::encode(
            QStringLiteral(
                "execute block as declare i integer = 1; begin "
                "insert into TMECHANISM (ID, CLASS, NAME) values (20000, 'Прибор', 'Прибор глубокий'); "
                "while (i <= %1) do begin "
                "  insert into TMECHANISM (ID, CLASS, NAME) values (20000 + :i, 'Узел', 'Узел уровня ' || "
                ":i); "
                "  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (19999 + :i, "
                "20000 + :i, 1); "
                "  i = i + 1; end "
                "i = 1; while (i <= %2) do begin "
                "  insert into TMECHANISM (ID, CLASS, NAME) values (10000 + :i, 'Деталь', 'Шайба ' || :i); "
                "  insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (20000, 10000 + "
                ":i, 2); "
                "  i = i + 1; end "
                "end")
                .arg(depth)
                .arg(leavesBefore)));
        // The logs point at queries of the program about to be closed, so they go first. They are
        // not made again: this test reads the model, not the statements.
        m_treeLog.reset();
        m_tableLog.reset();
        m_app.reset(); // it goes back to its folder: before the next one leaves for its own
        m_app = std::make_unique<AppHarness>(db);
        m_app->show();
        m_app->login(0, QStringLiteral("admin"));
        QVERIFY(m_app->selectMechanism(20000));

        form().StructurePC->setCurrentWidget(form().TreeTS);
        QTreeView& view = *tree().StructureTV;
        StructureTreeModel& model = *tree().model;
        // The root, the chain and the parts: 41 nodes in the first case and 1541 in the second.
        QCOMPARE(model.tree().size(), 1 + depth + leavesBefore);
        // The last node of the model is the end of the chain only if the parts come before the
        // branch; the ID check that follows confirms it.
        const QModelIndex deepest = model.nodeIndex(model.tree().size() - 1);
        QCOMPARE(model.record(deepest)->ID, 20000 + depth);
        QCOMPARE(model.data(deepest).toString(), QStringLiteral("Узел уровня %1 (1)").arg(depth));
        QCOMPARE(view.indentation(), 19);

        // Scrolled down to it and then sideways as far as the bar goes, the
        // node's whole caption is in the view.
        view.scrollTo(deepest);
        // Lets the pending layout work run, so that the range of the horizontal bar read next is
        // up to date.
        QCoreApplication::processEvents();
        QScrollBar& sideways = *view.horizontalScrollBar();
        // A maximum of 0 would mean that everything fits without scrolling, and the check below
        // would then show nothing about deep nodes.
        QVERIFY(sideways.maximum() > 0);
        sideways.setValue(sideways.maximum());
        // The width is measured from the text and not taken from the cell: a cell too narrow for
        // its caption could lie inside the view while the caption is cut short.
        const int textWidth = view.fontMetrics().horizontalAdvance(model.data(deepest).toString());
        const QRect cell = view.visualRect(deepest);
        // Both ends count: the caption must not begin left of the viewport, nor end beyond its
        // right edge.
        QVERIFY2(cell.left() >= 0 && cell.left() + textWidth <= view.viewport()->width(),
                 qPrintable(QStringLiteral("caption from %1 to %2, view %3 wide")
                                .arg(cell.left())
                                .arg(cell.left() + textWidth)
                                .arg(view.viewport()->width())));
    }

    void emptyListLeavesNoNodes()
    {
        // With no class shown the mechanism list has no current row. The composition query is
        // still opened, with a null ID, and returns no rows; it is not left closed.
        form().mechanismList->Mech_ShowNothingMI->trigger();
        QCOMPARE(tree().model->rowCount(), 0);
        QVERIFY(m_app->dm().StructureQ->isActive());
        QVERIFY(m_app->dm().StructureQ->paramByName(QStringLiteral("ID")).isNull());
        QCOMPARE(gridRows(*table().StructureDBG), QStringList());
        // The count covers the whole run, so any message box raised by the empty list would make
        // it 3.
        QCOMPARE(m_app->watcher().seen().size(), 2); // the login and the welcome: no message since
    }
};

TARVELA_DB_TEST_MAIN(TestStructure)
#include "test_structure.moc"
