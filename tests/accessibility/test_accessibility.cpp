// What a screen reader and a keyboard user get of the program's windows: the
// names and roles of the controls as the accessibility interfaces report
// them, the chart read as text, the keys of every command and the Tab order;
// the whole program on the demo catalogue.
#include "about/AboutUnit.h"
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreePage.h"
#include "core/Colours.h"
#include "data/DataUnit.h"
#include "editing/QuantityDialog.h"
#include "login/LoginUnit.h"
#include "search/MechanismPicker.h"
#include "stats/PieChart.h"
#include "stats/StatUnit.h"
#include "support/AppHarness.h"
#include "support/DarkPalette.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "tips/TipUnit.h"
#include "usage/CompareUnit.h"
#include "usage/UsageUnit.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// Qt keeps the interfaces in a cache of its own, so the caller must not delete what it gets here.
QAccessibleInterface* face(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Roles of the controls that show or take data; each of them needs a name.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::List:
    case QAccessible::PageTab:
    case QAccessible::Chart:
    case QAccessible::Link:
    case QAccessible::ToolBar:
    case QAccessible::StatusBar:
        return true;
    default:
        return false;
    }
}

// Walks what a screen reader walks from a window down (not into the rows of
// a view, whose items are named by their data) and lists every shown
// control without a name.
void collectUnnamed(QAccessibleInterface* node, const QString& path, QStringList& unnamed)
{
    // A hidden control is skipped with everything below it. A page or dialog therefore has to be
    // shown before its controls are checked, or the check passes without looking at them.
    if (!node || node->state().invisible)
        return;
    // Each step of the path is the object's name and its role in hexadecimal, so a push button
    // StatB ends the path with "/StatB(2b)". An element without an object leaves the name empty
    // and is still told by its role.
    const QString here = path + u'/' + (node->object() ? node->object()->objectName() : QString()) + u'(' +
                         QString::number(int(node->role()), 16) + u')';
    // A name made of spaces alone counts as no name.
    if (isControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
        unnamed.append(here);
    const QAccessible::Role role = node->role();
    // The view itself has been checked by now; the walk stops here.
    if (role == QAccessible::Table || role == QAccessible::Tree || role == QAccessible::List ||
        role == QAccessible::ComboBox || role == QAccessible::Chart)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), here, unnamed);
}

QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    collectUnnamed(face(window), QString(), unnamed);
    return unnamed;
}

// Whether a label tells a screen reader that it labels a control.
bool labels(QLabel* label, QWidget* control)
{
    // Goes through the objects the label's own interface reports in this relation and looks for
    // the control among them. This is separate from the label's buddy, which a caller has to
    // compare by itself.
    for (const auto& [other, relation] : face(label)->relations(QAccessible::Labelled))
        if (other->object() == control)
            return true;
    return false;
}

// Runs a step once a popup menu is open (a menu opened with exec() blocks the caller).
void whenMenuOpen(const std::function<void(QMenu*)>& step)
{
    // The step has to be arranged before the key that opens the menu, because that call may not
    // return until the menu closes. The timer goes on firing inside the menu's own event loop,
    // looks for an open popup every 5 ms and ends itself at the first one.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // Stopped before the step runs: a step that waits runs the event loop, and the timer
            // would otherwise start the step again from there.
            timer->stop();
            timer->deleteLater();
            step(menu);
        }
    });
    timer->start();
}

// Counts the mouse events that reach any widget while it lives.
class MouseCounter : public QObject
{
public:
    // A filter on the application object sees the events of every widget before the widget does.
    // Qt drops the filter when this object is destroyed, so the counting ends with its scope.
    MouseCounter() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // A press and its release count separately, so the number is not a number of clicks;
            // the tests only compare it with 0.
            ++count;
            break;
        default:
            break;
        }
        // Returning false lets the event go on to its widget, so counting changes nothing in the
        // program.
        return false;
    }
};

void keyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The key goes to whatever has the focus at this moment, as from a real keyboard, not to a
    // widget named by the test. A failed QVERIFY returns from this helper alone; the calling test
    // runs on, already marked as failed.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

// The program on the demo catalogue, logged in as the administrator.
struct Program
{
    // The order of these members matters: the harness is built on the database and the form is
    // taken from the harness. Members are initialised from top to bottom and destroyed in reverse,
    // so the database outlives the program that uses it.
    TestDatabase db{TestDatabase::catalogue() << u"db/demo.sql"_s};
    AppHarness app{db};
    TMainForm& form = app.form();

    Program()
    {
        app.show();
        app.login(0, u"admin"_s);
        form.activateWindow();
        // A window that doesn't become active gives a warning and no failure, so the tests that
        // need no keyboard focus can still pass. Those that do need it fail later at their focus
        // checks, with this line in the log to explain why.
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("main window not active");
    }
};

} // namespace

// Each test builds its own Program, so no test sees the database changes or open windows of
// another. A slot whose name ends in _data supplies rows to the slot of the same name, which then
// runs once for each row, with a new Program every time.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowRoles();
    void framesAreNoWindows();
    void mainWindowControls_data();
    void mainWindowControls();
    void labelsLeadToTheirLists();
    void everyControlNamed();
    void loginDialog();
    void chartReadsTheCatalogue();
    void keysOfTheCommands_data();
    void keysOfTheCommands();
    void infoMenuFromTheKeyboard_data();
    void infoMenuFromTheKeyboard();
    void contextMenuKeys_data();
    void contextMenuKeys();
    void menuItemsTellTheirKeys();
    void compositionPagesForReaders();
    void contextMenuKeyInStatistics();
    void ctrlTabTurnsPages();
    void tabOrder_data();
    void tabOrder();
    void classListArrowsInOrder();
    void classesReadAsCheckBoxes();
    void colouredCellsReadableOnADarkPalette();
};

