/*
 * Drives the main window in a real event loop and checks its layout, its first show, its keys, its
 * close question and its pictures. Tests build a window, with its dialogs where needed, and show
 * it. Each one then sends keys, clicks or triggers and reads the widgets and signals. Dialogs
 * block the call that opens them, so their answers are queued on a ModalWatcher beforehand, and
 * its record of seen windows is compared afterwards. The tests share one thing on disk, config.ini
 * in the current directory, which is removed before and after every test so that each starts
 * without settings.
 */
#include "about/AboutUnit.h"
#include "app/MainUnit.h"
#include "core/Colours.h"
#include "core/ErrorDisplay.h"
#include "core/Pictures.h"
#include "login/LoginUnit.h"
#include "support/DarkPalette.h"
#include "support/ModalWatcher.h"
#include "support/TestMain.h"
#include "tips/TipUnit.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace tarvela;

// Lets sets of modifiers be a column of the data tables for the F1 and F3 tests.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

const QString closeQuestionText = u"Вы действительно хотите завершить работу?"_s;
// The first show writes this text, so the tests take it as the sign that the start-up steps ran;
// unreadableSettings expects it to be absent.
const QString waitingText = u"Ожидание входа в систему..."_s;

// Replaces the whole file, so call it before the window's first show, which reads it. A failed
// check here leaves only this helper, and the calling test goes on with the failure recorded.
void writeConfig(const QByteArray& bytes)
{
    QFile file(u"config.ini"_s);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The name may belong to a file or, after unreadableSettings, to an empty directory. Each call
// removes one kind and fails quietly on the other, so nothing happens when neither exists.
void removeConfig()
{
    QFile::remove(u"config.ini"_s);
    QDir().rmdir(u"config.ini"_s);
}

// A settings file whose account pictures are the shipped ones, so that the
// login dialog opens without a picture error.
void writeProfilesConfig()
{
    writeConfig("[Profiles]\r\nFolder=" TARVELA_SOURCE_DIR "/assets/profiles/\r\nAdminFile=admin.bmp\r\n"
                "UserFile=user.jpg\r\n");
}

// The main window with the dialogs it opens, created in start-up order.
struct Shell
{
    // The form must stay the first member: the dialogs are given its address, and members are
    // destroyed in reverse order, so the dialogs go before the window.
    TMainForm form;
    TTipForm tip{&form};
    TLoginForm login{&form};
    TAboutForm about{&form};

    Shell()
    {
        TMainForm::Units units;
        units.tipForm = &tip;
        units.loginForm = &login;
        units.aboutForm = &about;
        form.setUnits(units);
    }

    // The first show may open the tip dialog before this returns, so queue any answer for it on
    // the watcher first. As in writeConfig, a failed check ends only this helper.
    void showAndWait()
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
};

// What a command may change in the window, to see that nothing did.
struct Snapshot
{
    // The two containers count as visible only while the window itself is, so compare snapshots
    // that were taken with the window in the same state.
    bool visible, loginEnabled, statEnabled, mechanismsShown, structureShown;
    QString caption, status;

    explicit Snapshot(const TMainForm& form)
        : visible(form.isVisible()), loginEnabled(form.LoginB->isEnabled()),
          statEnabled(form.StatB->isEnabled()), mechanismsShown(form.MechanismGB->isVisible()),
          structureShown(form.StructurePC->isVisible()), caption(form.windowTitle()),
          status(form.statusText())
    {
    }
    // Compares member by member, so a field added above joins the comparison by itself.
    bool operator==(const Snapshot&) const = default;
};

// A focusable widget that records the keys that reach it and ignores them.
class KeyRecorder : public QWidget
{
public:
    explicit KeyRecorder(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QList<int> keys;
    // Optional; runs during the key press, right after the key is recorded, so a test can see what
    // had happened by then.
    std::function<void()> onKey;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.append(event->key());
        if (onKey)
            onKey();
        // An ignored key goes on to the parent widget, here the main window. That gives the window
        // a second chance to see the same key, which f1ActsOnceAndPassesTheKeyOn needs to show
        // that it acts once.
        event->ignore();
    }
};

// The names come in the order the windows opened and carry their namespace, so one comparison
// checks which windows opened, how many and in what order.
QStringList classNames(const ModalWatcher& watcher)
{
    QStringList names;
    for (const ModalWatcher::Seen& seen : watcher.seen())
        names.append(seen.className);
    return names;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row.
class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void frame();
    void toolbar();
    void infoMenu();
    void browserContainers();
    void placeStructureTree();
    void firstShow();
    void firstShowRunsOnce();
    void tipsAtStart_data();
    void tipsAtStart();
    void unreadableSettings();
    void closeQuestion_data();
    void closeQuestion();
    void f1OpensAbout_data();
    void f1OpensAbout();
    void f1ActsOnceAndPassesTheKeyOn();
    void f1WhileInfoDisabled();
    void f3RunsLogin_data();
    void f3RunsLogin();
    void otherKeysDoNothing_data();
    void otherKeysDoNothing();
    void keysOfOtherWindowsAreNotPreviewed();
    void currentCellIsPlain();
    void keyNamesOfMenus();
    void menuCommands();
    void statisticsButton();
    void pictures();
    void picturesForDoubleDensity();
};

// Runs before every test and every data row, so that a config.ini left by an interrupted run
// cannot change the next one.
void TestMainForm::init()
{
    removeConfig();
}

// Runs after a failed test too, so the settings of one data row do not reach the next.
void TestMainForm::cleanup()
{
    removeConfig();
}

void TestMainForm::frame()
{
    Shell shell;
    TMainForm& form = shell.form;
    QCOMPARE(form.windowTitle(), u"Zorv - \"Tarvela-C\""_s);
    QCOMPARE(form.size(), QSize(648, 386));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    shell.showAndWait();
    QCOMPARE(form.size(), QSize(648, 386));
    const QRect screen = form.screen()->availableGeometry();
    // One pixel of play allows for whole-number halves. On a screen 801 wide the centre is 400; a
    // window of 648 placed at x 76 spans 76 to 723, and its centre is 399.
    QVERIFY(qAbs(form.geometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(form.geometry().center().y() - screen.center().y()) <= 1);
}

void TestMainForm::toolbar()
{
    Shell shell;
    TMainForm& form = shell.form;
    QCOMPARE(form.MainTB->iconSize(), QSize(32, 32));
    struct Expected
    {
        QToolButton* button;
        QString caption, hint;
    };
    const Expected buttons[] = {{form.LoginB, u"Вход"_s, u"Вход в систему"_s},
                                {form.StatB, u"Статистика"_s, QString()},
                                {form.InfoB, u" Инфо"_s, u"О Zorv - \"Tarvela\""_s}};
    shell.showAndWait();
    // Starts below zero so that the first button may stand at x 0; after that each button must lie
    // to the right of the one before.
    int left = -1;
    for (const Expected& e : buttons) {
        QCOMPARE(e.button->text(), e.caption);
        QCOMPARE(e.button->toolTip(), e.hint);
        QCOMPARE(e.button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QVERIFY(e.button->autoRaise());
        QCOMPARE(e.button->height(), 38);
        QCOMPARE(e.button->iconSize(), QSize(32, 32));
        QCOMPARE(e.button->parentWidget(), form.MainTB);
        // enabled and disabled looks are two different pictures
        const QImage on = e.button->icon().pixmap(QSize(32, 32), 1.0, QIcon::Normal).toImage();
        // The disabled picture is asked for explicitly, so all three buttons are checked whatever
        // their present state.
        const QImage off = e.button->icon().pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
        QVERIFY(!on.isNull());
        QVERIFY(on != off);
        QVERIFY(e.button->x() > left);
        left = e.button->x();
    }
    QVERIFY(form.LoginB->isEnabled());
    QVERIFY(!form.StatB->isEnabled());
    QVERIFY(form.InfoB->isEnabled());
}

void TestMainForm::infoMenu()
{
    Shell shell;
    TMainForm& form = shell.form;
    QCOMPARE(form.InfoB->menu(), form.InfoPM);
    // With InstantPopup a press on the button opens the menu at once, with no action of the
    // button's own.
    QCOMPARE(form.InfoB->popupMode(), QToolButton::InstantPopup);
    const QList<QAction*> actions = form.InfoPM->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions.at(0), form.TipMI);
    QCOMPARE(actions.at(1), form.N1);
    QCOMPARE(actions.at(2), form.AboutMI);
    QCOMPARE(form.TipMI->text(), u"Совет дня..."_s);
    QVERIFY(form.N1->isSeparator());
    QCOMPARE(form.AboutMI->text(), u"О программе..."_s);
    QVERIFY(!form.TipMI->icon().isNull());
    QVERIFY(!form.AboutMI->icon().isNull());
    // Two pictures for three entries: the separator N1 has none.
    QCOMPARE(form.InfoIL.size(), 2);
}

// Reads the layout without showing the window, so these are the places and sizes set when it is
// made.
void TestMainForm::browserContainers()
{
    Shell shell;
    TMainForm& form = shell.form;
    QCOMPARE(form.MechanismGB->title(), u"Механизмы"_s);
    QCOMPARE(form.MechanismGB->geometry(), QRect(4, 42, 297, 321));
    QCOMPARE(form.StructurePC->geometry(), QRect(306, 36, 340, 328));
    QCOMPARE(form.StructurePC->count(), 2);
    QCOMPARE(form.StructurePC->widget(0), form.TableTS);
    QCOMPARE(form.StructurePC->widget(1), form.TreeTS);
    QCOMPARE(form.StructurePC->tabText(0), u"Состав в виде таблицы"_s);
    QCOMPARE(form.StructurePC->tabText(1), u"Состав в виде дерева"_s);
    QCOMPARE(form.StructurePC->currentWidget(), form.TableTS);
    QVERIFY(form.TreeTS->isAncestorOf(form.Str_TreeP));
    QVERIFY(form.Str_TreeP->isAncestorOf(form.StructureSG));
    QCOMPARE(form.Str_TreeLabel->text(), u"Выделенный механизм"_s);
    QVERIFY(form.Str_TreeLabel->alignment().testFlag(Qt::AlignHCenter));

    QTableWidget* grid = form.StructureSG;
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->rowHeight(0), 16);
    QCOMPARE(grid->rowHeight(1), 16);
    QCOMPARE(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(grid->frameShape(), QFrame::NoFrame);
    QVERIFY(grid->showGrid());
    // The grid only displays the details; disabled, it takes neither focus nor edits.
    QVERIFY(!grid->isEnabled());
    // Other tests call text() on these items without a null check, so all eight cells must have an
    // item from the start.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            QVERIFY(grid->item(row, column));
}

void TestMainForm::placeStructureTree()
{
    Shell shell;
    TMainForm& form = shell.form;
    // Made without a parent and not deleted here: once placed, it belongs to the page TreeTS,
    // which deletes it with its other children.
    auto* tree = new QWidget;
    form.placeStructureTree(tree);
    QCOMPARE(tree->parentWidget(), form.TreeTS);
    // Both containers stay hidden until login, so the test shows them itself. The page must also
    // be the current tab, because widgets on the other tab do not count as visible.
    form.MechanismGB->show();
    form.StructurePC->show();
    form.StructurePC->setCurrentWidget(form.TreeTS);
    shell.showAndWait();
    QVERIFY(tree->isVisible());
    // the tree sits above the detail panel and takes the rest of the page
    QVERIFY(tree->geometry().bottom() < form.Str_TreeP->geometry().top());
    // More than half of the page height shows that the tree was stretched by a layout and did not
    // keep a small size of its own.
    QVERIFY(tree->height() > form.TreeTS->height() / 2);
    QVERIFY(form.StructureSG->isVisible());
}

void TestMainForm::firstShow()
{
    ModalWatcher watcher;
    Shell shell;
    // Status text and headings are still empty before the show, which proves that the checks below
    // see the work of the first show and not of the constructor.
    QCOMPARE(shell.form.statusText(), QString());
    QCOMPARE(shell.form.StructureSG->item(0, 0)->text(), QString());
    shell.showAndWait();
    TMainForm& form = shell.form;

    QCOMPARE(form.statusText(), waitingText);
    QVERIFY(form.LoginB->isEnabled());
    QVERIFY(!form.StatB->isEnabled());
    QVERIFY(!form.MechanismGB->isVisible());
    QVERIFY(!form.StructurePC->isVisible());
    QCOMPARE(form.MainSB->width(), form.width());

    const QStringList headers = {u"ID"_s, u"Класс"_s, u"Название"_s, u"Кол-во"_s};
    // The widths add up to 325 pixels, which fits the 340 of StructurePC; the scroll bars are
    // switched off, so wider columns would be cut.
    const QList<int> widths = {32, 58, 189, 46};
    for (int column = 0; column < 4; ++column) {
        QCOMPARE(form.StructureSG->item(0, column)->text(), headers.at(column));
        QCOMPARE(form.StructureSG->columnWidth(column), widths.at(column));
        QCOMPARE(form.StructureSG->item(1, column)->text(), QString());
    }
    // There is no config.ini in this test, so a missing settings file must open neither an error
    // box nor the tip.
    QVERIFY(watcher.seen().isEmpty());
}

void TestMainForm::firstShowRunsOnce()
{
    // With the tip switched on, a repeated start-up would show up as a second window in the
    // watcher's list.
    writeConfig("[Tips]\r\nIsAutoShow=1\r\n");
    ModalWatcher watcher;
    Shell shell;
    shell.showAndWait();
    QCOMPARE(watcher.seen().size(), 1);
    // A marker text: if the start-up steps ran again at the second show, they would write the
    // waiting text over it.
    shell.form.setStatusText(u"x"_s);
    shell.form.hide();
    shell.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell.form));
    QCOMPARE(shell.form.statusText(), u"x"_s);
    QCOMPARE(watcher.seen().size(), 1);
}

