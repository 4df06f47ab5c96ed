// Login and the mechanism list with its class filter, with the whole program
// on a real embedded database.
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "data/DataUnit.h"
#include "login/LoginUnit.h"
#include "login/PictureLoader.h"
#include "support/AppHarness.h"
#include "support/AtDeadline.h"
#include "support/DialogChecks.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "support/Typing.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>

using namespace tarvela;

namespace {

// The filter text of every re-query of the mechanism table.
class RequeryLog
{
public:
    // Starts logging at construction, so the place where a test creates the log decides which
    // re-queries it holds: before the login it catches the start of the list, after the login only
    // what the test's own commands cause.
    explicit RequeryLog(Table& table)
    {
        // The lambda captures this, so the connection is tied to m_context: when the log goes, Qt
        // drops the connection and no later event reaches a dead object.
        QObject::connect(&table, &Dataset::dataEvent, &m_context, [this, &table](DataEvent e) {
            // The filter is read while the event is being handled, so each entry is the text in
            // force at that re-query, in order of occurrence. Other dataset events are left out.
            if (e == DataEvent::RowsChanged)
                texts.append(table.filter());
        });
    }
    // Declared before m_context and therefore destroyed after it: the connection is gone before
    // the list is. Tests clear it between steps to look at one command alone.
    QStringList texts;

private:
    QObject m_context;
};

const QString refusal = QStringLiteral("Введён неверный пароль! Вход в Tarvela запрещён!");

// A FIFO named like a picture. Should a reader still wait on it after a
// deadline, a valid picture is written into it, so that a loader that reads
// whatever the path names fails the test (a picture where an error belongs)
// instead of hanging it.
class PictureFifo
{
public:
    // Creates the FIFO first and starts the deadline second, so the callback can't run before the
    // name exists. The picture is taken by value and moved into the callback, which needs it long
    // after the constructor has returned.
    PictureFifo(const QString& path, QByteArray picture)
    {
        const QByteArray name = QFile::encodeName(path);
        // mkfifo also fails when the path is already taken, so the name must be unused. A failure
        // ends the whole run, since the case means nothing without a FIFO.
        if (::mkfifo(name.constData(), 0600) != 0)
            qFatal("no FIFO");
        // The callback gets copies of the name and picture, not references to the parameters. With
        // passed false it returns without touching the FIFO.
        m_writer.emplace(std::chrono::seconds(10), [name, picture = std::move(picture)](bool passed) {
            if (!passed)
                return;
            // Opens only while someone has the FIFO open for reading.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK, opening for writing fails at once when no reader has the FIFO open.
            // That is the case with no one to release, so nothing is written.
            if (fd < 0)
                return;
            ::fcntl(fd, F_SETFL, 0);
            // The flags were just reset to blocking mode, so a picture larger than the pipe's
            // buffer waits for the reader to drain it instead of being cut short.
            if (::write(fd, picture.constData(), std::size_t(picture.size())) != picture.size())
                qWarning("the picture did not go into the FIFO whole");
            ::close(fd);
        });
    }

private:
    std::optional<AtDeadline> m_writer;
};

} // namespace