void TestAccessibility::windowRoles()
{
    Program p;
    const ProgramInstances& units = p.app.units();
    // The where-used and compare windows are found as children of the main form, while the others
    // come from the harness's program instances.
    auto* usage = p.form.findChild<TUsageForm*>();
    auto* compare = p.form.findChild<TCompareForm*>();
    QVERIFY(usage && compare);
    const struct
    {
        QWidget* window;
        QAccessible::Role role;
        QString name;
    } windows[] = {
        {units.MainForm.get(), QAccessible::Window, u"Zorv - \"Tarvela-C\" - [Администратор]"_s},
        {units.LoginForm.get(), QAccessible::Dialog, u"Вход в систему"_s},
        {units.StatForm.get(), QAccessible::Dialog, u"Статистика"_s},
        {units.TipForm.get(), QAccessible::Dialog, u"Совет дня"_s},
        {units.AboutForm.get(), QAccessible::Dialog, u"О Zorv"_s},
        {usage, QAccessible::Window, u"Применяемость"_s},
        {compare, QAccessible::Window, u"Сравнение составов"_s},
    };
    // The windows are not opened for this: role and name are read from the objects as they stand
    // after login.
    for (const auto& w : windows) {
        QAccessibleInterface* i = face(w.window);
        QVERIFY(i);
        QCOMPARE(i->role(), w.role);
        QCOMPARE(i->text(QAccessible::Name), w.name);
    }
}

void TestAccessibility::framesAreNoWindows()
{
    // Over the accessibility bus a frame's role reads as a window: panels and lines say what they are.
    Program p;
    // A std::function, because the lambda calls itself for the children and needs a name to do so.
    const std::function<void(QAccessibleInterface*, QStringList&)> borders = [&](QAccessibleInterface* node,
                                                                                 QStringList& found) {
        // An element without an object adds an empty string, so it still makes the list differ
        // from the empty one expected.
        if (node->role() == QAccessible::Border)
            found.append(node->object() ? node->object()->objectName() : QString());
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface* child = node->child(i);
                child && child->role() != QAccessible::Table && child->role() != QAccessible::Tree)
                borders(child, found);
    };
    for (QWidget* window :
         {static_cast<QWidget*>(&p.form), static_cast<QWidget*>(p.app.units().AboutForm.get())}) {
        // The main window is already on screen after login; the about window has to be shown
        // first.
        if (window != &p.form)
            window->show();
        QStringList found;
        borders(face(window), found);
        // Comparing with an empty list, instead of checking a count, makes a failure print the
        // names of the offending frames.
        QCOMPARE(found, QStringList());
    }
    QCOMPARE(face(p.form.Str_TreeP)->role(), QAccessible::Pane);
    QCOMPARE(face(p.form.structureTable->Str_ShowP)->role(), QAccessible::Pane);
    QCOMPARE(face(p.app.units().AboutForm->Bevel02)->role(), QAccessible::Separator);
    p.app.units().AboutForm->hide();
}

void TestAccessibility::mainWindowControls_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    const auto row = [](const char* control, const QString& name, QAccessible::Role role) {
        // The control's object name serves twice: as the name of the row in the test log and as
        // the key by which the test finds the widget. The role travels as an int to match its
        // column, and the test compares it as an int too.
        QTest::newRow(control) << QString::fromLatin1(control) << name << int(role);
    };
    row("MainTB", u"Панель инструментов"_s, QAccessible::ToolBar);
    row("LoginB", u"Вход"_s, QAccessible::Button);
    row("StatB", u"Статистика"_s, QAccessible::Button);
    row("InfoB", u"Инфо"_s, QAccessible::ButtonMenu);
    row("MechanismGB", u"Механизмы"_s, QAccessible::Grouping);
    row("MechanismDBG", u"Механизмы"_s, QAccessible::Table);
    row("Mech_ShowCLB", u"Отображать"_s, QAccessible::List);
    row("StructureDBG", u"Состав механизма"_s, QAccessible::Table);
    // A drop-down list: its label's words and the item chosen.
    row("Str_ShowTypeCB", u"Тип: Прямой"_s, QAccessible::ComboBox);
    row("Str_ShowModeCB", u"Режим: До материалов"_s, QAccessible::ComboBox);
    row("Str_ShowOrderCB", u"Упорядочить: По ID"_s, QAccessible::ComboBox);
    row("StructureTV", u"Дерево состава"_s, QAccessible::Tree);
    row("StructureSG", u"Выделенный механизм"_s, QAccessible::Table);
    row("MainSB", u"Строка состояния"_s, QAccessible::StatusBar);
}

// Both role and name are compared, since the name alone does not tell two controls apart:
// MechanismGB and MechanismDBG are both "Механизмы", one as a grouping and the other as a table.
void TestAccessibility::mainWindowControls()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    Program p;
    // Finds the control at any depth below the main form by its object name, so the test doesn't
    // depend on which panel holds it.
    auto* widget = p.form.findChild<QWidget*>(control);
    QVERIFY(widget);
    QAccessibleInterface* i = face(widget);
    QCOMPARE(int(i->role()), role);
    QCOMPARE(i->text(QAccessible::Name), name);
    // The toolbar buttons tell their keys.
    if (qobject_cast<QToolButton*>(widget))
        QVERIFY2(i->text(QAccessible::Description).contains(u"(F"_s),
                 qPrintable(i->text(QAccessible::Description)));
}