void TestMainForm::tipsAtStart_data()
{
    QTest::addColumn<QByteArray>("config"); // empty: no file at all
    QTest::addColumn<bool>("tipShown");
    // The setting counts as on when its value is a whole number other than zero: 1, -1 and 2 show
    // the tip. Section and key names match in either case.
    QTest::newRow("1") << QByteArray("[Tips]\r\nIsAutoShow=1\r\n") << true;
    QTest::newRow("-1") << QByteArray("[Tips]\r\nIsAutoShow=-1\r\n") << true;
    QTest::newRow("2, names in other case") << QByteArray("[TIPS]\r\nisautoshow=2\r\n") << true;
    QTest::newRow("0") << QByteArray("[Tips]\r\nIsAutoShow=0\r\n") << false;
    // A word is not a number, so even True leaves the tip off, as do an empty value, a missing key
    // or section and a missing file.
    QTest::newRow("True") << QByteArray("[Tips]\r\nIsAutoShow=True\r\n") << false;
    QTest::newRow("empty value") << QByteArray("[Tips]\r\nIsAutoShow=\r\n") << false;
    QTest::newRow("key missing") << QByteArray("[Tips]\r\nNumber=1\r\n") << false;
    QTest::newRow("section missing") << QByteArray("[Profiles]\r\nIsAutoShow=1\r\n") << false;
    QTest::newRow("no file") << QByteArray() << false;
}

