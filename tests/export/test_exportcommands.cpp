// Copy, export, print and PDF as the user runs them in the whole program, on
// a fixture catalogue whose mechanism list has 10,000 rows and whose names hold
// what CSV must quote. What the files hold is read back by programs of their own
// and compared with what the views show.
#include "app/ExportInstall.h"
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "export/ExportCommands.h"
#include "stats/PieChart.h"
#include "stats/StatUnit.h"
#include "support/AppHarness.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "usage/CompareUnit.h"
#include "usage/UsageCommands.h"
#include "usage/UsageUnit.h"

#include "ReadBack.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// Runs the copy, export, print and PDF commands of the program's views and compares the clipboard
// and the files with what the models show. One database serves the whole class, while init()
// starts and logs in a new program for each test, and cleanup() fails a test in which an
// unexpected window turned up. The commands open modal windows and return when these have closed,
// so a test first queues its answers with watcher().then() and invokes the command afterwards. The
// expected content comes from gridRows() and gridTitles() for grids and from collect() for trees,
// and in places from the database or from literals.
ExportCommands& commandsOf(QAbstractItemView* view)
{
    auto* commands = view->findChild<ExportCommands*>();
    // The function returns a reference, so there is nothing to hand back when the view has no
    // commands; qFatal ends the whole run here with a message instead of a null dereference later.
    if (!commands)
        qFatal("no export commands on the view");
    return *commands;
}

// Every row of a grid as it shows them, values without their padding.
QList<QStringList> gridRows(QAbstractItemView& grid)
{
    // Works on the rows the model reports at the time of the call. The mechanism list starts with
    // its first rows only, so a test that wants all 10,000 calls this after the export has fetched
    // them.
    QAbstractItemModel& m = *grid.model();
    QList<QStringList> rows;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList values;
        for (int c = 0; c < m.columnCount(); ++c)
            values.append(m.index(r, c).data().toString().trimmed());
        rows.append(values);
    }
    return rows;
}

QStringList gridTitles(QAbstractItemView& grid)
{
    QStringList titles;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        titles.append(grid.model()->headerData(c, Qt::Horizontal).toString());
    return titles;
}

// The nodes of the tree as shown, in pre-order: level, record and caption.
struct ShownNode
{
    // Counted from the node where collect() started, not from the root of the model: a subtree
    // copied from deep in the tree begins at 0 again.
    int level;
    TData data;
    QString caption;
};
// Adds the node itself before its children, which is the order of lines in the copied text and in
// the files. The record is dereferenced unchecked, so the index must be a valid one of this model.
void collect(const StructureTreeModel& m, const QModelIndex& index, int level, QList<ShownNode>& out)
{
    out.append({level, *m.record(index), index.data().toString()});
    for (int r = 0; r < m.rowCount(index); ++r)
        collect(m, m.index(r, 0, index), level + 1, out);
}

// In viewport coordinates, which is why the clicks are sent to the viewport and not to the view.
QRect rowRect(QAbstractItemView& view, int row)
{
    return view.visualRect(view.model()->index(row, 0));
}

} // namespace