void TestAccessibility::labelsLeadToTheirLists()
{
    Program p;
    const StructureTable& table = *p.form.structureTable;
    const struct
    {
        QLabel* label;
        QWidget* control;
        QString words;
    } pairs[] = {{table.Str_TypeL, table.Str_ShowTypeCB, u"Тип"_s},
                 {table.Str_ModeL, table.Str_ShowModeCB, u"Режим"_s},
                 {table.Str_OrderL, table.Str_ShowOrderCB, u"Упорядочить"_s},
                 {p.form.mechanismList->Mech_ShowL, p.form.mechanismList->Mech_ShowCLB, u"Отображать"_s}};
    for (const auto& pair : pairs) {
        // The buddy is what the label's shortcut key uses and the relation is what a screen reader
        // asks for, so the two are checked separately.
        QCOMPARE(pair.label->buddy(), pair.control);
        QVERIFY(labels(pair.label, pair.control));
        QCOMPARE(face(pair.label)->text(QAccessible::Name), pair.words);
        // The chosen item is the list's value and follows its label's words in its name.
        if (auto* box = qobject_cast<QComboBox*>(pair.control)) {
            // This part is for the three combo boxes; the list of classes fails the cast and has
            // no single value to tell. For the type box with "Прямой" chosen, the value is
            // "Прямой" and the name "Тип: Прямой".
            QCOMPARE(face(box)->text(QAccessible::Value), box->currentText());
            QCOMPARE(face(box)->text(QAccessible::Name), pair.words + u": "_s + box->currentText());
        }
    }
    // Another choice is told as another name, which is what the accessibility bus passes on.
    table.Str_TypeInDirectMI->trigger();
    // The choice was made through a menu action and not in the box itself, so the name has to
    // follow the box's current item however that came to change.
    QCOMPARE(face(table.Str_ShowTypeCB)->text(QAccessible::Name), u"Тип: Конечный"_s);
    // Alt and the label's underlined letter take the focus to its list.
    table.Str_ShowOrderCB->window()->activateWindow();
    // The focus starts in another view, so that reaching the order list can only be the work of
    // the key.
    p.form.mechanismList->MechanismDBG->setFocus();
    // 0x0423 is the Unicode code of the letter "У", which Qt uses as the key value of a letter
    // outside Latin. The key and its text are given together because a label's shortcut is matched
    // against the Cyrillic letter.
    QTest::sendKeyEvent(QTest::Click, p.form.mechanismList->MechanismDBG, Qt::Key(0x0423), u"У"_s,
                        Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), table.Str_ShowOrderCB);
}

void TestAccessibility::everyControlNamed()
{
    Program p;
    TMainForm& form = p.form;
    QCOMPARE(unnamedControls(&form), QStringList());
    // The first pass skipped the tree page, because it was not the visible one. Turning to it and
    // walking again covers the controls of both pages.
    form.StructurePC->setCurrentWidget(form.TreeTS);
    QCOMPARE(unnamedControls(&form), QStringList());

    const ProgramInstances& units = p.app.units();
    for (QDialog* dialog :
         {static_cast<QDialog*>(units.TipForm.get()), static_cast<QDialog*>(units.AboutForm.get()),
          static_cast<QDialog*>(units.StatForm.get())}) {
        // Opened with show() and not exec(), so the test keeps control and can walk the dialog
        // while it is on screen.
        dialog->show();
        // The walk skips what is invisible, so it has to wait until the dialog is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(unnamedControls(dialog), QStringList());
        dialog->hide();
    }

    MechanismPicker picker(*p.app.dm().TarvelaDB, u"Найти механизм"_s, &form);
    // A field is added from outside, as the picker allows, so that the name of an added control is
    // checked along with the picker's own.
    picker.addField(u"&Количество:"_s, makeQuantityField(&picker));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(unnamedControls(&picker), QStringList());
    picker.hide();

    QuantityDialog quantity(u"401 «Винт» в составе 301 «Узел»"_s, 4, &form);
    quantity.show();
    QVERIFY(QTest::qWaitForWindowExposed(&quantity));
    QCOMPARE(unnamedControls(&quantity), QStringList());
    quantity.hide();

    // These two are plain windows and not dialogs, so they go through a loop of their own and are
    // closed instead of hidden.
    for (QWidget* window : {static_cast<QWidget*>(form.findChild<TUsageForm*>()),
                            static_cast<QWidget*>(form.findChild<TCompareForm*>())}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(unnamedControls(window), QStringList());
        window->close();
    }
}

void TestAccessibility::loginDialog()
{
    Program p;
    TLoginForm& login = *p.app.units().LoginForm;
    // The program is already logged in; the dialog is shown once more without its modal loop, so
    // that its controls can be read.
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    QCOMPARE(unnamedControls(&login), QStringList());
    QCOMPARE(face(login.AccountCB)->text(QAccessible::Name), u"Учётная запись: Администратор"_s);
    QCOMPARE(face(login.AccountCB)->text(QAccessible::Value), u"Администратор"_s);
    QAccessibleInterface* password = face(login.PasswordE);
    QCOMPARE(password->role(), QAccessible::EditableText);
    QCOMPARE(password->text(QAccessible::Name), u"Пароль"_s);
    // This state tells a screen reader that the text is a password, so that it doesn't speak the
    // characters typed.
    QVERIFY(password->state().passwordEdit);
    QVERIFY(labels(login.Label03, login.PasswordE));
    // The focus goes straight to the password, whose description names the account, also after a new choice.
    QCOMPARE(password->text(QAccessible::Description),
             u"Учётная запись: Администратор. Enter — войти в систему"_s);
    // The key is sent to the account box itself. Choosing the next account moves the focus on to
    // the password box, whose description must name the new account by then.
    QTest::keyClick(login.AccountCB, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), login.PasswordE);
    QCOMPARE(password->text(QAccessible::Description),
             u"Учётная запись: Пользователь. Enter — войти в систему"_s);
    // Goes back to the first account. The key reaches the box although the password box has the
    // focus, because it is sent to the widget given.
    QTest::keyClick(login.AccountCB, Qt::Key_Up);
    QCOMPARE(face(login.OKB)->role(), QAccessible::Button);
    QCOMPARE(face(login.OKB)->text(QAccessible::Name), u"Войти в систему"_s);
    // The button keeps out of the focus: Enter in the password box logs in.
    QCOMPARE(login.OKB->focusPolicy(), Qt::NoFocus);
    login.hide();
}