void TestMainForm::tipsAtStart()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, tipShown);
    if (!config.isEmpty())
        writeConfig(config);

    ModalWatcher watcher;
    Shell shell;
    // Starts as true so that the check below fails if the handler never ran.
    bool mainVisibleWithTip = true;
    // Has to be queued before the show: the tip's own event loop runs inside it, and the handler
    // is what closes the tip with Escape.
    watcher.then([&](QWidget* w) {
        mainVisibleWithTip = shell.form.isVisible();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    shell.showAndWait();

    if (tipShown) {
        QCOMPARE(classNames(watcher), QStringList{u"tarvela::TTipForm"_s});
        QVERIFY(!mainVisibleWithTip);
    } else {
        QVERIFY(watcher.seen().isEmpty());
    }
    // the rest of the first show ran after the tip dialog closed
    QVERIFY(shell.form.isVisible());
    QCOMPARE(shell.form.statusText(), waitingText);
    QVERIFY(!shell.form.StatB->isEnabled());
    QCOMPARE(shell.form.StructureSG->item(0, 3)->text(), u"Кол-во"_s);
}

void TestMainForm::unreadableSettings()
{
    // A directory in the place of the file: it exists but cannot be read.
    QVERIFY(QDir().mkdir(u"config.ini"_s));
    ModalWatcher watcher;
    TMainForm form;
    TAboutForm about(&form);
    // Only the about box is handed over. Reading the settings fails before the tip dialog would be
    // needed, and the test does not log in.
    TMainForm::Units units;
    units.aboutForm = &about;
    form.setUnits(units);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(watcher.seen().size(), 1);
    // This must be the error box naming the file, so the failure reaches the user instead of
    // passing for a file without settings.
    const ModalWatcher::Seen& box = watcher.seen().front();
    QCOMPARE(box.title, applicationTitle());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(u"config.ini"_s), qPrintable(box.text));
    // shown all the same; the steps after the failed one did not run
    QVERIFY(form.isVisible());
    QCOMPARE(form.statusText(), QString());
    QCOMPARE(form.StructureSG->item(0, 0)->text(), QString());
    // the statistics command stays out of reach before login
    QVERIFY(!form.StatB->isEnabled());
    QVERIFY(form.LoginB->isEnabled());
}

