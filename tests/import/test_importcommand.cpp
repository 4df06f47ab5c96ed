// The import command in the program: the administrator's menu item, the
// dialogs, the error list and its export, the store; and the round trip of
// files this program exported.

#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "editing/CatalogueEditor.h"
#include "export/ExportCommands.h"
#include "import/ImportCheck.h"
#include "import/ImportCommands.h"
#include "import/ImportUnit.h"
#include "support/AppHarness.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "usage/CompareUnit.h"
#include "usage/UsageModels.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <limits>
#include <map>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

// The commands are found as a child of the view they export. Returning a reference leaves no way
// to report a missing one, so qFatal ends the program with a message instead of letting a null
// pointer travel on.
ExportCommands& commandsOf(QAbstractItemView* view)
{
    auto* commands = view->findChild<ExportCommands*>();
    if (!commands)
        qFatal("no export commands on the view");
    return *commands;
}

// Writes the text as Windows-1251. Pure ASCII has the same bytes in UTF-8, which is why the
// mapping test expects Utf8 for its file of digits and Windows1251 for the one with Russian words.
void writeFile(const QString& name, const QString& text)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(cp1251::encode(text));
}

void press(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    // Clicks the real button, so the dialog runs its own handling of it. The button asked for must
    // be in the dialog's box.
    buttons->button(which)->click();
}

// The composition rows under some mechanisms, at every depth: "whole constituent quantity".
QStringList compositionBelow(const TestDatabase& db, const QList<qint32>& tops)
{
    // Reads the table once into whole → part → quantity and walks it from the given tops. The
    // result carries IDs, quantities and the names of the parts, so two catalogues compare equal
    // only if these agree at every depth.
    std::map<qint64, std::map<qint64, qint64>> down;
    for (const QVariantList& r : db.select("select MECHANISM_ID, CONSTITUENT_ID, QUANTITY from TCOMPOSITION"))
        down[r[0].toLongLong()][r[1].toLongLong()] = r[2].toLongLong();
    QStringList rows;
    QSet<qint64> seen;
    QList<qint64> todo(tops.cbegin(), tops.cend());
    while (!todo.isEmpty()) {
        const qint64 id = todo.takeLast();
        // A part used in several places is expanded once. This also ends the walk if the rows
        // should form a loop.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // For a part without a composition, down[id] makes an empty entry and the loop adds
        // nothing.
        for (const auto& [part, quantity] : down[id]) {
            rows.append(u"%1 %2 %3 %4"_s.arg(id).arg(part).arg(quantity).arg(db.mechanismName(int(part))));
            todo.append(part);
        }
    }
    // The stack gives the rows in the order of the walk; sorting makes the lists comparable.
    rows.sort();
    return rows;
}

} // namespace

class TestImportCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    static ImportCommands& commands(AppHarness& app)
    {
        // The import commands hang on the main form, one level of search from the harness; as
        // above, a missing object ends the program.
        auto* commands = app.form().findChild<ImportCommands*>();
        if (!commands)
            qFatal("no import commands");
        return *commands;
    }