void TestAccessibility::chartReadsTheCatalogue()
{
    Program p;
    QMap<QString, int> counts;
    int total = 0;
    // The expected numbers come straight from the database and not through the program, so the
    // chart is compared with an independent count.
    for (const QVariantList& row : p.db.select("select CLASS, count(*) from TMECHANISM group by CLASS")) {
        counts.insert(row.value(0).toString().trimmed(), row.value(1).toInt());
        total += row.value(1).toInt();
    }
    QCOMPARE(counts.size(), 5);

    QString name, description;
    QStringList marks;
    QList<QRect> markRects;
    QRect chartRect;
    bool chartFocused = false;
    // The step is registered before the key is sent, because the statistics window is modal and
    // the key click returns only once it has closed. Everything needed later is copied out here,
    // as the chart's interfaces are of use only while the window is open.
    p.app.watcher().then([&](QWidget* w) {
        auto* stat = static_cast<TStatForm*>(w);
        chartFocused = QApplication::focusWidget() == stat->StatDBC;
        QAccessibleInterface* chart = face(stat->StatDBC);
        QCOMPARE(chart->role(), QAccessible::Chart);
        name = chart->text(QAccessible::Name);
        description = chart->text(QAccessible::Description);
        chartRect = chart->rect();
        for (int i = 0; i < chart->childCount(); ++i) {
            QAccessibleInterface* mark = chart->child(i);
            QCOMPARE(mark->role(), QAccessible::ListItem);
            QCOMPARE(mark->parent(), chart);
            // Parent, index and position have to agree: the chart gives a mark's own index back,
            // and the point at the middle of a mark's rectangle leads to that same mark.
            QCOMPARE(chart->indexOfChild(mark), i);
            marks.append(mark->text(QAccessible::Name));
            markRects.append(mark->rect());
            QCOMPARE(chart->childAt(mark->rect().center().x(), mark->rect().center().y()), mark);
        }
        // Closes the window from inside the step; without it the key click that opened the window
        // would never return.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    keyToFocus(Qt::Key_F9);
    QCOMPARE(p.app.watcher().seen().last().className, u"tarvela::TStatForm"_s);
    QVERIFY(chartFocused);
    QCOMPARE(name, u"Общее количество механизмов"_s);
    // Each class once, with its count and its share, in the order of the marks (ascending).
    QCOMPARE(marks.size(), counts.size());
    double shares = 0;
    int previous = 0;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const QString& mark = marks.at(i);
        const QString word = mark.section(u": "_s, 0, 0);
        QVERIFY2(counts.contains(word), qPrintable(mark));
        // Taking the class out of the map makes a second mark of the same class fail the check
        // above. As the numbers of marks and classes are equal, each class then appears exactly
        // once.
        const int count = counts.take(word);
        QVERIFY(count >= previous);
        previous = count;
        // A mark such as "Деталь: 3, 37,50 %" splits into the word "Деталь", the count "3" and the
        // share "37,50 %". The separator is a comma with a space, so a decimal comma within the
        // share doesn't split it. Cutting two characters off the end leaves "37,50" for the locale
        // to read.
        const QString numbers = mark.section(u": "_s, 1);
        QCOMPARE(numbers.section(u", "_s, 0, 0), QString::number(count));
        QString share = numbers.section(u", "_s, 1);
        QVERIFY2(share.endsWith(u" %"_s), qPrintable(mark));
        share.chop(2);
        bool ok = false;
        const double value = QLocale().toDouble(share, &ok);
        QVERIFY2(ok, qPrintable(mark));
        // The bound leaves room for a share rounded to two decimals, which is off by at most
        // 0.005: 1 of 3 shown as 33.33 differs from 33.3333 by 0.0033.
        QVERIFY(qAbs(value - count * 100.0 / total) < 0.006);
        shares += value;
        QVERIFY(description.contains(mark));
        QVERIFY(chartRect.contains(markRects.at(i)));
    }
    // Five shares, each off by up to 0.005, can miss 100 by 0.025 together, which is still within
    // 0.03.
    QVERIFY(qAbs(shares - 100.0) < 0.03);
}

void TestAccessibility::keysOfTheCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("window");
    QTest::newRow("F11: the tip of the day") << int(Qt::Key_F11) << u"tarvela::TTipForm"_s;
    QTest::newRow("F9: statistics") << int(Qt::Key_F9) << u"tarvela::TStatForm"_s;
    QTest::newRow("F1: about") << int(Qt::Key_F1) << u"tarvela::TAboutForm"_s;
}