void TestMainForm::closeQuestion_data()
{
    // The answer is a word that the handler in closeQuestion turns into a click, a key or a close;
    // "close" is its last, default branch.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Yes") << u"yes"_s << true;
    QTest::newRow("Enter: Yes is the default") << u"enter"_s << true;
    QTest::newRow("No") << u"no"_s << false;
    QTest::newRow("Escape") << u"escape"_s << false;
    QTest::newRow("close box of the question") << u"close"_s << false;
}

void TestMainForm::closeQuestion()
{
    QFETCH(QString, answer);
    QFETCH(bool, closes);

    ModalWatcher watcher;
    Shell shell;
    shell.showAndWait();
    const Snapshot before(shell.form);

    // Filled in by the handler while the question is open, because its buttons can only be asked
    // then. Both start as false, so a handler that did not run fails the test.
    bool defaultIsYes = false, escapeIsNo = false;
    QStringList buttonTexts;
    watcher.then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        defaultIsYes = box->defaultButton() == box->button(QMessageBox::Yes);
        escapeIsNo = box->escapeButton() == box->button(QMessageBox::No);
        // Qt's standard buttons speak the program's language.
        for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No})
            buttonTexts.append(box->button(button)->text().remove(u'&'));
        // The answer comes last, since it ends the question; whatever the test wants to know about
        // the box must be read above.
        if (answer == u"yes"_s)
            box->button(QMessageBox::Yes)->click();
        else if (answer == u"no"_s)
            box->button(QMessageBox::No)->click();
        else if (answer == u"enter"_s)
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == u"escape"_s)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    // close() returns only after the question is answered, and gives false when the window refused
    // to close.
    QCOMPARE(shell.form.close(), closes);

    QCOMPARE(watcher.seen().size(), 1);
    const ModalWatcher::Seen& box = watcher.seen().front();
    QCOMPARE(box.title, applicationTitle());
    QCOMPARE(box.text, closeQuestionText);
    QCOMPARE(box.icon, QMessageBox::Question);
    QVERIFY(defaultIsYes);
    QVERIFY(escapeIsNo);
    QCOMPARE(buttonTexts, (QStringList{u"Да"_s, u"Нет"_s}));
    if (closes) {
        QVERIFY(!shell.form.isVisible());
    } else {
        // Refusing must leave no trace: same visibility, buttons, caption and status text as
        // before the question.
        QVERIFY(Snapshot(shell.form) == before);
        QVERIFY(shell.form.isVisible());
    }
}