private Q_SLOTS:
    // Runs before each test. With the longest possible delay no progress window comes up among the
    // dialogs that the watcher has been told to expect.
    void init() { ProgressWindow::setShowDelay(std::numeric_limits<int>::max()); }

    void mappingDialogChoosesRoles()
    {
        // Three columns of plain numbers without a header, so there is nothing to recognise the
        // roles by and the test has to choose them as a user would.
        const QString file = path(u"bare.csv"_s);
        writeFile(file, u"7\t4\t2\n7\t5\t1\n"_s);
        ImportSource source;
        source.fileName = file;
        TImportForm form(source, 3);
        // The form fills in its own copy of the source with what it has found; the test's source
        // still has no separator set.
        QCOMPARE(form.source().csv.separator, QChar(u'\t'));
        QCOMPARE(form.source().csv.encoding, CsvEncoding::Utf8);
        // -1 stands for a file without a header row.
        QCOMPARE(form.mapping().headerRow, -1);
        QCOMPARE(form.MechanismE->text(), u"3"_s); // the current mechanism, without a title
        // Sets the role of a column through the combo box in the first row of the grid. QComboBox
        // sends activated for a user's choice but not for setCurrentIndex, so the lambda emits it
        // itself.
        const auto choose = [&](int column, ImportRole role) {
            auto* box = qobject_cast<QComboBox*>(form.RowsSG->cellWidget(0, column));
            QVERIFY(box);
            const int index = box->findData(int(role));
            QVERIFY(index >= 0);
            box->setCurrentIndex(index);
            Q_EMIT box->activated(index);
        };
        choose(0, ImportRole::MechanismId);
        choose(1, ImportRole::Id);
        choose(2, ImportRole::Quantity);
        QCOMPARE(form.mapping().roles,
                 (QList<ImportRole>{ImportRole::MechanismId, ImportRole::Id, ImportRole::Quantity}));
        // A role is one column's: given to another, the first gives it up.
        choose(2, ImportRole::Id);
        QCOMPARE(form.mapping().roles,
                 (QList<ImportRole>{ImportRole::MechanismId, ImportRole::Skip, ImportRole::Id}));
        // The indented layout has no mechanism column.
        form.LayoutCB->setCurrentIndex(1);
        // As with the role boxes, the signal of a user's choice has to be sent by hand. The role
        // MechanismId then falls back to Skip while Id keeps its column.
        Q_EMIT form.LayoutCB->activated(1);
        QCOMPARE(form.mapping().layout, ImportLayout::Indented);
        QCOMPARE(form.mapping().roles,
                 (QList<ImportRole>{ImportRole::Skip, ImportRole::Skip, ImportRole::Id}));
        // The first row as the header: the data start below it.
        form.HeaderSE->setValue(1);
        // The spin box counts rows from 1 and the mapping from 0: header 1 is the row with index
        // 0, and the data begin at index 1.
        QCOMPARE(form.mapping().firstDataRow(), 1);
        QCOMPARE(form.RowsSG->rowCount(), 2);

        // This program's export names the mechanism in its title line.
        const QString exported = path(u"direct.csv"_s);
        writeFile(
            exported,
            u"Состав механизма 7 «Узел свободный» — Прямой\nID;Класс;Название;Кол-во\n5;Деталь;Гайка;2\n"_s);
        source.fileName = exported;
        // The current mechanism is 3 once more, but the title line of the file names 7 and takes
        // precedence, in the field as well as in the options.
        TImportForm titled(source, 3);
        QCOMPARE(titled.MechanismE->text(), u"7"_s);
        QCOMPARE(titled.options().mechanism, std::optional<qint32>(7));
        QCOMPARE(titled.source().csv.encoding, CsvEncoding::Windows1251);
    }

    void onlyTheAdministratorImports()
    {
        TestDatabase db(TestDatabase::catalogue()
                        << u"tests/editing/fixture.sql"_s << u"tests/import/washers.sql"_s);
        AppHarness app(db);
        app.show();
        // An ordinary user: the item is in the menu, last of all, but neither visible nor enabled.
        app.login(1, u"user"_s);
        QAction* item = commands(app).ImportMI;
        QCOMPARE(item->text(), u"Импорт состава..."_s);
        QCOMPARE(item->shortcut(), QKeySequence(u"Ctrl+I"_s));
        QVERIFY(app.form().mechanismList->MechPM->actions().endsWith(item));
        QVERIFY(!item->isVisible() && !item->isEnabled());
        // Hiding the item is not the whole protection; a direct call of the command is refused as
        // well.
        QVERIFY_THROWS_EXCEPTION(Error, commands(app).importFile(path(u"none.csv"_s)));
        // The item follows the right at once, without a new login.
        app.dm().setCatalogueEditable(true);
        QVERIFY(item->isVisible() && item->isEnabled());
    }

    void errorsListedAndExportedNothingStored()
    {
        TestDatabase db(TestDatabase::catalogue()
                        << u"tests/editing/fixture.sql"_s << u"tests/import/washers.sql"_s);
        AppHarness app(db);
        app.show();
        app.login(0, u"admin"_s);
        const QString file = path(u"bad.csv"_s);
        // Row 2 is good, row 3 has one problem and row 4 two, an unknown name without a class and
        // a quantity that is no number. The list must show three lines, the last two for the same
        // row.
        writeFile(file, u"ID механизма;Название составляющей;Кол-во\n7;Винт;2\n7;Шайба;1\n7;Болт;x\n"_s);
        // The whole table folded into one string, to be compared with the same query after the
        // refused import.
        const QString before =
            db.select("select list(MECHANISM_ID || ':' || CONSTITUENT_ID || ':' || QUANTITY) "
                      "from TCOMPOSITION")
                .first()
                .first()
                .toString();
        const QString exported = path(u"errors.csv"_s);
        QStringList rows;
        // The answers are queued before the import starts, because importFile runs modal dialogs
        // and does not return until they are closed. After the mapping dialog comes the error
        // list, without a preview in between.
        app.watcher()
            .then([](QWidget* w) {
                QCOMPARE(w->objectName(), u"ImportForm"_s);
                press(w, QDialogButtonBox::Ok);
            })
            .then([&](QWidget* w) {
                QCOMPARE(w->objectName(), u"ImportErrorsForm"_s);
                auto* view = w->findChild<QTableView*>(u"ErrorsSG"_s);
                // The cells are read from the model behind the view, in its three columns: row,
                // column and text.
                for (int r = 0; r < view->model()->rowCount(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < 3; ++c)
                        cells.append(view->model()->index(r, c).data().toString());
                    rows.append(cells.join(u'|'));
                }
                // Exports from inside the open dialog, through the same export commands that other
                // tables have.
                runGuarded([&] { commandsOf(view).exportTo(exported, ExportFormat::Csv); });
                press(w, QDialogButtonBox::Close);
            });
        // False tells the caller that nothing was imported, although each dialog was answered
        // without a cancel.
        QVERIFY(!commands(app).importFile(file));
        QCOMPARE(app.watcher().unexpected(), 0);
        QCOMPARE(
            rows,
            (QStringList{
                u"3|B («Название составляющей»)|Название «Шайба» неоднозначно: его носят 2 механизма "
                u"каталога (ID 8, 9); укажите ID"_s,
                u"4|B («Название составляющей»)|Механизма «Болт» нет в каталоге, а класс для нового не указан"_s,
                u"4|C («Кол-во»)|Количество «x» не целое число от 1 до 2147483647"_s}));
        QFile csv(exported);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        // A title line, the header and the three problems. The piece after the last line end is
        // empty and is dropped by the split.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[1], u"Строка;Столбец;Ошибка"_s);
        QVERIFY2(lines[2].startsWith(u"3;B («Название составляющей»);"_s), qPrintable(lines[2]));
        QCOMPARE(
            db.select(
                  "select list(MECHANISM_ID || ':' || CONSTITUENT_ID || ':' || QUANTITY) from TCOMPOSITION")
                .first()
                .first()
                .toString(),
            before);
    }

    // An indented CSV of a new device with new parts, as a team writes it by hand.
    void newDeviceImportsAndShows()
    {
        TestDatabase db(TestDatabase::catalogue() << u"db/demo.sql"_s);
        AppHarness app(db);
        app.show();
        app.login(0, u"admin"_s);
        const QString file = path(u"device.csv"_s);
        // The rows have no IDs, so they rest on class and name. Levels 1, 2, 3, 2 give three
        // composition rows: the device holds the module and the case, and the module holds two
        // plates.
        writeFile(file, u"Уровень;ID;Класс;Название;Кол-во\n"
                        "1;;Прибор;Стенд испытательный СИ-1;1\n"
                        "2;;Модуль;Модуль питания СИ;1\n"
                        "3;;Деталь;Плата питания СИ;2\n"
                        "2;;Узел;Корпус СИ;1\n"_s);
        int previewed = -1;
        app.watcher()
            .then([](QWidget* w) { press(w, QDialogButtonBox::Ok); })
            .then([&](QWidget* w) {
                QCOMPARE(w->objectName(), u"ImportPreviewForm"_s);
                // The preview has one top item for each mechanism whose composition changes. These
                // are two, the device and its module; the plate and the case have no parts.
                previewed = w->findChild<QTreeWidget*>()->topLevelItemCount();
                press(w, QDialogButtonBox::Ok);
            })
            .then(ModalWatcher::press(QMessageBox::Ok));
        // True means stored. The third queued answer closes the message box that says so, and its
        // text is checked below from what the watcher has seen.
        QVERIFY(commands(app).importFile(file));
        QCOMPARE(app.watcher().unexpected(), 0);
        QCOMPARE(previewed, 2);
        QVERIFY2(app.watcher().seen().last().text.startsWith(u"Импорт сохранён."_s),
                 qPrintable(app.watcher().seen().last().text));
        const QList<QVariantList> device =
            db.select(cp1251::encode(u"select ID from TMECHANISM where NAME = 'Стенд испытательный СИ-1'"_s));
        QCOMPARE(device.size(), 1);
        const qint32 id = qint32(device.first().first().toLongLong());
        QCOMPARE(compositionBelow(db, {id}).size(), 3);
        // The list shows the new device, and its tree the new parts.
        QVERIFY(app.selectMechanism(id));
        // The tree may fill only after the event loop has run, so the comparison is tried again
        // until it holds or its time is up.
        QTRY_COMPARE(app.form().structureTree->model->rowCount(), 1);
        // It compares with a device of the catalogue: the plate of one, what the other holds of the other.
        auto* compare = app.form().findChild<TCompareForm*>();
        QVERIFY(compare);
        compare->setMechanisms({id, 1, u"Прибор"_s, u"Стенд испытательный СИ-1"_s},
                               {101, 1, u"Прибор"_s, db.mechanismName(101)});
        compare->RefreshCompare();
        QStringList names;
        // Gathers the text of all cells, so the test does not depend on the column in which the
        // name stands.
        for (int r = 0; r < compare->Model->rowCount(); ++r)
            for (int c = 0; c < compare->Model->columnCount(); ++c)
                names.append(compare->Model->index(r, c).data().toString());
        QVERIFY2(names.contains(u"Плата питания СИ"_s), qPrintable(names.join(u'|')));
        // The new device has three parts below it. More rows than that show that the other device
        // has brought its own.
        QVERIFY(compare->Model->rowCount() > 3);
    }

    void roundTripOfTheDemoDevices()
    {
        // The demo catalogue is exported in two ways, as trees of whole devices and as direct
        // tables of single mechanisms. Both sets of files are then imported elsewhere, and the
        // compositions are compared with those they came from.
        TestDatabase demo(TestDatabase::catalogue() << u"db/demo.sql"_s);
        QList<qint32> devices;
        for (const QVariantList& r :
             demo.select(cp1251::encode(u"select ID from TMECHANISM where CLASS = 'Прибор' order by ID"_s)))
            devices.append(qint32(r.first().toLongLong()));
        QVERIFY(devices.size() >= 3);
        QStringList treeFiles;
        QList<std::pair<qint32, QString>> directFiles;
        {
            // The program lives in this block alone. It is gone before importAll makes data
            // modules of its own and changes the current folder.
            AppHarness app(demo);
            app.show();
            app.login(0, u"admin"_s);
            StructureTreePage& tree = *app.form().structureTree;
            // The import needs these columns in the exported tree. The actions are switches, so
            // one that is already on must be left alone, or invoke would turn it off.
            for (QAction* shown : {tree.Tree_ShowIDMI, tree.Tree_ShowClassMI, tree.Tree_ShowNameMI,
                                   tree.Tree_ShowQuantityMI, tree.Tree_QuantityRelativeMI})
                if (!shown->isChecked())
                    invoke(shown);
            for (qint32 device : std::as_const(devices)) {
                QVERIFY(app.selectMechanism(device));
                for (const char* format : {"csv", "xlsx"}) {
                    const QString name = path(u"tree-%1.%2"_s.arg(device).arg(QLatin1StringView(format)));
                    runGuarded([&] {
                        commandsOf(tree.StructureTV)
                            .exportTo(name, format[0] == 'c' ? ExportFormat::Csv : ExportFormat::Xlsx);
                    });
                    treeFiles.append(name);
                }
            }
            // The direct tables of the first device's breakdown, each whole once.
            QList<qint32> wholes{devices.first()};
            // The list grows while it is walked, so the loop goes by index and asks for the size
            // anew each time. The query passes on parts that have a composition themselves, and
            // contains keeps a mechanism used twice from being exported twice.
            for (qsizetype i = 0; i < wholes.size(); ++i) {
                for (const QVariantList& r :
                     demo.select("select CONSTITUENT_ID from TCOMPOSITION c where MECHANISM_ID = " +
                                 QByteArray::number(wholes[i]) +
                                 " and exists (select 1 from TCOMPOSITION d where d.MECHANISM_ID = "
                                 "c.CONSTITUENT_ID)"))
                    if (!wholes.contains(qint32(r.first().toLongLong())))
                        wholes.append(qint32(r.first().toLongLong()));
                QVERIFY(app.selectMechanism(wholes[i]));
                const QString name = path(u"direct-%1.xlsx"_s.arg(wholes[i]));
                runGuarded([&] {
                    commandsOf(app.form().structureTable->StructureDBG).exportTo(name, ExportFormat::Xlsx);
                });
                directFiles.append({wholes[i], name});
            }
            QCOMPARE(app.watcher().unexpected(), 0);
        }

        // Checks and stores the files one after another through one module on the target, without
        // the dialogs. Later files are checked against what earlier ones have stored, so devices
        // that share parts must agree about them.
        const auto importAll = [&](const TestDatabase& target, const QStringList& files) {
            QTemporaryDir work;
            target.writeConnectionSettings(work.path());
            const QString old = QDir::currentPath();
            QDir::setCurrent(work.path());
            {
                // The inner block closes the module before the folder is changed back and the
                // temporary one removed.
                TMainDM dm;
                dm.setCatalogueEditable(true);
                for (const QString& file : files) {
                    // The ending of the name decides whether the file is read as a workbook; the
                    // rest is left to the reader, as for a user who changes nothing.
                    ImportSource source{file, file.endsWith(u".xlsx"_s), {}, 0, {}};
                    const SourceTable table = readImportSource(source);
                    const ImportPlan plan = checkImport(*dm.TarvelaDB, *dm.TarvelaTr, table,
                                                        recogniseMapping(table), {}, nullptr);
                    const QString first = plan.problems.isEmpty() ? QString() : plan.problems.first().text;
                    // Reports the file and its first problem, since a bare failure would not tell
                    // which of the many files was refused.
                    QVERIFY2(plan.problems.isEmpty(), qPrintable(file + u": "_s + first));
                    CatalogueEditor(dm).applyBatch(plan.batch(), nullptr);
                }
            }
            QDir::setCurrent(old);
        };
        // The trees, in CSV and in XLSX, each into an empty catalogue.
        for (const QString& format : {u".csv"_s, u".xlsx"_s}) {
            // A fresh catalogue for each format, so one cannot lean on what the other has stored.
            // Mechanisms, names and IDs must come out of the files, because the comparison looks
            // for the devices under their old IDs.
            TestDatabase empty(TestDatabase::catalogue());
            QStringList files;
            for (const QString& f : std::as_const(treeFiles))
                if (f.endsWith(format))
                    files.append(f);
            importAll(empty, files);
            QCOMPARE(compositionBelow(empty, devices), compositionBelow(demo, devices));
        }
        // The direct tables into the catalogue's mechanisms without compositions (their title names their
        // whole).
        TestDatabase bare(TestDatabase::catalogue() << u"db/demo.sql"_s);
        // The mechanisms stay, so the parts are found in the catalogue, and the composition rows
        // compared below can have come from the files alone.
        bare.execute("delete from TCOMPOSITION");
        QStringList files;
        for (const auto& [whole, file] : std::as_const(directFiles))
            files.append(file);
        importAll(bare, files);
        // Only the first device is compared, because the direct tables were exported for its
        // breakdown and not for the others.
        QCOMPARE(compositionBelow(bare, {devices.first()}), compositionBelow(demo, {devices.first()}));
    }
};

TARVELA_DB_TEST_MAIN(TestImportCommand)
#include "test_importcommand.moc"