void TestAccessibility::keysOfTheCommands()
{
    QFETCH(int, key);
    QFETCH(QString, window);
    Program p;
    MouseCounter mouse;
    // Only the difference is compared later, so windows the watcher saw before the key do not
    // matter.
    const qsizetype before = p.app.watcher().seen().size();
    // The answer to the window has to be in place before the key is sent: the window blocks the
    // key click until Escape closes it.
    p.app.watcher().then(ModalWatcher::pressEscape());
    p.form.mechanismList->MechanismDBG->setFocus();
    keyToFocus(Qt::Key(key));
    // Exactly one window more: the key neither goes unheard nor opens its window twice.
    QCOMPARE(p.app.watcher().seen().size(), before + 1);
    QCOMPARE(p.app.watcher().seen().last().className, window);
    QCOMPARE(mouse.count, 0);
    // The menu shows the keys of its commands.
    QCOMPARE(p.form.TipMI->shortcut(), QKeySequence(Qt::Key_F11));
    QCOMPARE(p.form.AboutMI->shortcut(), QKeySequence(Qt::Key_F1));
}

void TestAccessibility::infoMenuFromTheKeyboard_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F10") << u"F10"_s;
    QTest::newRow("Tab to the button, Space") << u"space"_s;
    QTest::newRow("Tab to the button, Enter") << u"enter"_s;
    QTest::newRow("Tab to the button, Down") << u"down"_s;
}