void TestMainForm::f1OpensAbout_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // One enumerator is not of the column's type and has to be wrapped, while the | of two already
    // yields the set, as in the last row.
    QTest::newRow("F1") << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("Shift+F1") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+F1") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt+F1") << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+Shift+F1") << (Qt::ControlModifier | Qt::ShiftModifier);
}

void TestMainForm::f1OpensAbout()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // Has a tip but no IsAutoShow key, so start-up opens no dialog and the only one the watcher
    // sees is the one F1 opens.
    writeConfig("[Tips]\r\nNumber=1\r\n[Tip01]\r\nText=tip\r\n");
    ModalWatcher watcher;
    Shell shell;
    shell.showAndWait();
    QSignalSpy login(&shell.form, &TMainForm::loginInvoked);

    // Stays -1 if the dialog never reports that it finished.
    int result = -1;
    watcher.then([&](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    connect(&shell.about, &QDialog::finished, this, [&](int r) { result = r; });
    QTest::keyClick(&shell.form, Qt::Key_F1, modifiers);

    QCOMPARE(classNames(watcher), QStringList{u"tarvela::TAboutForm"_s});
    QCOMPARE(watcher.seen().front().title, u"О Zorv"_s);
    // Escape ends this dialog with its own code 2, not with QDialog::Rejected, which is 0.
    QCOMPARE(result, 2);
    QCOMPARE(login.count(), 0);
    QVERIFY(shell.form.isVisible());
}

void TestMainForm::f1ActsOnceAndPassesTheKeyOn()
{
    ModalWatcher watcher;
    Shell shell;
    auto* recorder = new KeyRecorder(&shell.form);
    recorder->setGeometry(10, 100, 50, 20);
    shell.showAndWait();
    // The application has a focus widget only while one of its windows is active, so wait for that
    // before giving the recorder the focus.
    QVERIFY(QTest::qWaitForWindowActive(&shell.form));
    recorder->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), recorder);

    // Stays -1 if the key never reaches the recorder. A 0 would mean that the key arrived before
    // the about box was opened.
    int boxesBeforeKeyArrived = -1;
    recorder->onKey = [&] { boxesBeforeKeyArrived = int(watcher.seen().size()); };
    watcher.then(ModalWatcher::rejectDialog());
    QTest::keyClick(recorder, Qt::Key_F1);

    // the window saw the key first, opened the box once, then the key went on
    QCOMPARE(recorder->keys, QList<int>{Qt::Key_F1});
    QCOMPARE(boxesBeforeKeyArrived, 1);
    QCOMPARE(classNames(watcher), QStringList{u"tarvela::TAboutForm"_s});

    // and again: a second press opens it again
    watcher.then(ModalWatcher::rejectDialog());
    QTest::keyClick(recorder, Qt::Key_F1);
    // The count covers both presses: one window each, though the ignored key reaches the main
    // window again each time.
    QCOMPARE(watcher.seen().size(), 2);
    QCOMPARE(watcher.unexpected(), 0);
}