// The database is made once in initTestCase() and kept for the whole run, so a test that changed
// the catalogue would change what later tests find. The program on top of it is made anew in
// init().
class TestExportCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Declared after the database it is built on, so that it is also destroyed before it.
    std::unique_ptr<AppHarness> m_app;
    // One folder for the whole run. The tests use different file names in it, because choosing a
    // file that exists brings up the question whether to replace it, which
    // cancelInTheProgressWindow() alone answers.
    QTemporaryDir m_dir;

    TMainForm& form() { return m_app->form(); }
    DBGrid& list() { return *form().mechanismList->MechanismDBG; }
    StructureTable& table() { return *form().structureTable; }
    StructureTreePage& tree() { return *form().structureTree; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        // Shares with a decimal comma, as in the Russian locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_db = std::make_unique<TestDatabase>(TestDatabase::catalogue() << u"tests/export/fixture.sql"_s);
    }

    void init()
    {
        // No progress window unless a test waits for one: a modal window nobody expects is refused.
        ProgressWindow::setShowDelay(std::numeric_limits<int>::max());
        // The show delay set just above belongs to the class ProgressWindow and not to this
        // harness. It outlives a test, so it has to be set again here after a test that lowered it
        // to 0.
        m_app = std::make_unique<AppHarness>(*m_db);
        m_app->show();
        m_app->login(0, u"admin"_s);
        // The tests of the table and the tree count on the mechanism 1 being current from the
        // start; its ID and name appear in the titles they expect.
        QCOMPARE(m_app->dm().MechanismTID->asInteger(), 1);
        // The keys go to the main window again once the welcome box is gone.
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));
    }

    void cleanup()
    {
        // Printed before the comparison because a failing QCOMPARE returns at once, and the bare
        // count would not tell which window it was.
        for (const auto& seen : m_app->watcher().seen())
            if (!seen.expected)
                qWarning() << "unexpected" << seen.className << seen.title << seen.text;
        QCOMPARE(m_app->watcher().unexpected(), 0);
        m_app.reset();
    }

    // Three views with two key sequences each make six rows. The third column is the title of the
    // window that the keys must open.
    void commandsInMenusAndKeys_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("dialog");
        for (const char* view : {"list", "table", "tree"}) {
            QTest::addRow("%s, Ctrl+E", view)
                << QString::fromLatin1(view) << QKeySequence(u"Ctrl+E"_s) << u"Экспорт"_s;
            QTest::addRow("%s, Ctrl+P", view)
                << QString::fromLatin1(view) << QKeySequence(u"Ctrl+P"_s) << u"Предварительный просмотр"_s;
        }
    }
    void commandsInMenusAndKeys()
    {
        QFETCH(QString, view);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, dialog);
        QAbstractItemView* widget = &list();
        QMenu* menu = form().mechanismList->MechPM;
        if (view == u"table") {
            widget = table().StructureDBG;
            menu = table().StrPM;
        } else if (view == u"tree") {
            // The tree is on a page of its own, and a widget on a hidden page cannot take the
            // focus that the keys need.
            form().StructurePC->setCurrentWidget(form().TreeTS);
            widget = tree().StructureTV;
            menu = tree().TreePM;
        }
        QStringList captions;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                captions.append(a->text());
        for (const QString& caption :
             {u"Копировать"_s, u"Экспорт..."_s, u"Печать..."_s, u"Сохранить в PDF..."_s})
            QVERIFY2(captions.contains(caption), qPrintable(caption));
        QCOMPARE(commandsOf(widget).CopyMI->shortcut(), QKeySequence(u"Ctrl+C"_s));

        widget->setFocus();
        // The list, the table and the tree each have commands with the same shortcuts, so the keys
        // are sent only once the view under test really has the focus.
        QTRY_VERIFY(widget->hasFocus());
        m_app->watcher().then(ModalWatcher::rejectDialog());
        const qsizetype before = m_app->watcher().seen().size();
        QTest::keySequence(widget, keys);
        // Exactly one more window: none would mean that the keys reached no command or were
        // ambiguous, two that more than one view answered them.
        QCOMPARE(m_app->watcher().seen().size(), before + 1);
        QCOMPARE(m_app->watcher().seen().last().title, dialog);
    }

    void copyThreeRows()
    {
        // Row 1 clicked, then two more with Shift+Down: the selection holds all three.
        DBGrid& grid = list();
        grid.setFocus();
        // Row 1 counts from zero: the device 1 is in row 0 and the click lands on the mechanism
        // 10. Two steps down extend the selection over 20 to 30, which becomes the current row.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rowRect(grid, 1).center());
        QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(m_app->dm().MechanismTID->asInteger(), 30); // the dataset follows the current row
        // Emptied first, so that text left from an earlier copy cannot pass for the result.
        QApplication::clipboard()->clear();
        QTest::keySequence(&grid, QKeySequence::Copy);
        const QList<QStringList> shown = gridRows(grid);
        QString expected = gridTitles(grid).join(u'\t') + u'\n';
        for (int r = 1; r <= 3; ++r)
            expected += shown[r].join(u'\t') + u'\n';
        QCOMPARE(QApplication::clipboard()->text(), expected);
        // The same text once more as a literal, so that a mistake shared by the grid and the copy
        // would show. The semicolon in the name stays unquoted, since tabs part the columns here,
        // and the last line ends with a line break too.
        QCOMPARE(QApplication::clipboard()->text(),
                 u"ID\tКласс\tНазвание\n10\tМодуль\tБлок питания\n20\tУзел\tПлата управления\n"
                 "30\tДеталь\tВинт М4; оцинкованный\n"_s);

        // Without a selection the current row alone.
        grid.selectionModel()->clearSelection();
        // clearSelection() leaves the current index where it was, so the copy falls back to row 3,
        // the mechanism 30, still with the titles above it.
        QTest::keySequence(&grid, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(),
                 u"ID\tКласс\tНазвание\n30\tДеталь\tВинт М4; оцинкованный\n"_s);
    }

    void copySubtree()
    {
        form().StructurePC->setCurrentWidget(form().TreeTS);
        QTreeView& view = *tree().StructureTV;
        const StructureTreeModel& model = *tree().model;
        // The first child of the root, so that the copy starts inside the tree. Its line must have
        // no tab in front although the node is one level down.
        const QModelIndex unit = model.index(0, 0, model.index(0, 0));
        QCOMPARE(unit.data().toString(), u"Блок питания (2)"_s);
        view.setFocus();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(unit).center());
        QCOMPARE(view.currentIndex(), unit);
        QTest::keySequence(&view, QKeySequence::Copy);

        QList<ShownNode> nodes;
        collect(model, unit, 0, nodes);
        QVERIFY(nodes.size() >= 4);
        QString expected;
        // Both characters of a line break turn into a blank of their own, so that a node stays on
        // one line. The name "Шайба\r\nпружинная" therefore comes out with two blanks, as the
        // literal below expects.
        for (const ShownNode& n : std::as_const(nodes))
            expected += QString(n.level, u'\t') +
                        QString(n.caption).replace(u'\r', u' ').replace(u'\n', u' ') + u'\n';
        QCOMPARE(QApplication::clipboard()->text(), expected);
        QVERIFY(expected.contains(u"\n\tШайба  пружинная (4)\n"_s));
        QVERIFY(expected.contains(u"\n\t\tКольцо \"уплотнительное\" (6)\n"_s));
    }

    void listToCsvFetchesEveryRow()
    {
        DBGrid& grid = list();
        QVERIFY(!grid.dataset()->allFetched()); // the grid has read its first rows only
        const QString file = path(u"list.csv"_s);
        QStringList dialogTitle;
        m_app->watcher().then(ModalWatcher::chooseFile(file, &dialogTitle));
        invoke(commandsOf(&grid).ExportMI);
        QCOMPARE(dialogTitle.value(0), u"Экспорт"_s);
        QVERIFY(grid.dataset()->allFetched());

        const QList<QStringList> records = readback::csvRecords(file);
        // One record with the title, one with the column titles and 10,000 rows. The rows
        // therefore start at index 2, which the offsets below use.
        QCOMPARE(records.size(), 10002);
        // The title has commas in it but stays one field, because the fields are parted by
        // semicolons.
        QCOMPARE(records[0].size(), 1);
        QVERIFY2(
            records[0][0].startsWith(u"Список механизмов — Приборы, Модули, Узлы, Детали, Материалы — "_s),
            qPrintable(records[0][0]));
        QCOMPARE(records[1], gridTitles(grid));
        QCOMPARE(records.mid(2), gridRows(grid));
        // What the database holds, line breaks and quotes included.
        const QList<QVariantList> stored = m_db->select("select ID, CLASS, NAME from TMECHANISM order by ID");
        QCOMPARE(stored.size(), 10000);
        for (int i = 0; i < stored.size(); ++i) {
            const QStringList expected{stored[i][0].toString(), stored[i][1].toString().trimmed(),
                                       stored[i][2].toString().trimmed()};
            QCOMPARE(records[i + 2], expected);
        }
        // Index 6 less the two leading records is the fifth mechanism, after 1, 10, 20 and 30. Its
        // name has a line break inside, which must come back as part of the field and not start a
        // new record.
        QCOMPARE(records[6], (QStringList{u"31"_s, u"Деталь"_s, u"Шайба\r\nпружинная"_s}));
    }

    void tableToXlsxAsShown()
    {
        // Three settings away from those that tableToPdf() finds after the start. The title has to
        // name the ones in force: "Полный, До деталей, По названию".
        invoke(table().Str_TypeFullMI);
        invoke(table().Str_ModeComponentsMI);
        invoke(table().Str_OrderNameMI);
        DBGrid& grid = *table().StructureDBG;
        const QString file = path(u"table.xlsx"_s);
        m_app->watcher().then(ModalWatcher::chooseFile(file));
        invoke(commandsOf(&grid).ExportMI);

        const QJsonObject x = readback::xlsxContent(file);
        QCOMPARE(x[u"sheets"_s].toArray(), QJsonArray{u"Состав 1"_s});
        QVERIFY2(
            x[u"title"_s].toString().startsWith(
                u"Состав механизма 1 «Стенд \"Контроль-1\"; поверочный» — Полный, До деталей, По названию — "_s),
            qPrintable(x[u"title"_s].toString()));
        QCOMPARE(x[u"freeze"_s].toString(), u"A2"_s);
        const QJsonArray rows = x[u"rows"_s].toArray();
        const QList<QStringList> shown = gridRows(grid);
        QVERIFY(shown.size() >= 5);
        // One row more than the grid, for the column titles. Unlike in CSV, the title is not a row
        // here but a property of the workbook, and the frozen cell A2 keeps the title row in view.
        QCOMPARE(rows.size(), shown.size() + 1);
        QCOMPARE(rows[0].toArray(), QJsonArray::fromStringList(gridTitles(grid)));
        for (int r = 0; r < shown.size(); ++r) {
            const QJsonArray cells = rows[r + 1].toArray();
            const QJsonArray types = x[u"types"_s].toArray()[r + 1].toArray();
            // The type is checked apart from the value: a number stored as text would look the
            // same in the grid's text but could not be summed in a spreadsheet. The columns 0 and
            // 3 hold the ID and the quantity.
            QCOMPARE(types[0].toString(), u"int"_s);
            QCOMPARE(types[3].toString(), u"int"_s);
            QCOMPARE((QStringList{QString::number(cells[0].toInteger()), cells[1].toString(),
                                  cells[2].toString(), QString::number(cells[3].toInteger())}),
                     shown[r]);
        }
    }

    void treeToCsvAndXlsx()
    {
        // Changes how the nodes are captioned, while the files must still hold the plain name from
        // the record, with the ID and the quantity in columns of their own.
        invoke(tree().Tree_ShowIDMI);
        const StructureTreeModel& model = *tree().model;
        QList<ShownNode> nodes;
        collect(model, model.index(0, 0), 0, nodes);
        QCOMPARE(nodes.size(), 8);

        const QString csv = path(u"tree.csv"_s);
        m_app->watcher().then(ModalWatcher::chooseFile(csv));
        invoke(commandsOf(tree().StructureTV).ExportMI);
        const QList<QStringList> records = readback::csvRecords(csv);
        QVERIFY2(
            records.value(0).value(0).startsWith(
                u"Дерево состава механизма 1 «Стенд \"Контроль-1\"; поверочный» — До материалов, количество абсолютное — "_s),
            qPrintable(records.value(0).value(0)));
        QCOMPARE(records.value(1), (QStringList{u"Уровень"_s, u"ID"_s, u"Название"_s, u"Кол-во"_s}));
        QCOMPARE(records.size(), nodes.size() + 2);
        // The whole tree is collected from the root at level 0, and that same number goes into the
        // first column. This is how a flat CSV file keeps the structure.
        for (int i = 0; i < nodes.size(); ++i)
            QCOMPARE(records[i + 2],
                     (QStringList{QString::number(nodes[i].level), QString::number(nodes[i].data.ID),
                                  nodes[i].data.Name, QString::number(nodes[i].data.Quantity)}));

        const QString xlsx = path(u"tree.xlsx"_s);
        m_app->watcher().then(ModalWatcher::chooseFile(xlsx));
        invoke(commandsOf(tree().StructureTV).ExportMI);
        const QJsonObject x = readback::xlsxContent(xlsx);
        QCOMPARE(x[u"sheets"_s].toArray(), QJsonArray{u"Дерево 1"_s});
        const QJsonArray rows = x[u"rows"_s].toArray();
        const QJsonArray indents = x[u"indents"_s].toArray();
        QCOMPARE(rows.size(), nodes.size() + 1);
        for (int i = 0; i < nodes.size(); ++i) {
            QCOMPARE(rows[i + 1].toArray(), (QJsonArray{nodes[i].level, nodes[i].data.ID, nodes[i].data.Name,
                                                        nodes[i].data.Quantity}));
            // Column 2 is the name. Its cell is indented by the level, so the sheet shows the tree
            // as well as stating the level in the first column.
            QCOMPARE(indents[i + 1].toArray()[2].toInt(), nodes[i].level);
        }
    }

    void printPreviewOfTheTable()
    {
        int pages = -1;
        QString title;
        // Runs while the preview is open, since PrintMI returns only after the dialog has closed.
        // If there is no preview widget, pages stays at -1 and the comparison below fails.
        m_app->watcher().then([&](QWidget* w) {
            title = w->windowTitle();
            if (auto* preview = w->findChild<QPrintPreviewWidget*>())
                pages = preview->pageCount();
            static_cast<QDialog*>(w)->reject();
        });
        invoke(commandsOf(table().StructureDBG).PrintMI);
        QCOMPARE(title, u"Предварительный просмотр"_s);
        QCOMPARE(pages, 1);
    }

    void tableToPdf()
    {
        const QString file = path(u"table.pdf"_s);
        QStringList dialogTitle;
        m_app->watcher().then(ModalWatcher::chooseFile(file, &dialogTitle));
        invoke(commandsOf(table().StructureDBG).PdfMI);
        QCOMPARE(dialogTitle.value(0), u"Сохранить в PDF"_s);
        // Blank lines are dropped, so the indexes below count printed lines: program name, title,
        // options, date, column titles, then the rows, with the page number last. The value()
        // calls turn a missing page or line into a failed comparison instead of a crash.
        const QStringList lines = readback::lines(readback::pdfPages(file).value(0));
        QCOMPARE(lines.value(0), u"Zorv - \"Tarvela\""_s);
        QCOMPARE(lines.value(1), u"Состав механизма 1 «Стенд \"Контроль-1\"; поверочный»"_s);
        QCOMPARE(lines.value(2), u"Прямой, До материалов, По ID"_s);
        QVERIFY(lines.value(3).startsWith(u"Дата: "_s + QDate::currentDate().toString(u"dd.MM.yyyy"_s)));
        QVERIFY(readback::hasCells(lines.value(4), gridTitles(*table().StructureDBG)));
        const QList<QStringList> shown = gridRows(*table().StructureDBG);
        QCOMPARE(shown.size(), 2);
        QVERIFY(readback::hasCells(lines.value(5), shown[0]));
        QVERIFY(readback::hasCells(lines.value(6), shown[1]));
        QCOMPARE(lines.last(), u"Стр. 1 из 1"_s);
    }

    void tenThousandRowsToPdf()
    {
        const QString file = path(u"list.pdf"_s);
        m_app->watcher().then(ModalWatcher::chooseFile(file));
        invoke(commandsOf(&list()).PdfMI);
        const QStringList pages = readback::pdfPages(file);
        const int count = readback::pdfPageCount(file);
        QVERIFY(count > 100);
        QCOMPARE(pages.size(), count);
        const QList<QStringList> shown = gridRows(list());
        QCOMPARE(shown.size(), 10000);
        // Runs on across the pages and is never reset, so a row lost, repeated or out of order at
        // a page break makes the next line differ from the row expected.
        int next = 0;
        QList<int> rowsPerPage;
        for (int p = 0; p < count; ++p) {
            QStringList lines = readback::lines(pages[p]);
            if (p == 0) {
                QCOMPARE(lines.value(1), u"Список механизмов"_s);
                QCOMPARE(lines.value(2), u"Приборы, Модули, Узлы, Детали, Материалы"_s);
                // Drops the four lines that stand on the first page alone: program name, title,
                // options and date. From here on all pages have the same layout.
                lines = lines.mid(4);
            }
            // The header row on every page, the page's number at its foot.
            QVERIFY2(readback::hasCells(lines.value(0), {u"ID"_s, u"Класс"_s, u"Название"_s}),
                     qPrintable(lines.value(0)));
            QCOMPARE(lines.last(), u"Стр. %1 из %2"_s.arg(p + 1).arg(count));
            int onPage = 0;
            // Leaves out the column titles at the top and the page number at the foot. The lines
            // between must be one per row, so a row printed over two lines would fail as well.
            for (const QString& line : lines.mid(1, lines.size() - 2)) {
                QVERIFY2(next < shown.size() && readback::hasCells(line, shown[next]),
                         qPrintable(u"page %1: %2"_s.arg(p + 1).arg(line)));
                ++next;
                ++onPage;
            }
            rowsPerPage.append(onPage);
        }
        QCOMPARE(next, shown.size()); // every row once, in order
        // No page is left part empty but the last.
        for (int p = 1; p + 1 < count; ++p)
            QCOMPARE(rowsPerPage[p], rowsPerPage[1]);
        QVERIFY(rowsPerPage[0] < rowsPerPage[1]);
        QVERIFY(rowsPerPage.last() >= 1 && rowsPerPage.last() <= rowsPerPage[1]);
    }

    void statistics()
    {
        const QString file = path(u"stats.pdf"_s);
        QString text;
        QImage picture;
        // Runs inside the click on StatB, while the statistics window is open. The copy puts both
        // text and picture on the clipboard, and both are taken here, before the window is closed.
        m_app->watcher().then([&](QWidget* w) {
            auto* stats = w->findChild<StatExportCommands*>();
            QVERIFY(stats);
            QTest::keySequence(w, QKeySequence::Copy);
            text = QApplication::clipboard()->text();
            picture = QApplication::clipboard()->image();
            static_cast<QDialog*>(w)->reject();
        });
        form().StatB->click();
        // The window keeps its chart when it closes: its PDF is made from there.
        m_app->watcher().then(ModalWatcher::chooseFile(file));
        invoke(m_app->units().StatForm->findChild<StatExportCommands*>()->Stat_PdfMI);
        QCOMPARE(picture.size(), m_app->units().StatForm->StatDBC->size());
        QStringList expected{u"Класс\tКоличество\tДоля, %"_s};
        // The expected shares are worked out from the database: the number out of 10,000
        // mechanisms in percent, rounded to two decimals, without trailing zeros and with the
        // locale's comma. So 9994 becomes 99,94 and the total is plain 100.
        for (const QVariantList& row : m_db->select("select CLASS, NUMBER from GetStatistics_AsRegistered")) {
            const double share = row[1].toDouble() * 100.0 / 10000.0;
            expected.append(u"%1\t%2\t%3"_s.arg(row[0].toString().trimmed(), row[1].toString(),
                                                QLocale().toString(std::round(share * 100) / 100, 'g', 15)));
        }
        expected.append(u"Всего\t10000\t100"_s);
        QCOMPARE(text, expected.join(u'\n') + u'\n');

        const QStringList lines = readback::lines(readback::pdfPages(file).value(0));
        QCOMPARE(lines.value(1), u"Общее количество механизмов"_s);
        QVERIFY(lines.contains(u"Стр. 1 из 1"_s));
        // Column titles wider than their values are printed whole.
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return readback::hasCells(l, {u"Класс"_s, u"Количество"_s, u"Доля, %"_s});
        }));
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            // The materials are 9994 of the 10,000 mechanisms. The decimal comma must be in the
            // PDF too, as in the copied text.
            return readback::hasCells(l, {u"Материал"_s, u"9994"_s, u"99,94"_s});
        }));
    }

    void whereUsedAndCompareWindows()
    {
        // The windows of another part of the program, through the same commands.
        auto* usage = form().findChild<UsageCommands*>();
        QVERIFY(usage);
        // Positions count from zero: after 1, 10, 20, 30 and 31 the sixth mechanism is 32. The
        // where-used window and the sheet name "Итого 32" depend on it.
        m_app->dm().MechanismT->moveTo(5);
        QCOMPARE(m_app->dm().MechanismTID->asInteger(), 32);
        invoke(usage->UsageMI);
        QTreeView& where = *usage->UsageForm->UsageTV;
        QVERIFY(where.model()->rowCount() == 1);
        invoke(commandsOf(&where).CopyMI);
        QList<ShownNode> nodes;
        collect(*usage->UsageForm->UsageModel, where.model()->index(0, 0), 0, nodes);
        QCOMPARE(nodes.size(), 3); // the ring's assembly, its module, the device
        QString expected;
        for (const ShownNode& n : std::as_const(nodes))
            expected += QString(n.level, u'\t') + n.caption + u'\n';
        QCOMPARE(QApplication::clipboard()->text(), expected);

        const QString totals = path(u"totals.xlsx"_s);
        m_app->watcher().then(ModalWatcher::chooseFile(totals));
        invoke(commandsOf(usage->UsageForm->TotalsSG).ExportMI);
        const QJsonObject x = readback::xlsxContent(totals);
        QCOMPARE(x[u"sheets"_s].toArray(), QJsonArray{u"Итого 32"_s});
        // The options read as the window shows its caption, without the Alt letter's mark
        // and without the colon.
        QVERIFY2(x[u"title"_s].toString().contains(u" — Итого в механизмах верхнего уровня — "_s),
                 qPrintable(x[u"title"_s].toString()));
        const QList<QStringList> shown = gridRows(*usage->UsageForm->TotalsSG);
        QCOMPARE(shown.size(), 1);
        const QJsonArray row = x[u"rows"_s].toArray()[1].toArray();
        QCOMPARE(row, (QJsonArray{shown[0][0].toInt(), shown[0][1], shown[0][2], shown[0][3].toInt()}));
        // Checked as literals besides the grid's own values, so that the total of 6 in the device
        // 1 is pinned and not merely repeated from the window.
        QCOMPARE(row, (QJsonArray{1, u"Прибор"_s, u"Стенд \"Контроль-1\"; поверочный"_s, 6}));
        usage->UsageForm->close();

        TCompareForm& compare = *usage->CompareForm;
        compare.setMechanisms({.ID = 1, .Quantity = 1, .Class = u"Прибор"_s, .Name = u"Стенд"_s},
                              {.ID = 10, .Quantity = 1, .Class = u"Модуль"_s, .Name = u"Блок питания"_s});
        // The two mechanisms are handed over directly and not picked in the window, so the table
        // is filled by this call before the export.
        compare.RefreshCompare();
        const QString csv = path(u"compare.csv"_s);
        m_app->watcher().then(ModalWatcher::chooseFile(csv));
        invoke(commandsOf(compare.CompareSG).ExportMI);
        const QList<QStringList> records = readback::csvRecords(csv);
        QVERIFY2(records.value(0).value(0).startsWith(u"Сравнение составов: "_s),
                 qPrintable(records.value(0).value(0)));
        QCOMPARE(records.value(1), gridTitles(*compare.CompareSG));
        QCOMPARE(records.mid(2), gridRows(*compare.CompareSG));
        // More than the title, the column titles and a single row, so the comparison with the grid
        // just above had at least two rows to work on.
        QVERIFY(records.size() > 3);

        compare.OnlyDiffCB->setChecked(true);
        const QString differences = path(u"differences.csv"_s);
        m_app->watcher().then(ModalWatcher::chooseFile(differences));
        invoke(commandsOf(compare.CompareSG).ExportMI);
        // The first field of the first record is the title, which has to tell that rows were left
        // out; the rows themselves are not compared here.
        const QString line = readback::csvRecords(differences).value(0).value(0);
        QVERIFY2(line.contains(u", только различия — "_s), qPrintable(line));
    }

    void failureShownWithTheFileName()
    {
        const QString file = path(u"нет такой папки/list.csv"_s);
        m_app->watcher().then(ModalWatcher::press(QMessageBox::Ok));
        // Calls exportTo() with a path, since this is about the failure and not the choice of a
        // file. The folder does not exist, and runGuarded turns the error into the message box
        // that the queued answer closes with OK.
        runGuarded([&] { commandsOf(&list()).exportTo(file, ExportFormat::Csv); });
        const ModalWatcher::Seen& box = m_app->watcher().seen().last();
        QCOMPARE(box.className, u"QMessageBox"_s);
        QCOMPARE(box.title, u"Zorv - \"Tarvela\""_s);
        // The path in the message has the separators of the platform, so the expected one is
        // converted the same way.
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(file)), qPrintable(box.text));
        QVERIFY(!QFile::exists(file));
    }

    void cancelInTheProgressWindow()
    {
        // The list to PDF, with the progress windows at once: one while the rows
        // are read (too short to answer), one while some hundred pages are painted.
        ProgressWindow::setShowDelay(0);
        const QString file = path(u"cancelled.pdf"_s);
        // Known content in the target file, so that a cancelled export can be shown to leave the
        // earlier file byte for byte as it was.
        const QByteArray old = "the file that was there before";
        QFile before(file);
        QVERIFY(before.open(QIODevice::WriteOnly));
        QCOMPARE(before.write(old), old.size());
        before.close();
        m_app->watcher().then(ModalWatcher::chooseFile(file));
        m_app->watcher().then(ModalWatcher::press(QMessageBox::Yes)); // replace it
        // The progress windows are left to themselves (each may be seen more than
        // once); the one of the painting is cancelled as soon as it is there.
        for (int i = 0; i < 50; ++i)
            m_app->watcher().then([](QWidget*) {});
        // Keeps the text of the window that was cancelled and serves as the mark that it has been
        // done: once it is filled, later ticks of the timer do nothing.
        QString label;
        // The export does not return until it is finished or cancelled, so the click has to come
        // from an event handled meanwhile. The timer looks every 5 ms for an active progress
        // window and goes by its label, which tells the painting from the reading of rows.
        QTimer canceller;
        canceller.setInterval(5);
        connect(&canceller, &QTimer::timeout, this, [&] {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (progress && progress->isVisible() &&
                progress->labelText().startsWith(u"Сохранение в PDF..."_s) && label.isEmpty()) {
                label = progress->labelText();
                progress->findChild<QPushButton*>()->click();
            }
        });
        canceller.start();
        invoke(commandsOf(&list()).PdfMI);
        QVERIFY2(label.startsWith(u"Сохранение в PDF..."_s), qPrintable(label));
        QVERIFY(before.open(QIODevice::ReadOnly));
        QCOMPARE(before.readAll(), old);
        // Hidden files are listed too, so a partly written file left beside the target under a
        // name beginning the same way would fail this.
        QCOMPARE(QDir(m_dir.path()).entryList({u"cancelled*"_s}, QDir::Files | QDir::Hidden),
                 QStringList{u"cancelled.pdf"_s});
    }
};

TARVELA_DB_TEST_MAIN(TestExportCommands)
#include "test_exportcommands.moc"