void TestAccessibility::infoMenuFromTheKeyboard()
{
    QFETCH(QString, how);
    Program p;
    MouseCounter mouse;
    p.form.mechanismList->MechanismDBG->setFocus();
    if (how != u"F10"_s) {
        // Backwards from the list: the button before it.
        keyToFocus(Qt::Key_Backtab, Qt::ShiftModifier);
        // Shows that the button is one step before the list in the tab order; the keys below are
        // then sent to the button.
        QCOMPARE(QApplication::focusWidget(), p.form.InfoB);
    }
    QMenu* opened = nullptr;
    // This Escape is for the tip window that Enter opens from the menu, not for the menu. Both
    // answers are registered before the key that sets them off.
    p.app.watcher().then(ModalWatcher::pressEscape());
    QAction* startedOn = nullptr;
    whenMenuOpen([&](QMenu* menu) {
        opened = menu;
        // The menu starts on its first item, the tip of the day, which Enter takes.
        QTRY_VERIFY(menu->activeAction());
        // Noted before Enter is pressed, because a menu that has closed no longer has an active
        // item.
        startedOn = menu->activeAction();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const qsizetype before = p.app.watcher().seen().size();
    if (how == u"F10"_s)
        keyToFocus(Qt::Key_F10);
    else if (how == u"space"_s)
        keyToFocus(Qt::Key_Space);
    else if (how == u"enter"_s)
        keyToFocus(Qt::Key_Return);
    else
        keyToFocus(Qt::Key_Down);
    // Waits instead of comparing at once, since the tip window may open only after the key click
    // has returned. Reaching the count also shows that the menu step has run, so the values it
    // stored can be compared below.
    QTRY_COMPARE(p.app.watcher().seen().size(), before + 1);
    QCOMPARE(opened, p.form.InfoPM);
    QCOMPARE(startedOn, p.form.TipMI);
    QCOMPARE(p.app.watcher().seen().last().className, u"tarvela::TTipForm"_s);
    QCOMPARE(mouse.count, 0);
}

void TestAccessibility::contextMenuKeys_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Kept as plain ints, because the columns are declared as int and QTest insists that the type
    // of each value matches its column.
    const int menuKey = Qt::Key_Menu;
    const int f10 = Qt::Key_F10;
    const int shift = int(Qt::ShiftModifier);
    QTest::newRow("mechanisms, Menu") << u"MechanismDBG"_s << menuKey << 0;
    QTest::newRow("mechanisms, Shift+F10") << u"MechanismDBG"_s << f10 << shift;
    QTest::newRow("composition, Menu") << u"StructureDBG"_s << menuKey << 0;
    QTest::newRow("tree, Shift+F10") << u"StructureTV"_s << f10 << shift;
    QTest::newRow("classes, Menu") << u"Mech_ShowCLB"_s << menuKey << 0;
}

void TestAccessibility::contextMenuKeys()
{
    QFETCH(QString, view);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Program p;
    TMainForm& form = p.form;
    // Pairs each view with its own context menu, so the test can tell that the right menu opened
    // and not just any popup.
    const QHash<QString, std::pair<QAbstractItemView*, QMenu*>> views = {
        {u"MechanismDBG"_s, {form.mechanismList->MechanismDBG, form.mechanismList->MechPM}},
        {u"StructureDBG"_s, {form.structureTable->StructureDBG, form.structureTable->StrPM}},
        {u"StructureTV"_s, {form.structureTree->StructureTV, form.structureTree->TreePM}},
        {u"Mech_ShowCLB"_s, {form.mechanismList->Mech_ShowCLB, form.mechanismList->Mech_ShowPanelPM}},
    };
    auto [target, menu] = views.value(view);
    if (target == form.structureTree->StructureTV)
        form.StructurePC->setCurrentWidget(form.TreeTS);
    // A row other than the first is current, and stays so.
    QAbstractItemModel* model = target->model();
    const QModelIndex first = model->index(0, 0);
    // In the tree the third child of the root is taken, and elsewhere the third row. Either way it
    // is not the row a view would start on, so a menu that opened at the first row or changed the
    // current one would be noticed.
    const QModelIndex row = model->hasChildren(first) && target == form.structureTree->StructureTV
                                ? model->index(2, 0, first)
                                : model->index(2, 0);
    QVERIFY(row.isValid());
    target->setCurrentIndex(row);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The key click returns while the menu is still open, so the rest of the test can look at it
    // directly.
    QTRY_COMPARE(QApplication::activePopupWidget(), menu);
    // The menu opens below the start of the current row; one too tall for the
    // screen below it is moved up just enough to end at the screen's foot.
    const QRect rowRect(target->viewport()->mapToGlobal(target->visualRect(row).topLeft()),
                        target->visualRect(row).size());
    const int screenBottom = menu->screen()->geometry().bottom();
    // QRect::bottom() is the last pixel inside, hence the + 1. On a screen ending at pixel 1079, a
    // menu 400 high can start at 680 at the lowest: for a row at 900 the limit is 680, for a row
    // at 200 it stays 200.
    const int top = qMin(rowRect.top(), screenBottom + 1 - menu->height());
    QVERIFY2(menu->pos().y() >= top && menu->pos().y() <= rowRect.bottom() + 1,
             qPrintable(u"menu at %1, row %2..%3, screen's foot %4"_s.arg(menu->pos().y())
                            .arg(rowRect.top())
                            .arg(rowRect.bottom())
                            .arg(screenBottom)));
    QVERIFY(menu->pos().x() >= rowRect.left() && menu->pos().x() <= rowRect.right());
    // Opened from the keyboard, it starts on its first item that can be chosen.
    const QList<QAction*> items = menu->actions();
    // Separators and disabled items are passed over, as the arrow keys have nothing to choose
    // there.
    const auto choosable = std::find_if(items.begin(), items.end(),
                                        [](QAction* a) { return !a->isSeparator() && a->isEnabled(); });
    QVERIFY(choosable != items.end());
    QTRY_COMPARE(menu->activeAction(), *choosable);
    menu->close();
    // Neither opening nor closing the menu may move the current row. For the mechanism list the
    // dataset's own row is checked as well, because the other views follow it.
    QCOMPARE(target->currentIndex(), row);
    if (target == form.mechanismList->MechanismDBG)
        QCOMPARE(p.app.dm().MechanismT->currentRow(), 2);
}

void TestAccessibility::menuItemsTellTheirKeys()
{
    Program p;
    QMenu* list = p.form.mechanismList->MechPM;
    // The keys go as "mnemonic;path;shortcut", where a screen reader looks for
    // a menu item's shortcut; a caption that shows its keys after a tab is
    // named without them.
    const struct
    {
        QMenu* menu;
        QString item;
        QString name;
        QStringList keys;
    } rows[] = {
        {p.form.InfoPM, u"TipMI"_s, u"Совет дня..."_s, {QString(), QString(), u"F11"_s}},
        {list, u"Mech_FindMI"_s, u"Найти..."_s, {QString(), QString(), u"Ctrl+F"_s}},
        {list, u"Mech_NewMI"_s, u"Новый механизм"_s, {QString(), QString(), u"Insert, Ctrl+N"_s}},
    };
    for (const auto& row : rows) {
        QAccessibleInterface* menu = face(row.menu);
        QAccessibleInterface* item = nullptr;
        // The items are found by object name and not by position, so adding an item to the menu
        // doesn't upset the test. The loop ends as soon as one matches.
        for (int i = 0; i < menu->childCount() && !item; ++i)
            if (menu->child(i)->object() && menu->child(i)->object()->objectName() == row.item)
                item = menu->child(i);
        QVERIFY2(item, qPrintable(row.item));
        QCOMPARE(item->role(), QAccessible::MenuItem);
        QCOMPARE(item->parent()->object(), row.menu);
        QCOMPARE(item->text(QAccessible::Name), row.name);
        QAccessibleActionInterface* actions = item->actionInterface();
        QVERIFY(actions);
        // The keys are asked for by action, so the first action must be the press that a screen
        // reader would trigger.
        QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
        // The first two places, mnemonic and path, stay empty. An item with two shortcuts has both
        // in the third, as in "Insert, Ctrl+N".
        QCOMPARE(actions->keyBindingsForAction(actions->actionNames().value(0)), row.keys);
    }
}

void TestAccessibility::compositionPagesForReaders()
{
    Program p;
    TMainForm& form = p.form;
    // The stack of the pages is a nameless panel, which a reader passes over.
    QAccessibleInterface* pages = face(form.TableTS)->parent();
    QVERIFY(pages);
    QCOMPARE(pages->role(), QAccessible::Pane);
    QCOMPARE(pages->text(QAccessible::Name), QString());
    // The detail grid's columns are headed by their titles, not by numbers.
    QAccessibleTableInterface* detail = face(form.StructureSG)->tableInterface();
    QVERIFY(detail);
    QStringList headers;
    // The titles are read column by column through the table interface, as a screen reader would
    // ask for them, and then compared with the grid's own list, which checks number and order too.
    for (int column = 0; column < detail->columnCount(); ++column)
        headers.append(detail->columnDescription(column));
    QCOMPARE(headers, structureGridHeaders());
    // Each node of the tree tells its level, the root's being 1.
    QTreeView* tree = form.structureTree->StructureTV;
    const QModelIndex root = tree->model()->index(0, 0);
    const QModelIndex child = tree->model()->index(0, 0, root);
    // The test needs three levels in the tree; an invalid index would otherwise give an empty text
    // and a misleading failure.
    QVERIFY(child.isValid());
    const QModelIndex grandchild = tree->model()->index(0, 0, child);
    QVERIFY(grandchild.isValid());
    QCOMPARE(root.data(Qt::AccessibleDescriptionRole).toString(), u"уровень 1"_s);
    QCOMPARE(child.data(Qt::AccessibleDescriptionRole).toString(), u"уровень 2"_s);
    QCOMPARE(grandchild.data(Qt::AccessibleDescriptionRole).toString(), u"уровень 3"_s);
    form.StructurePC->setCurrentWidget(form.TreeTS);
    // Rows are counted here as the tree shows them: row 0 is the root and row 1 its first child,
    // hence level 2. The same text that the model gave must come through the view's interface.
    QAccessibleInterface* cell = face(tree)->tableInterface()->cellAt(1, 0);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Description), u"уровень 2"_s);
}