void TestMainForm::f1WhileInfoDisabled()
{
    ModalWatcher watcher;
    Shell shell;
    shell.showAndWait();
    // F1 obeys the state of the button: with InfoB disabled the key must open nothing.
    shell.form.InfoB->setEnabled(false);
    QTest::keyClick(&shell.form, Qt::Key_F1);
    QVERIFY(watcher.seen().isEmpty());
}

void TestMainForm::f3RunsLogin_data()
{
    QTest::addColumn<bool>("loginEnabled");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Serves as a count of signals and, being 0 or 1, as the condition for queuing an answer.
    QTest::addColumn<int>("runs");
    QTest::newRow("F3") << true << Qt::KeyboardModifiers(Qt::NoModifier) << 1;
    QTest::newRow("Shift+F3") << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
    QTest::newRow("Ctrl+Alt+F3") << true << (Qt::ControlModifier | Qt::AltModifier) << 1;
    QTest::newRow("F3, login disabled") << false << Qt::KeyboardModifiers(Qt::NoModifier) << 0;
    QTest::newRow("Shift+F3, login disabled") << false << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0;
}

void TestMainForm::f3RunsLogin()
{
    QFETCH(bool, loginEnabled);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, runs);

    // Without the account pictures an error box could open first and use up the Escape meant for
    // the login dialog.
    writeProfilesConfig();
    ModalWatcher watcher;
    Shell shell;
    shell.showAndWait();
    shell.form.LoginB->setEnabled(loginEnabled);
    QSignalSpy login(&shell.form, &TMainForm::loginInvoked);
    // Watches the button itself, which shows that F3 goes through LoginB and does not start the
    // login by a way of its own.
    QSignalSpy clicked(shell.form.LoginB, &QToolButton::clicked);
    if (runs)
        watcher.then(ModalWatcher::pressEscape()); // the login dialog, cancelled
    QTest::keyClick(&shell.form, Qt::Key_F3, modifiers);
    // Cancelling the dialog makes no difference here: loginInvoked tells of the command, not of a
    // successful login.
    QCOMPARE(login.count(), runs);
    // exactly like a click on the button
    QCOMPARE(clicked.count(), runs);
    QCOMPARE(classNames(watcher), runs ? QStringList{u"tarvela::TLoginForm"_s} : QStringList{});
    QCOMPARE(watcher.unexpected(), 0);
}

void TestMainForm::otherKeysDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F2") << int(Qt::Key_F2);
    QTest::newRow("F4") << int(Qt::Key_F4);
    QTest::newRow("F12") << int(Qt::Key_F12);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("A") << int(Qt::Key_A);
}

void TestMainForm::otherKeysDoNothing()
{
    QFETCH(int, key);
    ModalWatcher watcher;
    Shell shell;
    shell.showAndWait();
    // Taken after the first show, whose steps change the status text and would otherwise look like
    // the work of the key.
    const Snapshot before(shell.form);
    QSignalSpy login(&shell.form, &TMainForm::loginInvoked);
    QTest::keyClick(&shell.form, Qt::Key(key));
    QVERIFY(watcher.seen().isEmpty());
    QCOMPARE(login.count(), 0);
    QVERIFY(Snapshot(shell.form) == before);
}