// Tests that drive the program build their own AppHarness, so no login or filter state passes from
// one to the next. Those that only look, or that drop what they insert, share m_db; a test that
// may change stored rows must create its own TestDatabase, as the rename and delete test does.
class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db; // left unchanged by the tests that share it

    // Each class is shown in three places: its flag, its menu item and its box in the check list.
    // All three use the same index, and one difference for one class is enough to return false.
    static bool twinsAgree(const MechanismList& list)
    {
        const ClassFlags flags = list.flags();
        for (int i = 0; i < ClassCount; ++i) {
            const bool box = list.Mech_ShowCLB->item(i)->checkState() == Qt::Checked;
            if (list.classItem(i)->isChecked() != flags[std::size_t(i)] || box != flags[std::size_t(i)])
                return false;
        }
        return true;
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the shared database is filled a single
    // time.
    void initTestCase() { m_db = std::make_unique<TestDatabase>(TestDatabase::rows()); }

    void dialogLayout()
    {
        AppHarness app(*m_db);
        TLoginForm& d = *app.units().LoginForm;
        verifyFixedDialog(d, QStringLiteral("Вход в систему"), QSize(213, 113));
        d.hide();
        QCOMPARE(d.AccountCB->count(), 2);
        QCOMPARE(d.AccountCB->itemText(0), QStringLiteral("Администратор"));
        QCOMPARE(d.AccountCB->itemText(1), QStringLiteral("Пользователь"));
        QCOMPARE(d.AccountCB->currentIndex(), 0);
        QVERIFY(d.AccountCB->font().bold());
        QCOMPARE(d.PasswordE->echoMode(), QLineEdit::Password);
        QCOMPARE(d.PasswordE->maxLength(), 30);
        // Without a focus policy the button can't take the focus from the password box, neither by
        // a click nor by Tab.
        QCOMPARE(d.OKB->focusPolicy(), Qt::NoFocus);
        QCOMPARE(d.OKB->toolTip(), QStringLiteral("Войти в систему"));
        QVERIFY(d.AdminPicture.endsWith(QStringLiteral("/assets/profiles/admin.bmp")));
    }

    // exec() blocks until the dialog closes, so what is to be done in the dialog is handed to the
    // watcher beforehand. One handler is queued for each showing.
    void dialogResults()
    {
        AppHarness app(*m_db);
        TLoginForm& d = *app.units().LoginForm;
        ModalWatcher& w = app.watcher();
        // Escape, and Enter outside the password box, give Cancel; Enter in it gives the account's result.
        w.then([](QWidget* dialog) {
            auto* login = static_cast<TLoginForm*>(dialog);
            QTest::keyClick(login->AccountCB, Qt::Key_Return);
            // Escape is sent only if Enter left the dialog open, so either way of closing leads to
            // the same result below.
            if (login->isVisible())
                QTest::keyClick(login->AccountCB, Qt::Key_Escape);
        });
        QCOMPARE(d.exec(), 2);
        w.then([](QWidget* dialog) {
            auto* login = static_cast<TLoginForm*>(dialog);
            login->AccountCB->setCurrentIndex(1);
            // setCurrentIndex() emits no activated signal, as a user's choice would, so the
            // handler is called directly before the labels are checked.
            login->AccountCBSelect();
            QCOMPARE(login->Label01->text(), QStringLiteral("Только чтение"));
            QCOMPARE(login->Label02->text(), QStringLiteral("Защищена паролем"));
            QTest::keyClicks(login->PasswordE, QStringLiteral("abc"));
            // This is the Enter key of the number pad; the first showing used the main one,
            // Key_Return.
            QTest::keyClick(login->PasswordE, Qt::Key_Enter);
        });
        QCOMPARE(d.exec(), mrUserLogin);
        // The password is still in the box after exec() returns, so the caller can read it.
        // Emptying it is left to the next showing, which the following handler checks.
        QCOMPARE(d.PasswordE->text(), QStringLiteral("abc"));
        // The account stays chosen; the password box is empty at the next showing.
        w.then([](QWidget* dialog) {
            auto* login = static_cast<TLoginForm*>(dialog);
            QCOMPARE(login->AccountCB->currentIndex(), 1);
            QVERIFY(login->PasswordE->text().isEmpty());
            QVERIFY(login->PasswordE->hasFocus());
            login->close(); // the close box
        });
        QCOMPARE(d.exec(), 2);
        QCOMPARE(w.unexpected(), 0);
        // The dialog only reports the chosen account: even after mrUserLogin came back, no
        // connection has been opened.
        QVERIFY(!app.dm().TarvelaDB->isConnected());
    }

    // An empty error means that the file must load. Otherwise the text is the expected start of
    // the message, since the check uses startsWith() and leaves room for details after it.
    void pictureByExtension_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("bmp") << QStringLiteral("admin.bmp") << QString();
        QTest::newRow("jpg") << QStringLiteral("user.jpg") << QString();
        QTest::newRow("upper case") << QStringLiteral("ADMIN.BMP") << QString();
        QTest::newRow("unknown extension")
            << QStringLiteral("admin.gif") << QStringLiteral("Unknown picture file extension (.gif)");
        // The name has no dot, so the extension is empty and only the full stop is left between
        // the brackets.
        QTest::newRow("no extension")
            << QStringLiteral("N/AN/A") << QStringLiteral("Unknown picture file extension (.)");
        QTest::newRow("missing file")
            << QStringLiteral("missing.jpg") << QStringLiteral("Cannot read the picture file");
        QTest::newRow("not a picture")
            << QStringLiteral("broken.bmp") << QStringLiteral("Cannot read the picture file");
        // Only regular files are read: a FIFO would hold the dialog up for ever.
        QTest::newRow("FIFO") << QStringLiteral("pipe.bmp") << QStringLiteral("Cannot read the picture file");
        QTest::newRow("folder") << QStringLiteral("folder.jpg")
                                << QStringLiteral("Cannot read the picture file");
    }

    void pictureByExtension()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString profiles = TestDatabase::sourcePath(QStringLiteral("assets/profiles/"));
        // The copies are real bitmaps under other names. ADMIN.BMP must load in spite of its
        // capitals, while admin.gif must be refused for its extension alone, as its contents are
        // valid.
        QFile::copy(profiles + QStringLiteral("admin.bmp"), dir.filePath(QStringLiteral("ADMIN.BMP")));
        QFile::copy(profiles + QStringLiteral("admin.bmp"), dir.filePath(QStringLiteral("admin.gif")));
        QFile broken(dir.filePath(QStringLiteral("broken.bmp")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a bitmap");
        broken.close();
        // Three sources: the name without extension is passed as it stands, a file found among the
        // profiles is used from there, and the rest is looked for in the temporary folder. So
        // user.jpg comes from the profiles, while missing.jpg gives a path in the temporary folder
        // where nothing exists.
        const QString path = file == QStringLiteral("N/AN/A") ? file
                             : QFile::exists(profiles + file) ? profiles + file
                                                              : dir.filePath(file);
        // Declared outside the if, so that the FIFO's deadline is still running when loadPicture()
        // is called further down.
        std::optional<PictureFifo> fifo;
        if (file == QStringLiteral("pipe.bmp")) {
            QFile picture(profiles + QStringLiteral("admin.bmp"));
            QVERIFY(picture.open(QIODevice::ReadOnly));
            // The bytes are those of a picture that loads. A loader that reads the FIFO therefore
            // returns normally, and the check for an empty error after the call fails the test.
            fifo.emplace(path, picture.readAll());
        }
        if (file == QStringLiteral("folder.jpg"))
            QVERIFY(QDir().mkdir(path));
        try {
            // Either outcome is checked against error: a normal return is right only if it is
            // empty, a thrown Error only if it is not. The exception's own text is printed on
            // failure.
            const QPixmap picture = loadPicture(path);
            QVERIFY2(error.isEmpty(), "loaded a picture that should fail");
            QCOMPARE(picture.size(), QSize(48, 48));
        } catch (const Error& e) {
            QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
        }
    }

    // The settings text passed here names no pictures, so the dialog meets the same message as the
    // "no extension" case of pictureByExtension. The error must not stand in the way of the login.
    void withoutProfilesTheDialogReportsAndLoginWorks()
    {
        AppHarness app(*m_db, "[Tips]\r\nIsAutoShow=0\r\n");
        app.show();
        ModalWatcher& w = app.watcher();
        // Queued before login(), because the error box opens while that call is still running.
        w.then(ModalWatcher::press(QMessageBox::Ok)); // the picture error while the dialog shows
        const QStringList boxes = app.login(0, QStringLiteral("admin"));
        // The message ends in ")", whose code is below that of the full stop: no full stop is added.
        QCOMPARE(w.seen().at(0).text, QStringLiteral("Unknown picture file extension (.)"));
        QCOMPARE(w.seen().at(0).title, QStringLiteral("Zorv - \"Tarvela\""));
        QVERIFY(!app.form().LoginB->isEnabled());
        // login() returns the texts of the boxes it met; only the last one matters here, as the
        // picture error may come before it.
        QCOMPARE(boxes.last(), QStringLiteral("Добро пожаловать в Tarvela, Администратор!"));
    }

    void refusedThenAccepted()
    {
        AppHarness app(*m_db);
        app.show();
        TMainForm& f = app.form();
        TMainDM& dm = app.dm();
        // Comparing the whole list also proves that there was exactly one box, with no welcome
        // after the refusal.
        QCOMPARE(app.login(0, QStringLiteral("wrong")), QStringList{refusal});
        QCOMPARE(app.watcher().seen().last().icon, QMessageBox::Critical);
        QVERIFY(!dm.TarvelaDB->isConnected());
        QVERIFY(f.LoginB->isEnabled());
        QVERIFY(!f.StatB->isEnabled());
        QVERIFY(f.MechanismGB->isHidden());
        QCOMPARE(f.windowTitle(), QStringLiteral("Zorv - \"Tarvela-C\""));
        // An empty password is sent as it is; the database refuses it.
        QCOMPARE(app.login(0, QString()), QStringList{refusal});

        // The same program instance goes on after two refusals, so a failed attempt must leave
        // nothing behind that blocks the next.
        QCOMPARE(app.login(0, QStringLiteral("admin")),
                 QStringList{QStringLiteral("Добро пожаловать в Tarvela, Администратор!")});
        QCOMPARE(app.watcher().seen().last().icon, QMessageBox::Information);
        QCOMPARE(f.windowTitle(), QStringLiteral("Zorv - \"Tarvela-C\" - [Администратор]"));
        QCOMPARE(f.statusText(), QStringLiteral("Работа в режиме чтения..."));
        QVERIFY(!f.LoginB->isEnabled());
        QVERIFY(f.StatB->isEnabled());
        QVERIFY(f.MechanismGB->isVisible());
        QVERIFY(f.StructurePC->isVisible());
        QVERIFY(dm.AccountQ->isActive());
        QVERIFY(dm.MechanismT->isActive());
        // The typed password is not kept once the database has checked it.
        QVERIFY(app.units().LoginForm->PasswordE->text().isEmpty());
        QVERIFY(dm.AccountQ->param(1).isNull());
        // The login happens once: F3 and the button do nothing now.
        const int seen = int(app.watcher().seen().size());
        // The watcher records the login dialog as well as message boxes, so an unchanged count
        // shows that neither the key nor the button opened anything.
        QTest::keyClick(&f, Qt::Key_F3);
        f.LoginB->click();
        QCOMPARE(int(app.watcher().seen().size()), seen);
    }

    void startOfTheListAppliesAllClasses()
    {
        AppHarness app(*m_db);
        app.show();
        // Created before the login, so that the re-queries made while the list starts up are
        // caught.
        RequeryLog log(*app.dm().MechanismT);
        app.login(1, QStringLiteral("user"));
        QCOMPARE(app.form().statusText(), QStringLiteral("Работа в режиме чтения..."));
        // The conditions stand in the order of the class indexes, which is also the order in which
        // the classes are switched on.
        const QStringList conditions = {
            QStringLiteral("(Class = 'Прибор')"), QStringLiteral("(Class = 'Модуль')"),
            QStringLiteral("(Class = 'Узел')"), QStringLiteral("(Class = 'Деталь')"),
            QStringLiteral("(Class = 'Материал')")};
        // Builds the growing filters: n = 1 gives the first condition alone, n = 2 the first two
        // joined by OR, and n = 5 all of them. The log must match, one re-query for each class
        // switched on.
        QStringList expected;
        for (int n = 1; n <= 5; ++n)
            expected.append(conditions.mid(0, n).join(QStringLiteral(" OR ")));
        QCOMPARE(log.texts, expected);
        MechanismList& list = *app.form().mechanismList;
        QVERIFY(twinsAgree(list));
        QVERIFY(list.ShowDevices && list.ShowMaterials);
        // Rows arrive in portions and rowCount() counts those fetched so far, so the total can be
        // compared only after fetching the rest.
        app.dm().MechanismT->fetchAll();
        QCOMPARE(app.dm().MechanismT->rowCount(), 2500);
    }

    void classCommands()
    {
        AppHarness app(*m_db);
        app.show();
        app.login(0, QStringLiteral("admin"));
        MechanismList& list = *app.form().mechanismList;
        // Created after the login, so the five re-queries of the start are not in it.
        RequeryLog log(*app.dm().MechanismT);

        list.Mech_ShowAllMI->trigger(); // all shown already: nothing
        QVERIFY(log.texts.isEmpty());

        list.Mech_ShowNothingMI->trigger();
        // The classes are switched off one at a time, which makes five re-queries. With none left
        // the filter becomes (0=1), which is true for no row; an empty filter would not restrict
        // the table at all.
        QCOMPARE(log.texts.size(), 5);
        QCOMPARE(log.texts.last(), QStringLiteral("(0=1)"));
        QVERIFY(!app.dm().MechanismT->hasCurrentRow());
        QVERIFY(twinsAgree(list));
        log.texts.clear();
        list.Mech_UncheckAllMI->trigger(); // none shown: nothing
        QVERIFY(log.texts.isEmpty());

        list.Mech_ShowDevicesMI->trigger();
        list.Mech_ShowMaterialsMI->trigger();
        log.texts.clear();
        list.Mech_ShowNothingMI->trigger();
        // Only classes that change cause a re-query. Of the five, two were on: switching off the
        // devices leaves the materials, and switching those off leaves (0=1).
        QCOMPARE(log.texts, (QStringList{QStringLiteral("(Class = 'Материал')"), QStringLiteral("(0=1)")}));

        // Ticking "Детали" in the check list (the space bar on the item).
        log.texts.clear();
        list.Mech_ShowCLB->setFocus();
        // Counting from 0, row 3 is the fourth class, "Деталь". The focus and the current row must
        // be set first, or the space bar would not reach this item.
        list.Mech_ShowCLB->setCurrentRow(3);
        QTest::keyClick(list.Mech_ShowCLB, Qt::Key_Space);
        QCOMPARE(log.texts, QStringList{QStringLiteral("(Class = 'Деталь')")});
        QVERIFY(list.Mech_ShowComponentsMI->isChecked());
        QVERIFY(list.ShowComponents);
        // A second press takes the tick away again, so the filter and the menu item must both go
        // back.
        QTest::keyClick(list.Mech_ShowCLB, Qt::Key_Space);
        QCOMPARE(log.texts.last(), QStringLiteral("(0=1)"));
        QVERIFY(!list.Mech_ShowComponentsMI->isChecked());

        // The menu item moves the check list.
        list.Mech_ShowUnitsMI->trigger();
        QCOMPARE(list.Mech_ShowCLB->item(1)->checkState(), Qt::Checked);
        list.Mech_CheckAllMI->trigger();
        QVERIFY(twinsAgree(list));
        // The expected text comes from BuildClassFilter() itself, so this checks that all five
        // flags are on; the wording of the filter is pinned down in
        // startOfTheListAppliesAllClasses.
        QCOMPARE(log.texts.last(), BuildClassFilter({true, true, true, true, true}));
        QCOMPARE(app.watcher().unexpected(), 0);
    }

    void gridLayout()
    {
        AppHarness app(*m_db);
        app.show();
        app.login(0, QStringLiteral("admin"));
        DBGrid& grid = *app.form().mechanismList->MechanismDBG;
        const QAbstractItemModel& m = *grid.model();
        QCOMPARE(m.columnCount(), 3);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Класс"));
        QCOMPARE(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Название"));
        QVERIFY(m.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(grid.columnWidth(0), 32);
        QCOMPARE(grid.columnWidth(1), 58);
        QCOMPARE(grid.columnWidth(2), 160);
        QCOMPARE(m.data(m.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 204));
        QVERIFY(!grid.horizontalHeader()->sectionsMovable());
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // For the administrator only the name column can be edited; ID and class refuse it.
        QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!(m.flags(m.index(0, 1)) & Qt::ItemIsEditable));
        QVERIFY(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
        // The start of the list kept ID 5, the first device, current through every re-query.
        QCOMPARE(app.dm().MechanismTID->asInteger(), 5);
        // The position is read rather than written as a number: the row with ID 5 moves down as
        // other classes bring in rows with lower IDs.
        const int current = app.dm().MechanismT->currentRow();
        QCOMPARE(grid.currentIndex().row(), current);
        // The row header carries the state mark only at the current row; the row below it must
        // have an empty one.
        QCOMPARE(m.headerData(current, Qt::Vertical).toString(),
                 DatasetModel::indicator(DatasetState::Browse));
        QCOMPARE(m.headerData(current + 1, Qt::Vertical).toString(), QString());
        // The first screen only: the rest comes as the grid scrolls.
        QVERIFY(m.rowCount() < 2500);
        // Moving in the grid moves the table.
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(app.dm().MechanismT->currentRow(), current + 1);
    }

    void userAccountChangesNothing()
    {
        // A database of its own: should one of the keys get through and change something, the
        // tests that share m_db are not affected.
        TestDatabase db(TestDatabase::rows());
        {
            // The inner block ends the program before the database is queried, so a change
            // committed at its end would show in the checks below.
            AppHarness app(db);
            app.show();
            app.login(1, QStringLiteral("user"));
            DBGrid& grid = *app.form().mechanismList->MechanismDBG;
            Table& t = *app.dm().MechanismT;
            grid.setFocus();
            grid.setCurrentIndex(grid.model()->index(0, 2));
            QVERIFY(!(grid.model()->flags(grid.model()->index(0, 2)) & Qt::ItemIsEditable));
            QTest::keyClick(&grid, Qt::Key_F2);
            // In an editable cell, typed characters could open an editor too, so plain typing is
            // tried as well as F2.
            QTest::keyClicks(&grid, QStringLiteral("New name"));
            QTest::keyClick(&grid, Qt::Key_Return);
            QTest::keyClick(&grid, Qt::Key_Insert);
            QCOMPARE(t.state(), DatasetState::Browse);
            QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(app.watcher().seen().size(), 2); // the login dialog and the welcome: no question
            QCOMPARE(t.rowCount() > 0, true);
            // The first row is still current and has its old name, so none of the keys moved,
            // renamed or deleted it.
            QCOMPARE(app.dm().MechanismTName->asString().trimmed(), QStringLiteral("Механизм 1"));
        }
        QCOMPARE(db.select("select count(*) from TMECHANISM").at(0).at(0).toInt(), 2500);
        QCOMPARE(db.select("select NAME from TMECHANISM where ID = 1").at(0).at(0).toString().trimmed(),
                 QStringLiteral("Механизм 1"));
    }

    void administratorRenamesAndDeletes()
    {
        TestDatabase db(TestDatabase::rows());
        {
            AppHarness app(db);
            app.show();
            app.login(0, QStringLiteral("admin"));
            DBGrid& grid = *app.form().mechanismList->MechanismDBG;
            Table& t = *app.dm().MechanismT;
            grid.setFocus();
            grid.setCurrentIndex(grid.model()->index(1, 2)); // ID 2
            QCOMPARE(app.dm().MechanismTID->asInteger(), 2);
            QTest::keyClick(&grid, Qt::Key_F2);
            // The cell editor is a child of the viewport and exists only while a cell is being
            // edited. A null pointer here means that F2 opened nothing.
            QWidget* editor = grid.viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            // Selects the old name, so that the typing replaces it instead of adding to it.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            typeText(editor, QStringLiteral("Редуктор"));
            QTest::keyClick(editor, Qt::Key_Return); // the editor commits once the event loop runs
            QTRY_COMPARE(app.dm().MechanismTName->asString().trimmed(), QStringLiteral("Редуктор"));
            QCOMPARE(t.state(), DatasetState::Browse);

            // Ctrl+Delete asks; Cancel deletes nothing, OK deletes the current row.
            grid.setFocus();
            grid.setCurrentIndex(grid.model()->index(2, 0)); // ID 3
            // The answer has to be queued before the key is sent: the question is modal, and
            // keyClick() does not return until it is closed.
            app.watcher().then(ModalWatcher::press(QMessageBox::Cancel));
            QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(app.dm().MechanismTID->asInteger(), 3);
            app.watcher().then(ModalWatcher::press(QMessageBox::Ok));
            QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
            // After the deletion the row that followed takes its place: ID 3 is gone and ID 4 is
            // current.
            QCOMPARE(app.dm().MechanismTID->asInteger(), 4);
            QCOMPARE(app.watcher().unexpected(), 0);
        } // a normal end commits
        // Read only after the harness has ended, since the changes are committed then.
        QCOMPARE(db.select("select NAME from TMECHANISM where ID = 2").at(0).at(0).toString().trimmed(),
                 QStringLiteral("Редуктор"));
        QCOMPARE(db.select("select count(*) from TMECHANISM where ID = 3").at(0).at(0).toInt(), 0);
    }

    void newRowCannotBeStored()
    {
        AppHarness app(*m_db);
        app.show();
        app.login(0, QStringLiteral("admin"));
        DBGrid& grid = *app.form().mechanismList->MechanismDBG;
        Table& t = *app.dm().MechanismT;
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(0, 2));
        const int rows = grid.model()->rowCount();
        QTest::keyClick(&grid, Qt::Key_Insert);
        QCOMPARE(t.state(), DatasetState::Insert);
        // The new row goes in before the current one. The current row was 0, so the new row is now
        // row 0, which is where the insert mark is looked for next.
        QCOMPARE(grid.model()->rowCount(), rows + 1);
        QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toString(),
                 DatasetModel::indicator(DatasetState::Insert));
        // A name typed into the new row cannot be stored before a class is chosen.
        app.watcher().then(ModalWatcher::press(QMessageBox::Ok));
        grid.setCurrentIndex(grid.model()->index(0, 2));
        QTest::keyClick(&grid, Qt::Key_F2);
        QWidget* editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        typeText(editor, QStringLiteral("Новый"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Three dialogs in all: the login, the welcome and the refusal to store. The wait is
        // needed because the editor commits only once the event loop runs.
        QTRY_COMPARE(app.watcher().seen().size(), 3);
        QCOMPARE(app.watcher().seen().last().text,
                 QStringLiteral("Не выбран класс механизма: выберите его в столбце «Класс»."));
        // The failed store keeps the new row open, so the typed name is not lost and a class can
        // still be chosen.
        QCOMPARE(t.state(), DatasetState::Insert);
        // Escape drops it.
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Escape);
        QCOMPARE(t.state(), DatasetState::Browse);
        QCOMPARE(grid.model()->rowCount(), rows);
        // With the new row gone, the row it was put before, ID 1, is current again.
        QCOMPARE(app.dm().MechanismTID->asInteger(), 1);
    }

    // Unlike newRowCannotBeStored, nothing is typed into the row here, so leaving it must drop it
    // without the message about the missing class. The check for unexpected dialogs at the end
    // covers that.
    void untouchedNewRowIsDroppedOnLeaving()
    {
        AppHarness app(*m_db);
        app.show();
        app.login(0, QStringLiteral("admin"));
        DBGrid& grid = *app.form().mechanismList->MechanismDBG;
        Table& t = *app.dm().MechanismT;
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(3, 2)); // ID 4
        QTest::keyClick(&grid, Qt::Key_Insert);          // a new row at position 3
        // The new row takes position 3 and pushes ID 4 to position 4. Once it is dropped, ID 4 is
        // back at position 3.
        QCOMPARE(t.currentRow(), 3);
        QVERIFY(t.state() == DatasetState::Insert);
        QTest::keyClick(&grid, Qt::Key_Down); // leaving it drops it: the row after it, ID 4, is current
        QCOMPARE(t.state(), DatasetState::Browse);
        QCOMPARE(app.dm().MechanismTID->asInteger(), 4);
        QCOMPARE(grid.currentIndex().row(), t.currentRow());

        // The down arrow on the last row starts a new row at the end.
        t.fetchAll();
        // rowCount() - 1 is the true last row only because everything was fetched just before;
        // otherwise it would be the last row loaded so far.
        grid.setCurrentIndex(grid.model()->index(t.rowCount() - 1, 2));
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(t.state(), DatasetState::Insert);
        // The 2500 stored rows take positions 0 to 2499, so a row added at the end is at 2500.
        // Going up drops it and returns to the last stored row.
        QCOMPARE(t.currentRow(), 2500);
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(t.state(), DatasetState::Browse);
        QCOMPARE(t.rowCount(), 2500);
        QCOMPARE(app.dm().MechanismTID->asInteger(), 2500);

        // Tab leaves the grid.
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Tab);
        QVERIFY(!grid.hasFocus());
        QCOMPARE(app.watcher().unexpected(), 0);
    }
};

// Stands in for a main() function, which this source does not define itself. The moc include after
// it is needed because the Q_OBJECT class is declared in a .cpp file.
TARVELA_DB_TEST_MAIN(TestLogin)
#include "test_login.moc"