void TestAccessibility::contextMenuKeyInStatistics()
{
    Program p;
    TStatForm& stat = *p.app.units().StatForm;
    QWidget* popup = nullptr;
    // The window is modal, so the menu key has to be sent from within the watcher's step, while
    // the window is open and the chart has the focus.
    p.app.watcher().then([&](QWidget* w) {
        keyToFocus(Qt::Key_Menu);
        popup = QApplication::activePopupWidget();
        // The popup is closed before Escape is sent, so that the key closes the statistics window
        // and not the menu. The pointer is kept only to be compared afterwards.
        if (popup)
            popup->close();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    keyToFocus(Qt::Key_F9);
    QCOMPARE(popup, stat.StatPM);
}

void TestAccessibility::ctrlTabTurnsPages()
{
    Program p;
    TMainForm& form = p.form;
    QCOMPARE(form.StructurePC->currentWidget(), form.TableTS);
    // From a view of one page to the view of the other, and back.
    form.structureTable->StructureDBG->setFocus();
    keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(form.StructurePC->currentWidget(), form.TreeTS);
    QCOMPARE(QApplication::focusWidget(), form.structureTree->StructureTV);
    keyToFocus(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form.StructurePC->currentWidget(), form.TableTS);
    QCOMPARE(QApplication::focusWidget(), form.structureTable->StructureDBG);
    // From the mechanism list the pages turn and the focus stays.
    form.mechanismList->MechanismDBG->setFocus();
    keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(form.StructurePC->currentWidget(), form.TreeTS);
    // There are two pages, so a second Ctrl+Tab wraps round to the first.
    keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(form.StructurePC->currentWidget(), form.TableTS);
    QCOMPARE(QApplication::focusWidget(), form.mechanismList->MechanismDBG);
}

void TestAccessibility::tabOrder_data()
{
    QTest::addColumn<bool>("treePage");
    QTest::addColumn<QStringList>("order");
    // Both rows share this start. Each order begins and ends with StatB, which shows that Tab
    // comes full circle and visits nothing else on the way.
    const QStringList head = {u"StatB"_s, u"InfoB"_s, u"MechanismDBG"_s, u"Mech_ShowCLB"_s, u"tabbar"_s};
    QTest::newRow("table page") << false
                                << head + QStringList{u"StructureDBG"_s, u"Str_ShowTypeCB"_s,
                                                      u"Str_ShowModeCB"_s, u"Str_ShowOrderCB"_s, u"StatB"_s};
    QTest::newRow("tree page") << true << head + QStringList{u"StructureTV"_s, u"StatB"_s};
}

void TestAccessibility::tabOrder()
{
    QFETCH(bool, treePage);
    QFETCH(QStringList, order);
    Program p;
    TMainForm& form = p.form;
    if (treePage)
        form.StructurePC->setCurrentWidget(form.TreeTS);
    // After login the login button is out of use: Tab starts at statistics.
    form.StatB->setFocus(Qt::TabFocusReason);
    QStringList seen{QApplication::focusWidget()->objectName()};
    // Starts at 1 because the first name is already in the list: an order of nine names takes
    // eight presses of Tab.
    for (qsizetype i = 1; i < order.size(); ++i) {
        keyToFocus(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // The tab bar is recognised by its type and entered under a fixed word, so the order
        // doesn't depend on its object name.
        seen.append(qobject_cast<QTabBar*>(focus) ? u"tabbar"_s : focus->objectName());
    }
    // The whole way is compared at the end and not step by step, so a failure shows where the
    // focus went instead.
    QCOMPARE(seen, order);
}

void TestAccessibility::classListArrowsInOrder()
{
    // Three classes to a row on screen; the arrows go through them in their order, as the rows are read.
    Program p;
    QListWidget* classes = p.form.mechanismList->Mech_ShowCLB;
    classes->setFocus();
    classes->setCurrentRow(0);
    // Starting from "Приборы", three presses of Down reach "Детали" and Right goes on to
    // "Материалы". Down on the last class and Up on the first stay where they are; Left and Right
    // step through the same order as Up and Down.
    const struct
    {
        Qt::Key key;
        const char* reached;
    } moves[] = {{Qt::Key_Down, "Модули"},     {Qt::Key_Down, "Узлы"},      {Qt::Key_Down, "Детали"},
                 {Qt::Key_Right, "Материалы"}, {Qt::Key_Down, "Материалы"}, {Qt::Key_Up, "Детали"},
                 {Qt::Key_Left, "Узлы"},       {Qt::Key_Home, "Приборы"},   {Qt::Key_Up, "Приборы"},
                 {Qt::Key_End, "Материалы"}};
    for (const auto& move : moves) {
        QTest::keyClick(classes, move.key);
        // The names are plain char literals, so they have to be read as UTF-8 before they are
        // compared.
        QCOMPARE(classes->currentItem()->text(), QString::fromUtf8(move.reached));
    }
    // The arrows move and tick nothing.
    for (int i = 0; i < classes->count(); ++i)
        QCOMPARE(classes->item(i)->checkState(), Qt::Checked);
}

void TestAccessibility::classesReadAsCheckBoxes()
{
    // A screen reader reads no state of a list item that is not ticked, and counts only a
    // list's items: each class is an item of the list that holds a check box.
    Program p;
    QListWidget* classes = p.form.mechanismList->Mech_ShowCLB;
    QAccessibleInterface* list = face(classes);
    QCOMPARE(list->role(), QAccessible::List);
    // The check boxes must not be counted among the list's own children, or a reader would
    // announce twice as many items.
    QCOMPARE(list->childCount(), classes->count());
    for (int row = 0; row < classes->count(); ++row) {
        QAccessibleInterface* item = list->child(row);
        QVERIFY(item);
        // Asking twice has to give the same interface; a new one for each call would break the
        // comparisons by pointer that follow.
        QCOMPARE(item, list->child(row));
        QCOMPARE(list->indexOfChild(item), row);
        QCOMPARE(item->parent(), list);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), classes->item(row)->text());
        QCOMPARE(item->childCount(), 1);
        QAccessibleInterface* box = item->child(0);
        QVERIFY(box);
        // The links up and down have to agree at both levels, list to item and item to box,
        // because a reader moves in either direction.
        QCOMPARE(item->indexOfChild(box), 0);
        QCOMPARE(box->parent(), item);
        QCOMPARE(box->role(), QAccessible::CheckBox);
        QCOMPARE(box->text(QAccessible::Name), classes->item(row)->text());
        QVERIFY(box->state().checkable);
        QVERIFY(box->state().checked);
    }
    // An index past the end gives null and not some other child.
    QVERIFY(!list->child(classes->count()));
    classes->setFocus();
    classes->setCurrentRow(3);
    QAccessibleInterface* details = list->child(3)->child(0);
    QCOMPARE(details->text(QAccessible::Name), u"Детали"_s);
    // The focus is reported on the check box inside the item and not on the item, so the reader
    // speaks the ticked state along with the name.
    QCOMPARE(list->focusChild(), details);
    QVERIFY(details->state().focused);
    QVERIFY(!list->child(2)->child(0)->state().focused);
    // Space and the check box's toggle action turn the class, with its menu item.
    QTest::keyClick(classes, Qt::Key_Space);
    // The same interface is asked again after the key, so this shows that it reads the item's
    // present state and not one kept from its creation.
    QVERIFY(!details->state().checked);
    QVERIFY(!p.form.mechanismList->Mech_ShowComponentsMI->isChecked());
    QVERIFY(details->actionInterface());
    // Turns the class back on by the way a screen reader would use, without the keyboard, and the
    // menu item must follow here too.
    details->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(details->state().checked);
    QVERIFY(p.form.mechanismList->Mech_ShowComponentsMI->isChecked());
}

void TestAccessibility::colouredCellsReadableOnADarkPalette()
{
    Program p;
    TMainForm& form = p.form;
    auto* compare = form.findChild<TCompareForm*>();
    auto* usage = form.findChild<TUsageForm*>();
    // Two different devices, so that the compare has rows that are not equal, which are the ones
    // it colours.
    compare->setMechanisms({.ID = 101, .Quantity = 1, .Class = u"Прибор"_s, .Name = u"Осциллограф"_s},
                           {.ID = 102, .Quantity = 1, .Class = u"Прибор"_s, .Name = u"Генератор"_s});
    compare->RefreshCompare();
    // A module: it has a composition and is used in devices.
    QVERIFY(p.app.selectMechanism(201));
    usage->show();
    // Called directly instead of waiting for the window's timer, so the totals are there when the
    // loop below reads them.
    usage->RefreshUsage();
    // Cells of a colour of their own (the pale identifier columns, the compare's changes) keep
    // text that stands out from them, whatever the palette's text colour.
    int coloured = 0;
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(form.mechanismList->MechanismDBG),
                                    static_cast<QAbstractItemView*>(form.structureTable->StructureDBG),
                                    static_cast<QAbstractItemView*>(usage->TotalsSG),
                                    static_cast<QAbstractItemView*>(compare->CompareSG)}) {
        // The dark palette is set on each view and not on the whole application, so the models'
        // own colours meet a light text colour only here.
        view->setPalette(darkPalette());
        QAbstractItemModel* model = view->model();
        QVERIFY2(model->rowCount() > 0, qPrintable(view->objectName()));
        // At most 40 rows of each view are looked at, which keeps the test short on a long list.
        for (int row = 0; row < qMin(model->rowCount(), 40); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QVariant background = index.data(Qt::BackgroundRole);
                // A cell without a background of its own takes both colours from the palette and
                // has nothing to clash with.
                if (!background.isValid())
                    continue;
                ++coloured;
                // Without a text colour from the model, the view draws with the palette's. That is
                // the case the test is after: the light text of a dark palette on a pale cell.
                const QVariant foreground = index.data(Qt::ForegroundRole);
                const QColor text =
                    foreground.isValid() ? foreground.value<QColor>() : view->palette().color(QPalette::Text);
                QVERIFY2(contrastRatio(text, background.value<QColor>()) >= 4.5,
                         qPrintable(view->objectName() + u' ' + index.data().toString()));
            }
        }
    }
    // Keeps the test from passing on nothing: if the models stopped giving backgrounds, the loop
    // would skip each cell and check no contrast at all.
    QVERIFY(coloured > 40);
    usage->close();
}

TARVELA_DB_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