void TestMainForm::keysOfOtherWindowsAreNotPreviewed()
{
    // F3 in the about box (another window) is not the main window's F3.
    ModalWatcher watcher;
    Shell shell;
    shell.showAndWait();
    QSignalSpy login(&shell.form, &TMainForm::loginInvoked);
    // Keys go to the focused control if there is one, as real typing would, and otherwise to the
    // dialog. The closing Escape is needed for trigger() below to return.
    watcher.then([](QWidget* w) {
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F3);
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F1);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    shell.form.AboutMI->trigger();
    // Only the first about box: F1 pressed inside it opened no second one.
    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(login.count(), 0);
}

// The current cell of a grid whose whole row is highlighted has a frame of
// its own that stands out on the highlight, in a light and in a dark palette.
void TestMainForm::currentCellIsPlain()
{
    for (bool dark : {false, true}) {
        // The palette belongs to the whole application, so it is put back at the end of each
        // round. The grid is made after the change and takes its colours from the new palette.
        const QPalette before = QApplication::palette();
        if (dark)
            QApplication::setPalette(darkPalette());
        QTableWidget grid(2, 3);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setSelectionMode(QAbstractItemView::SingleSelection);
        grid.resize(300, 120);
        grid.show();
        grid.activateWindow();
        // The expected colour is that of the Active group, and the grid paints with it only while
        // its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.setFocus();
        grid.setCurrentCell(0, 1);
        QVERIFY(grid.hasFocus());
        const QImage shot = grid.viewport()->grab().toImage();
        const QRect current = grid.visualRect(grid.model()->index(0, 1));
        const QRect beside = grid.visualRect(grid.model()->index(0, 2));
        const QColor highlight = grid.palette().color(QPalette::Active, QPalette::Highlight);
        const int y = current.center().y();
        const qreal ratio = shot.devicePixelRatio();
        // Positions are in logical units but the picture is in device pixels: at a ratio of 2, x
        // 105 is read at pixel 210. The cells are empty, so no text crosses the middle line that
        // is sampled.
        auto pixel = [&](int x) { return QColor(shot.pixel(int(x * ratio), int(y * ratio))); };
        // First proves that the neighbouring cell is plainly highlighted, so that the frame is
        // compared with a colour that is really on the screen.
        QCOMPARE(pixel(beside.left() + 2), highlight);
        const QColor frame = pixel(current.left() + 1);
        QVERIFY2(contrastRatio(frame, highlight) >= 3, qPrintable(frame.name() + u' ' + highlight.name()));
        // The same colour at both edges shows a frame around the cell and not a mark on its left
        // side.
        QCOMPARE(pixel(current.right() - 1), frame);
        QApplication::setPalette(before);
    }
}

// The menus name the keys as their caps do on a Russian keyboard.
void TestMainForm::keyNamesOfMenus()
{
    // NativeText is the translated form that menus show. Qt's untranslated names are the short Ins
    // and Del, so the full words prove that a translation is at work.
    QCOMPARE(QKeySequence(Qt::Key_Insert).toString(QKeySequence::NativeText), u"Insert"_s);
    QCOMPARE(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText), u"Delete"_s);
    QCOMPARE(QKeySequence(Qt::CTRL | Qt::Key_Delete).toString(QKeySequence::NativeText), u"Ctrl+Delete"_s);
    QCOMPARE(QKeySequence(Qt::Key_F2).toString(QKeySequence::NativeText), u"F2"_s);
}

void TestMainForm::menuCommands()
{
    ModalWatcher watcher;
    Shell shell;
    shell.showAndWait();
    // Both answers are queued first, because each trigger() below returns only when its dialog has
    // closed. They are used in order, the tip first.
    watcher.then(ModalWatcher::rejectDialog()).then(ModalWatcher::rejectDialog());
    shell.form.TipMI->trigger();
    shell.form.AboutMI->trigger();
    QCOMPARE(classNames(watcher), (QStringList{u"tarvela::TTipForm"_s, u"tarvela::TAboutForm"_s}));
    QCOMPARE(watcher.unexpected(), 0);
    QVERIFY(shell.form.isVisible());
}

void TestMainForm::statisticsButton()
{
    // Needed for the second half, where the login dialog opens and must not bring up a picture
    // error.
    writeProfilesConfig();
    ModalWatcher watcher;
    Shell shell;
    shell.showAndWait();
    QSignalSpy statistics(&shell.form, &TMainForm::statisticsInvoked);
    // disabled before login: a click does nothing
    QTest::mouseClick(shell.form.StatB, Qt::LeftButton);
    QCOMPARE(statistics.count(), 0);
    QVERIFY(watcher.seen().isEmpty());

    // the login button shows the login dialog; cancelling it changes nothing
    QSignalSpy login(&shell.form, &TMainForm::loginInvoked);
    watcher.then(ModalWatcher::pressEscape());
    QTest::mouseClick(shell.form.LoginB, Qt::LeftButton);
    QCOMPARE(login.count(), 1);
    QCOMPARE(classNames(watcher), QStringList{u"tarvela::TLoginForm"_s});
    QVERIFY(shell.form.LoginB->isEnabled());
}

void TestMainForm::pictures()
{
    const QList<QPixmap> on = pictures::toolbarOn();
    const QList<QPixmap> off = pictures::toolbarOff();
    const QList<QPixmap> menu = pictures::infoMenu();
    QCOMPARE(on.size(), 3);
    QCOMPARE(off.size(), 3);
    QCOMPARE(menu.size(), 2);
    for (const QPixmap& p : on)
        QCOMPARE(p.size(), QSize(32, 32));
    for (const QPixmap& p : menu)
        QCOMPARE(p.size(), QSize(16, 16));
    for (int i = 0; i < 3; ++i) {
        // One common format gives plain alpha and colour values for both pictures, whatever format
        // each was loaded in.
        const QImage colour = on.at(i).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage grey = off.at(i).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(grey.size(), colour.size());
        int painted = 0, coloured = 0;
        for (int y = 0; y < grey.height(); ++y) {
            for (int x = 0; x < grey.width(); ++x) {
                const QRgb g = grey.pixel(x, y), c = colour.pixel(x, y);
                // same shape, no colour, fainter
                QCOMPARE(qAlpha(g) > 0, qAlpha(c) > 0);
                QVERIFY(qAlpha(g) <= qAlpha(c));
                // Fully transparent pixels are left out, since their colour cannot be seen and
                // need not be grey.
                if (qAlpha(g) > 0) {
                    ++painted;
                    QCOMPARE(qRed(g), qGreen(g));
                    QCOMPARE(qGreen(g), qBlue(g));
                }
                if (qAlpha(c) > 0 && (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)))
                    ++coloured;
            }
        }
        // An empty picture would pass every check in the loop, so at least 101 of the 1024 pixels
        // must be painted, and as many must have colour in the enabled picture.
        QVERIFY(painted > 100);
        QVERIFY(coloured > 100);
    }
}

void TestMainForm::picturesForDoubleDensity()
{
    Shell shell;
    TMainForm& form = shell.form;
    // Pixmaps have no comparison of their own, so they are compared as images in one format.
    const auto pixels = [](const QPixmap& pixmap) {
        return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // A screen of twice the density gets the pictures drawn at twice the pixels, not stretched.
    const QList<QPixmap> on = pictures::toolbarOn(2.0);
    const QList<QPixmap> off = pictures::toolbarOff(2.0);
    const QToolButton* buttons[] = {form.LoginB, form.StatB, form.InfoB};
    for (int i = 0; i < 3; ++i) {
        // 64 device pixels at a ratio of 2 take up 32 logical ones, so the button keeps its size
        // and only the detail grows.
        QCOMPARE(on.at(i).size(), QSize(64, 64));
        QCOMPARE(on.at(i).deviceIndependentSize(), QSizeF(32, 32));
        const QIcon icon = buttons[i]->icon();
        QCOMPARE(pixels(icon.pixmap(QSize(32, 32), 2.0, QIcon::Normal)), pixels(on.at(i)));
        QCOMPARE(pixels(icon.pixmap(QSize(32, 32), 2.0, QIcon::Disabled)), pixels(off.at(i)));
        // and the ordinary screen the pictures it always had
        QCOMPARE(pixels(icon.pixmap(QSize(32, 32), 1.0, QIcon::Normal)), pixels(form.ToolbarOnIL.at(i)));
    }
    const QList<QPixmap> menu = pictures::infoMenu(2.0);
    // The separator N1 is left out, so these indices match the two pictures and not the places in
    // the menu, where AboutMI is third.
    const QAction* items[] = {form.TipMI, form.AboutMI};
    for (int i = 0; i < 2; ++i)
        QCOMPARE(pixels(items[i]->icon().pixmap(QSize(16, 16), 2.0)), pixels(menu.at(i)));
}

// The include after this line brings in moc's code for TestMainForm; its Q_OBJECT stands in a
// source file and not in a header, and without that code the program would not link.
TARVELA_TEST_MAIN(TestMainForm)
#include "test_mainform.moc"
