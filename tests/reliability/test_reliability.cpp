// Faults from outside the program, with the whole program on real databases:
// a server that goes away, refused or unusable databases, a catalogue that
// breaks its contract, and damaged settings files. Each fault must reach the
// user as one error box, and the program must stay usable.
#include "AsUnprivileged.h"
#include "app/Application.h"
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "browser/StructureTable.h"
#include "browser/StructureTreeModel.h"
#include "browser/StructureTreePage.h"
#include "core/Codec.h"
#include "data/DataUnit.h"
#include "data/DatasetModel.h"
#include "history/HistoryCommands.h"
#include "history/HistoryModel.h"
#include "history/HistoryUnit.h"
#include "login/LoginUnit.h"
#include "requirement/RequirementCommands.h"
#include "requirement/RequirementModels.h"
#include "requirement/RequirementUnit.h"
#include "search/MechanismPicker.h"
#include "settings/SettingsFile.h"
#include "stats/StatUnit.h"
#include "support/AppHarness.h"
#include "support/AtDeadline.h"
#include "support/GridRows.h"
#include "support/ModalWatcher.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "support/Typing.h"
#include "tips/TipUnit.h"
#include "usage/CompareUnit.h"
#include "usage/UsageCommands.h"
#include "usage/UsageModels.h"
#include "usage/UsageUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

const QString boxTitle = u"Zorv - \"Tarvela\""_s;
const QString mainTitle = u"Zorv - \"Tarvela-C\""_s;
const QString adminWelcome = u"Добро пожаловать в Tarvela, Администратор!"_s;

QStringList demoDatabase()
{
    return TestDatabase::catalogue() << u"db/demo.sql"_s;
}

// The error boxes that appeared since a point in the watcher's record.
QList<ModalWatcher::Seen> errorBoxesSince(const ModalWatcher& watcher, qsizetype from)
{
    QList<ModalWatcher::Seen> boxes;
    for (qsizetype i = from; i < watcher.seen().size(); ++i)
        if (watcher.seen().at(i).icon == QMessageBox::Critical)
            boxes.append(watcher.seen().at(i));
    return boxes;
}

bool sawWindowOf(const ModalWatcher& watcher, qsizetype from, const char* className)
{
    for (qsizetype i = from; i < watcher.seen().size(); ++i)
        if (watcher.seen().at(i).className == QLatin1StringView(className))
            return true;
    return false;
}

// The texts of a message box's buttons, in its order.
QStringList buttonTexts(QWidget* box)
{
    QStringList texts;
    if (auto* message = qobject_cast<QMessageBox*>(box))
        for (QAbstractButton* button : message->buttons())
            texts.append(button->text());
    return texts;
}

// Runs a command that must fail: exactly one error box with the program's
// title, answered with OK; returns its text. buttons, when given, gets the
// texts of the box's buttons.
QString failingCommand(ModalWatcher& watcher, const std::function<void()>& command,
                       QStringList* buttons = nullptr)
{
    const qsizetype before = watcher.seen().size();
    watcher.then([buttons](QWidget* box) {
        if (buttons)
            *buttons = buttonTexts(box);
        ModalWatcher::press(QMessageBox::Ok)(box);
    });
    command();
    const QList<ModalWatcher::Seen> boxes = errorBoxesSince(watcher, before);
    if (boxes.size() != 1) {
        qWarning("expected one error box, saw %d", int(boxes.size()));
        return {};
    }
    if (boxes.first().title != boxTitle)
        qWarning("error box titled %s", qPrintable(boxes.first().title));
    return boxes.first().text;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeConnectionSettings(const QString& folder, const QString& database, const QString& user,
                             const QString& password, const QByteArray& more = {})
{
    writeFile(QDir(folder).filePath(u"database.ini"_s),
              "[Connection]\r\nDatabase=" + cp1251::encode(database) + "\r\nUser=" + cp1251::encode(user) +
                  "\r\nPassword=" + cp1251::encode(password) + "\r\n" + more + "\r\n");
}

// The program has not started work: nothing connected, the login still possible.
bool notLoggedIn(TMainForm& form, TMainDM& dm)
{
    return !dm.TarvelaDB->isConnected() && !dm.TarvelaTr->isActive() && form.LoginB->isEnabled() &&
           !form.StatB->isEnabled() && form.MechanismGB->isHidden() && form.StructurePC->isHidden() &&
           form.windowTitle() == mainTitle;
}

// Confirms the close question: the main window closes as it always does.
bool closesNormally(TMainForm& form, ModalWatcher& watcher)
{
    watcher.then(ModalWatcher::press(QMessageBox::Yes));
    form.close();
    return !form.isVisible();
}

int gridRows(DBGrid* grid)
{
    return fetchedRows(*grid);
}

// Whether the structure table and the tree show the current mechanism: the
// tree's root is that mechanism and the table has its direct constituents.
bool viewsShowCurrent(TMainForm& form, TMainDM& dm, const TestDatabase& db)
{
    const int id = dm.MechanismTID->asInteger();
    StructureTreeModel& tree = *form.structureTree->model;
    const TData* root = tree.rowCount() > 0 ? tree.record(tree.index(0, 0)) : nullptr;
    const int constituents =
        db.select("select count(*) from TCOMPOSITION where MECHANISM_ID = " + QByteArray::number(id))
            .at(0)
            .at(0)
            .toInt();
    return root && root->ID == id && dm.StructureQ->isActive() &&
           gridRows(form.structureTable->StructureDBG) == constituents;
}

// Why a test that stops and starts the CI's test server cannot run here;
// null when it can.
const char* noServerControl()
{
    if (!TestDatabase::serverMode())
        return "needs a database server";
    if (qEnvironmentVariable("TARVELA_TEST_SERVER_CONTROL").isEmpty())
        return "TARVELA_TEST_SERVER_CONTROL does not name a way to stop the test server";
    return nullptr;
}

// The CI's test server, stopped for the life of the object and started again after it.
class StoppedServer
{
public:
    explicit StoppedServer(const QString& control) : m_control(control)
    {
        m_stopped = QProcess::execute(m_control, {u"stop"_s}) == 0;
    }
    ~StoppedServer()
    {
        if (QProcess::execute(m_control, {u"start"_s}) != 0)
            qWarning("the test server did not start again");
    }
    bool stopped() const { return m_stopped; }

private:
    QString m_control;
    bool m_stopped = false;
};

// A host that takes connections and never answers: a socket that listens on
// 127.0.0.1 and accepts nothing, so the connections wait in its queue. After a
// deadline it closes, which resets them, so that a client without a timeout
// of its own fails the test instead of hanging it.
class SilentHost
{
public:
    explicit SilentHost(std::chrono::seconds deadline)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 8) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("no listening socket");
        m_port = ntohs(address.sin_port);
        m_closer.emplace(deadline, [this](bool) { ::close(m_socket); });
    }
    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
    std::optional<AtDeadline> m_closer;
};

// The whole program on a fresh demo catalogue of the test server, logged in
// as the administrator, its connection cut by the server after 3 s without
// an answer; the control stops, starts, pauses and resumes the server.
struct ServerCutSession
{
    ServerCutSession() : db(demoDatabase()), app(db)
    {
        writeConnectionSettings(app.folder(), db.name(), db.user(), db.password(), "Timeout=3\r\n");
        app.show();
        loggedIn = app.login(0, u"admin"_s).last() == adminWelcome;
    }
    // Why such a session cannot run here; empty when it can.
    static QString unavailable()
    {
        if (!TestDatabase::serverMode())
            return u"needs a database server"_s;
        if (control().isEmpty())
            return u"TARVELA_TEST_SERVER_CONTROL does not name a way to stop the test server"_s;
        return {};
    }
    static QString control() { return qEnvironmentVariable("TARVELA_TEST_SERVER_CONTROL"); }

    TestDatabase db;
    AppHarness app;
    bool loggedIn = false;
};

// The whole program in a working folder that a test lays out before start-up,
// for faults that start-up itself meets.
class Program
{
public:
    explicit Program(const std::function<void(const QDir&)>& prepare, const TestDatabase* db = nullptr)
    {
        if (!m_dir.isValid())
            qFatal("no temporary folder");
        QDir::setCurrent(m_dir.path());
        if (db)
            db->writeConnectionSettings(m_dir.path());
        prepare(QDir(m_dir.path()));
        units = std::make_unique<ProgramInstances>();
    }
    ~Program()
    {
        units.reset();
        QDir::setCurrent(m_oldDir);
    }
    TMainForm& form() const { return *units->MainForm; }
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    void show()
    {
        form().show();
        if (!QTest::qWaitForWindowExposed(&form()))
            qWarning("main window not exposed");
    }

private:
    QTemporaryDir m_dir;
    QString m_oldDir = QDir::currentPath();

public:
    ModalWatcher watcher;
    std::unique_ptr<ProgramInstances> units;
};

// Clicks OK in the tip dialog with its check box set as given.
ModalWatcher::Action tipOk(bool autoShow)
{
    return [autoShow](QWidget* w) {
        auto* tip = qobject_cast<TTipForm*>(w);
        if (!tip) {
            w->close();
            return;
        }
        tip->IsAutoShowCB->setChecked(autoShow);
        tip->OKB->click();
    };
}

} // namespace

class TestReliability : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_demo; // left unchanged by the tests that share it

private Q_SLOTS:
    void initTestCase() { m_demo = std::make_unique<TestDatabase>(demoDatabase()); }

    void serverStoppedDuringSession()
    {
        if (!TestDatabase::serverMode())
            QSKIP("needs a database server");
        const QString control = qEnvironmentVariable("TARVELA_TEST_SERVER_CONTROL");
        if (control.isEmpty())
            QSKIP("TARVELA_TEST_SERVER_CONTROL does not name a way to stop the test server");
        TestDatabase db(demoDatabase());
        AppHarness app(db);
        ModalWatcher& w = app.watcher();
        app.show();
        QCOMPARE(app.login(0, u"admin"_s).last(), adminWelcome);
        {
            StoppedServer server(control);
            QVERIFY(server.stopped());

            // The next command that needs the server says so, the client's message as the details.
            qsizetype before = w.seen().size();
            QString text = failingCommand(w, [&] { app.form().StatB->click(); });
            QVERIFY2(text.startsWith(u"Связь с сервером каталога потеряна"_s), qPrintable(text));
            const QString details = w.seen().last().details;
            QVERIFY2(details.contains(u"connection shutdown"_s) ||
                         details.contains(u"Error reading data from the connection"_s) ||
                         details.contains(u"Error writing data to the connection"_s),
                     qPrintable(details));
            QVERIFY(!sawWindowOf(w, before, "tarvela::TStatForm"));
            QVERIFY(!app.dm().StatRegisteredQ->isActive());

            // Every later command fails the same way, and nothing else happens.
            text = failingCommand(w, [&] { app.form().mechanismList->Mech_ShowDevicesMI->trigger(); });
            QVERIFY2(!text.isEmpty(), "no error box for the class command");

            // The window stays usable: the about box opens and closes.
            before = w.seen().size();
            w.then(ModalWatcher::pressEscape());
            app.form().AboutMI->trigger();
            QVERIFY(sawWindowOf(w, before, "tarvela::TAboutForm"));
            QVERIFY(app.form().isVisible());
        }
        QVERIFY(closesNormally(app.form(), w));
        // The end of the program cannot commit on the lost connection and says so,
        // in the order of the program's end: the data module goes before the windows.
        const qsizetype before = w.seen().size();
        w.then(ModalWatcher::press(QMessageBox::Ok));
        app.units().StatForm.reset();
        app.units().MainDM.reset();
        const QList<ModalWatcher::Seen> errors = errorBoxesSince(w, before);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().text,
                 u"Связь с сервером каталога потеряна. Всё сохранённое уже сохранено на сервере."_s);
    }

    // A server that stops answering but keeps its connections (frozen, or
    // behind a link that went down): the next command fails within the
    // connection's timeout with the client's message, instead of freezing the
    // window for as long as the server is away; what was posted before is kept.
    void serverStopsAnsweringDuringSession()
    {
        if (!TestDatabase::serverMode())
            QSKIP("needs a database server");
        const QString control = qEnvironmentVariable("TARVELA_TEST_SERVER_CONTROL");
        if (control.isEmpty())
            QSKIP("TARVELA_TEST_SERVER_CONTROL does not name a way to pause the test server");
        TestDatabase db(demoDatabase());
        AppHarness app(db);
        writeConnectionSettings(app.folder(), db.name(), db.user(), db.password(), "Timeout=3\r\n");
        ModalWatcher& w = app.watcher();
        TMainForm& f = app.form();
        app.show();
        QCOMPARE(app.login(0, u"admin"_s).last(), adminWelcome);
        const int id = app.dm().MechanismTID->asInteger();
        DatasetModel* model = f.mechanismList->MechanismDBG->datasetModel();
        QVERIFY(model->setData(model->index(0, 2), u"Переименован до остановки"_s, Qt::EditRole));

        QVERIFY(QProcess::execute(control, {u"pause"_s}) == 0);
        {
            // Resumed at the latest after a minute, should the program hang.
            AtDeadline resume(std::chrono::seconds(60),
                              [&control](bool) { QProcess::execute(control, {u"resume"_s}); });
            QElapsedTimer waited;
            waited.start();
            const QString text = failingCommand(w, [&] { f.StatB->click(); });
            const qint64 ms = waited.elapsed();
            QVERIFY2(text.startsWith(u"Связь с сервером каталога потеряна"_s), qPrintable(text));
            QVERIFY2(w.seen().last().details.contains(u"Error reading data from the connection"_s) ||
                         w.seen().last().details.contains(u"Error writing data to the connection"_s),
                     qPrintable(w.seen().last().details));
            // The timeout is three seconds; the server stays frozen for a minute.
            QVERIFY2(ms < 20000, qPrintable(u"%1 ms"_s.arg(ms)));
            QVERIFY(!sawWindowOf(w, 0, "tarvela::TStatForm"));

            // Later commands fail at once, and the window stays usable.
            waited.restart();
            QVERIFY(!failingCommand(w, [&] { f.mechanismList->Mech_ShowDevicesMI->trigger(); }).isEmpty());
            QVERIFY2(waited.elapsed() < 20000, qPrintable(u"%1 ms"_s.arg(waited.elapsed())));
            const qsizetype before = w.seen().size();
            w.then(ModalWatcher::pressEscape());
            f.AboutMI->trigger();
            QVERIFY(sawWindowOf(w, before, "tarvela::TAboutForm"));
            resume.now();
        }
        QCOMPARE(db.mechanismName(id), u"Переименован до остановки"_s);

        QVERIFY(closesNormally(f, w));
        // The end of the program cannot commit on the cut connection and says so.
        const qsizetype before = w.seen().size();
        w.then(ModalWatcher::press(QMessageBox::Ok));
        app.units().StatForm.reset();
        app.units().MainDM.reset();
        QCOMPARE(errorBoxesSince(w, before).size(), 1);
    }

    // A server lost in the middle of work, frozen until the cut or stopped:
    // a change of mechanism then says so and shows nothing of the mechanism
    // before; every later command says so in Russian; "Переподключиться"
    // logs in again once the server is back, and work goes on.
    void serverCutLeavesNoStaleView_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("back");
        QTest::addColumn<bool>("byBox");
        QTest::newRow("paused until the cut") << u"pause"_s << u"resume"_s << false;
        QTest::newRow("stopped") << u"stop"_s << u"start"_s << true;
    }
    void serverCutLeavesNoStaleView()
    {
        QFETCH(QString, fault);
        QFETCH(QString, back);
        QFETCH(bool, byBox);
        if (const QString why = ServerCutSession::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString control = ServerCutSession::control();
        ServerCutSession session;
        QVERIFY(session.loggedIn);
        TestDatabase& db = session.db;
        AppHarness& app = session.app;
        ModalWatcher& w = app.watcher();
        TMainForm& f = app.form();
        DBGrid* grid = f.mechanismList->MechanismDBG;
        QVERIFY(grid->model()->rowCount() > 1);
        const int before = app.dm().MechanismTID->asInteger();
        const int other = grid->model()->index(1, 0).data().toInt();
        QVERIFY(other != before);
        QVERIFY(viewsShowCurrent(f, app.dm(), db));

        QVERIFY(QProcess::execute(control, {fault}) == 0);
        {
            AtDeadline restore(std::chrono::seconds(60),
                               [&control, &back](bool) { QProcess::execute(control, {back}); });
            // The first command meets the fault: the server is cut after the timeout.
            const QString cut = failingCommand(w, [&] { f.StatB->click(); });
            QVERIFY2(cut.startsWith(u"Связь с сервером каталога потеряна"_s), qPrintable(cut));
            // Each change of mechanism says so, and nothing of the mechanism
            // before is shown: no table rows, no tree, no detail.
            for (const int id : {other, before, other}) {
                const QString text = failingCommand(w, [&] { QVERIFY(app.selectMechanism(id)); });
                QVERIFY2(text.startsWith(u"Связь с сервером каталога потеряна"_s), qPrintable(text));
                QVERIFY2(!text.contains(u"connection"_s), qPrintable(text));
                QCOMPARE(gridRows(f.structureTable->StructureDBG), 0);
                QCOMPARE(f.structureTree->model->rowCount(), 0);
                for (int column = 0; column < 4; ++column)
                    QCOMPARE(f.structureTree->StructureSG->item(1, column)->text(), QString());
            }
            // F5 says the same, and so does a name typed and entered. A name
            // typed is not lost, entered or not.
            const QString refresh = failingCommand(w, [&] { f.mechanismList->Mech_RefreshMI->trigger(); });
            QVERIFY2(refresh.startsWith(u"Связь с сервером каталога потеряна"_s), qPrintable(refresh));
            const QModelIndex name = grid->model()->index(rowOfId(*grid, other), 2);
            grid->setCurrentIndex(name);
            QTest::keyClick(grid, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(name));
            QVERIFY(editor);
            editor->selectAll();
            typeText(editor, u"Переименован после связи"_s);
            if (byBox) {
                // The grid's refusal of the post offers the new connection, as the views' boxes do.
                QStringList buttons;
                const QString post = failingCommand(
                    w,
                    [&] {
                        QTest::keyClick(editor, Qt::Key_Return);
                        ModalWatcher::processPostedEvents();
                    },
                    &buttons);
                QVERIFY2(post.startsWith(u"Связь с сервером каталога потеряна"_s), qPrintable(post));
                QVERIFY2(buttons.contains(u"Переподключиться"_s), qPrintable(buttons.join(u", "_s)));
                QVERIFY2(w.seen().last().details.contains(u"connection"_s),
                         qPrintable(w.seen().last().details));
            }
            restore.now();
        }
        QCOMPARE(app.dm().MechanismTID->asInteger(), other);
        // The server is back: logged in again without a restart, through the
        // command or the button of the box; the views show the current
        // mechanism, the typed name is still there and is stored.
        const qsizetype seen = w.seen().size();
        if (byBox) {
            w.then([](QWidget* box) {
                for (QAbstractButton* button : static_cast<QMessageBox*>(box)->buttons())
                    if (button->text() == u"Переподключиться"_s)
                        button->click();
            });
            f.mechanismList->Mech_RefreshMI->trigger();
            QCOMPARE(errorBoxesSince(w, seen).size(), 1);
            ModalWatcher::processPostedEvents();
            QCOMPARE(errorBoxesSince(w, seen).size(), 1);
        } else {
            f.mechanismList->Mech_ReconnectMI->trigger();
        }
        QCOMPARE(app.dm().MechanismTID->asInteger(), other);
        QVERIFY(viewsShowCurrent(f, app.dm(), db));
        if (byBox) {
            // The name entered and refused is still the row's, in edit mode; leaving the row posts it.
            QCOMPARE(app.dm().MechanismT->state(), DatasetState::Edit);
            QCOMPARE(app.dm().MechanismTName->asString().trimmed(), u"Переименован после связи"_s);
            QCOMPARE(grid->currentIndex().column(), 2);
            QCOMPARE(grid->currentIndex().data().toString().trimmed(), u"Переименован после связи"_s);
            grid->submitEdit();
        } else {
            // The name typed and not entered is still in its editor.
            auto* typed = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
            QVERIFY(typed);
            QCOMPARE(grid->currentIndex().column(), 2);
            QCOMPARE(typed->text(), u"Переименован после связи"_s);
            QTest::keyClick(typed, Qt::Key_Return);
            ModalWatcher::processPostedEvents();
            QCOMPARE(errorBoxesSince(w, seen).size(), 0);
        }
        QCOMPARE(db.mechanismName(other), u"Переименован после связи"_s);
        QVERIFY(closesNormally(f, w));
    }

    // A new mechanism being typed when the server is cut, the name entered
    // or still in its editor: the cut is told in Russian and nothing of the
    // row is lost; "Переподключиться", once the server is back, logs in again
    // with the row still new and what was typed in it, and entering the name
    // stores it with the typed ID and class.
    void newRowAtAServerCut_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("back");
        QTest::addColumn<bool>("entered");
        QTest::newRow("stopped, the name entered") << u"stop"_s << u"start"_s << true;
        QTest::newRow("paused until the cut, the name in its editor") << u"pause"_s << u"resume"_s << false;
    }
    void newRowAtAServerCut()
    {
        QFETCH(QString, fault);
        QFETCH(QString, back);
        QFETCH(bool, entered);
        if (const QString why = ServerCutSession::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString control = ServerCutSession::control();
        ServerCutSession session;
        QVERIFY(session.loggedIn);
        TestDatabase& db = session.db;
        AppHarness& app = session.app;
        ModalWatcher& w = app.watcher();
        TMainForm& f = app.form();
        DBGrid* grid = f.mechanismList->MechanismDBG;
        Table& t = *app.dm().MechanismT;
        const auto cell = [&](int column) { return grid->model()->index(t.currentRow(), column); };
        // F2 on a cell of the current row: its editor.
        const auto openCell = [&](int column) {
            grid->setCurrentIndex(cell(column));
            QTest::keyClick(grid, Qt::Key_F2);
            return grid->indexWidget(cell(column));
        };
        const qint32 id = 9001;
        const QString name = u"Узел при обрыве связи"_s;
        const auto stored = [&] {
            return db.select("select trim(CLASS), trim(NAME) from TMECHANISM where ID = " +
                             QByteArray::number(id));
        };
        QCOMPARE(stored(), QList<QVariantList>());

        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(t.state(), DatasetState::Insert);
        auto* idEditor = qobject_cast<QLineEdit*>(openCell(0));
        QVERIFY(idEditor);
        idEditor->selectAll();
        QTest::keyClicks(idEditor, QString::number(id));
        QTest::keyClick(idEditor, Qt::Key_Return);
        QTRY_VERIFY(!grid->indexWidget(cell(0)));
        auto* classList = qobject_cast<QComboBox*>(openCell(1));
        QVERIFY(classList);
        QTRY_VERIFY(classList->view()->isVisible());
        classList->view()->setCurrentIndex(classList->model()->index(2, 0));
        QTest::keyClick(classList->view(), Qt::Key_Return);
        QTRY_VERIFY(!grid->indexWidget(cell(1)));
        auto* nameEditor = qobject_cast<QLineEdit*>(openCell(2));
        QVERIFY(nameEditor);
        typeText(nameEditor, name);

        QVERIFY(QProcess::execute(control, {fault}) == 0);
        {
            AtDeadline restore(std::chrono::seconds(60),
                               [&control, &back](bool) { QProcess::execute(control, {back}); });
            const QString cut = failingCommand(w, [&] {
                if (entered) {
                    QTest::keyClick(nameEditor, Qt::Key_Return);
                    ModalWatcher::processPostedEvents();
                } else {
                    f.StatB->click();
                }
            });
            QVERIFY2(cut.startsWith(u"Связь с сервером каталога потеряна"_s), qPrintable(cut));
            // Nothing of the row is lost: still new, with what was typed.
            QCOMPARE(t.state(), DatasetState::Insert);
            QCOMPARE(app.dm().MechanismTID->asInteger(), id);
            QCOMPARE(app.dm().MechanismTClass->asString().trimmed(), u"Узел"_s);
            if (entered)
                QCOMPARE(app.dm().MechanismTName->asString().trimmed(), name);
            else
                QCOMPARE(qobject_cast<QLineEdit*>(grid->indexWidget(cell(2)))->text(), name);
            restore.now();
        }
        QCOMPARE(stored(), QList<QVariantList>());

        const qsizetype seen = w.seen().size();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : grid, Qt::Key_F5, Qt::ControlModifier);
        QCOMPARE(errorBoxesSince(w, seen).size(), 0);
        QCOMPARE(t.state(), DatasetState::Insert);
        QCOMPARE(app.dm().MechanismTID->asInteger(), id);
        QCOMPARE(app.dm().MechanismTClass->asString().trimmed(), u"Узел"_s);
        QCOMPARE(stored(), QList<QVariantList>());
        // The name goes on in its editor, entered or not before.
        nameEditor = qobject_cast<QLineEdit*>(entered ? openCell(2) : grid->indexWidget(cell(2)));
        QVERIFY(nameEditor);
        QCOMPARE(nameEditor->text().trimmed(), name);
        QTest::keyClick(nameEditor, Qt::Key_Return);
        ModalWatcher::processPostedEvents();
        QCOMPARE(errorBoxesSince(w, seen).size(), 0);
        QCOMPARE(t.state(), DatasetState::Browse);
        QCOMPARE(app.dm().MechanismTID->asInteger(), id);
        QCOMPARE(stored(), (QList<QVariantList>{{QVariant(u"Узел"_s), QVariant(name)}}));
        QVERIFY(closesNormally(f, w));
    }

    // "Переподключиться" while the server is still away, frozen or stopped:
    // the box says in Russian that it cannot be reached and to try again
    // later, the client's text behind the details, and offers the command
    // again; so does every later command; nothing typed is lost, the program
    // goes on, and once the server is back the command connects.
    void reconnectWhileServerAway_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("back");
        QTest::newRow("paused") << u"pause"_s << u"resume"_s;
        QTest::newRow("stopped") << u"stop"_s << u"start"_s;
    }
    void reconnectWhileServerAway()
    {
        QFETCH(QString, fault);
        QFETCH(QString, back);
        if (const char* why = noServerControl())
            QSKIP(why);
        const QString control = qEnvironmentVariable("TARVELA_TEST_SERVER_CONTROL");
        TestDatabase db(demoDatabase());
        AppHarness app(db);
        writeConnectionSettings(app.folder(), db.name(), db.user(), db.password(), "Timeout=3\r\n");
        ModalWatcher& w = app.watcher();
        TMainForm& f = app.form();
        app.show();
        QCOMPARE(app.login(0, u"admin"_s).last(), adminWelcome);
        DBGrid* grid = f.mechanismList->MechanismDBG;
        const int id = app.dm().MechanismTID->asInteger();
        const QModelIndex name = grid->model()->index(rowOfId(*grid, id), 2);
        QAction* reconnect = f.mechanismList->Mech_ReconnectMI;
        const auto saysUnreachable = [](const ModalWatcher::Seen& box) {
            return box.text.startsWith(u"Сервер каталога недоступен"_s) && box.text.contains(u"позже"_s) &&
                   box.text.contains(u"Всё сохранённое уже сохранено на сервере"_s) &&
                   !box.text.contains(u"connection"_s) && !box.text.contains(u"network"_s);
        };
        const auto seenText = [&w] { return w.seen().last().text + u" | "_s + w.seen().last().details; };
        const auto editorText = [grid, name] {
            auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(name));
            return editor ? std::optional<QString>(editor->text()) : std::nullopt;
        };

        QVERIFY(QProcess::execute(control, {fault}) == 0);
        {
            AtDeadline restore(std::chrono::seconds(60),
                               [&control, &back](bool) { QProcess::execute(control, {back}); });
            const QString cut = failingCommand(w, [&] { f.StatB->click(); });
            QVERIFY2(cut.startsWith(u"Связь с сервером каталога потеряна"_s), qPrintable(cut));

            // A name being typed stays in its editor through two attempts, the
            // second by the button that the first one's box offers.
            grid->setCurrentIndex(name);
            QTest::keyClick(grid, Qt::Key_F2);
            QVERIFY(editorText());
            qobject_cast<QLineEdit*>(grid->indexWidget(name))->selectAll();
            typeText(grid->indexWidget(name), u"Переименован без сервера"_s);
            qsizetype before = w.seen().size();
            QStringList buttons;
            w.then([&buttons](QWidget* box) {
                buttons = buttonTexts(box);
                for (QAbstractButton* button : static_cast<QMessageBox*>(box)->buttons())
                    if (button->text() == u"Переподключиться"_s)
                        button->click();
            });
            w.then(ModalWatcher::press(QMessageBox::Ok));
            reconnect->trigger();
            ModalWatcher::processPostedEvents();
            const QList<ModalWatcher::Seen> boxes = errorBoxesSince(w, before);
            QCOMPARE(boxes.size(), 2);
            for (const ModalWatcher::Seen& box : boxes) {
                QVERIFY2(saysUnreachable(box), qPrintable(box.text));
                // The client's own text is behind "Показать подробности...".
                QVERIFY2(box.details.contains(u"network request"_s) || box.details.contains(u"connection"_s),
                         qPrintable(box.details));
            }
            QVERIFY2(buttons.contains(u"OK"_s) && buttons.contains(u"Переподключиться"_s) &&
                         buttons.contains(u"Показать подробности..."_s),
                     qPrintable(buttons.join(u", "_s)));
            QCOMPARE(editorText(), u"Переименован без сервера"_s);

            // A later command that needs the server tries again, and says the same.
            failingCommand(w, [&] { f.StatB->click(); });
            QVERIFY2(saysUnreachable(w.seen().last()), qPrintable(seenText()));
            // The typed name is dropped by Escape; a new edit is refused, saying why.
            QTest::keyClick(grid->indexWidget(name), Qt::Key_Escape);
            QVERIFY(!editorText());
            failingCommand(
                w, [&] { QTest::keyClick(grid, Qt::Key_F2); }, &buttons);
            QVERIFY2(saysUnreachable(w.seen().last()), qPrintable(seenText()));
            QVERIFY2(buttons.contains(u"Переподключиться"_s), qPrintable(buttons.join(u", "_s)));
            QVERIFY(!editorText());
            restore.now();
        }
        // The server is back. A command that connects by itself leaves the
        // list's rows to be read again before an edit, and says so.
        const qsizetype statistics = w.seen().size();
        w.then(ModalWatcher::pressEscape());
        f.StatB->click();
        QVERIFY(sawWindowOf(w, statistics, "tarvela::TStatForm"));
        failingCommand(w, [&] { QTest::keyClick(grid, Qt::Key_F2); });
        QVERIFY2(w.seen().last().text.startsWith(u"Связь с сервером каталога восстановлена"_s),
                 qPrintable(seenText()));
        QVERIFY(!editorText());
        // The command reads them, and the rename is stored.
        const qsizetype seen = w.seen().size();
        reconnect->trigger();
        QCOMPARE(errorBoxesSince(w, seen).size(), 0);
        QCOMPARE(app.dm().MechanismTID->asInteger(), id);
        QVERIFY(viewsShowCurrent(f, app.dm(), db));
        grid->setCurrentIndex(name);
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(editorText());
        qobject_cast<QLineEdit*>(grid->indexWidget(name))->selectAll();
        typeText(grid->indexWidget(name), u"Переименован после сервера"_s);
        QTest::keyClick(grid->indexWidget(name), Qt::Key_Return);
        ModalWatcher::processPostedEvents();
        QCOMPARE(errorBoxesSince(w, seen).size(), 0);
        QCOMPARE(db.mechanismName(id), u"Переименован после сервера"_s);
        QCOMPARE(w.unexpected(), 0);
        QVERIFY(closesNormally(f, w));
    }

    // The windows besides the main one, opened or used after the server is
    // cut: each says so in Russian with the offer to connect again, shows
    // nothing of before and says that it shows nothing, and works again
    // after "Переподключиться".
    void otherWindowsAfterServerCut_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("unread"); // what the window says when it could not read
        QTest::newRow("where-used") << u"where-used"_s << u"Применяемость не прочитана"_s;
        QTest::newRow("compare") << u"compare"_s << u"Составы не прочитаны"_s;
        QTest::newRow("compare's picker") << u"picker"_s << u"Поиск не выполнен"_s;
        QTest::newRow("requirement") << u"requirement"_s << u"Потребность не вычислена"_s;
        QTest::newRow("history") << u"history"_s << u"История не прочитана"_s;
    }
    void otherWindowsAfterServerCut()
    {
        QFETCH(QString, window);
        QFETCH(QString, unread);
        if (const char* why = noServerControl())
            QSKIP(why);
        const QString control = qEnvironmentVariable("TARVELA_TEST_SERVER_CONTROL");
        TestDatabase db(demoDatabase());
        // A change of another client, for the history to show.
        db.execute(
            cp1251::encode(u"update TMECHANISM set NAME = 'Модуль входной, исполнение 2' where ID = 201"_s));
        AppHarness app(db);
        ModalWatcher& w = app.watcher();
        TMainForm& f = app.form();
        app.show();
        QCOMPARE(app.login(0, u"admin"_s).last(), adminWelcome);
        QVERIFY(app.selectMechanism(201));
        auto* usage = f.findChild<UsageCommands*>();
        auto* requirement = f.findChild<RequirementCommands*>();
        auto* history = f.findChild<HistoryCommands*>();
        QVERIFY(usage && requirement && history);
        TCompareForm& compare = *usage->CompareForm;
        // Another mode of a combo box, as the arrow keys choose it.
        const auto switchMode = [](QComboBox* mode) {
            QTest::keyClick(mode, mode->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
        };
        // The picker of "Сравнить с..." (Ctrl+K), which searches as it opens:
        // what it shows then is kept; once the server is back, 202 is typed
        // and taken with Enter.
        int pickerRows = -1;
        QString pickerCount;
        bool serverBack = false;
        const auto pick = [&] {
            w.then([&](QWidget* widget) {
                auto* picker = qobject_cast<MechanismPicker*>(widget);
                if (!picker) {
                    widget->close();
                    return;
                }
                if (serverBack) {
                    picker->SearchE->setText(u"202"_s);
                    QTest::keyClick(picker->SearchE, Qt::Key_Return);
                }
                pickerRows = picker->MatchesTV->topLevelItemCount();
                pickerCount = picker->CountL->text();
                if (picker->isVisible())
                    picker->reject();
            });
            usage->CompareMI->trigger();
        };
        struct Window
        {
            std::function<void()> open; // before the cut
            std::function<void()> use;  // the command that reads it again
            std::function<int()> rows;  // the rows its views show
            std::function<QString()> summary;
        };
        const TData first{.ID = 201, .Quantity = 1, .Class = u"Модуль"_s, .Name = u"Модуль входной"_s};
        const TData second{.ID = 202, .Quantity = 1, .Class = u"Модуль"_s, .Name = u"Модуль"_s};
        const QMap<QString, Window> windows{
            {u"where-used"_s,
             {[&] { usage->UsageMI->trigger(); }, [&] { usage->UsageMI->trigger(); },
              [&] {
                  return usage->UsageForm->UsageModel->rowCount() + usage->UsageForm->TotalsModel->rowCount();
              },
              [&] { return usage->UsageForm->SummaryL->text(); }}},
            {u"compare"_s,
             {[&] { usage->compare(first, second); }, [&] { switchMode(compare.ModeCB); },
              [&] { return compare.Model->rowCount(); }, [&] { return compare.SummaryL->text(); }}},
            {u"picker"_s, {[] {}, pick, [&] { return pickerRows; }, [&] { return pickerCount; }}},
            {u"requirement"_s,
             {[&] {
                  requirement->RequirementMI->trigger();
                  requirement->requirementForm()->addLine({201, u"Модуль"_s, u"Модуль входной"_s, 2});
              },
              [&] { switchMode(requirement->requirementForm()->ModeCB); },
              [&] { return requirement->requirementForm()->Requirement->rowCount(); },
              [&] { return requirement->requirementForm()->SummaryL->text(); }}},
            {u"history"_s,
             {[&] { history->HistoryMI->trigger(); }, [&] { history->HistoryMI->trigger(); },
              [&] { return history->historyForm()->model->rowCount(); },
              [&] { return history->historyForm()->SummaryL->text(); }}},
        };
        const Window& view = windows.value(window);
        view.open();
        ModalWatcher::processPostedEvents();
        QCOMPARE(errorBoxesSince(w, 0).size(), 0);
        if (window != u"picker"_s)
            QVERIFY(view.rows() > 0);
        {
            StoppedServer server(control);
            QVERIFY(server.stopped());
            const qsizetype before = w.seen().size();
            QStringList buttons;
            const QString text = failingCommand(w, view.use, &buttons);
            QVERIFY2(text.startsWith(u"Связь с сервером каталога потеряна"_s), qPrintable(text));
            QVERIFY2(!text.contains(u"connection"_s), qPrintable(text));
            QVERIFY2(buttons.contains(u"Переподключиться"_s), qPrintable(buttons.join(u", "_s)));
            ModalWatcher::processPostedEvents();
            QCOMPARE(errorBoxesSince(w, before).size(), 1);
            // Nothing of before, and it says so.
            QCOMPARE(view.rows(), 0);
            QCOMPARE(view.summary(), unread);
        }
        const qsizetype before = w.seen().size();
        f.mechanismList->Mech_ReconnectMI->trigger();
        ModalWatcher::processPostedEvents();
        serverBack = true;
        view.use();
        ModalWatcher::processPostedEvents();
        QCOMPARE(errorBoxesSince(w, before).size(), 0);
        QVERIFY(view.rows() > 0);
        QVERIFY2(!view.summary().isEmpty() && view.summary() != unread, qPrintable(view.summary()));
        QCOMPARE(w.unexpected(), 0);
        QVERIFY(closesNormally(f, w));
    }

    // A host that takes the connection and never answers: the login fails
    // within the connection's timeout, once, saying so in Russian before the
    // client's message.
    void silentHost()
    {
        SilentHost host(std::chrono::seconds(60));
        AppHarness app(*m_demo);
        writeConnectionSettings(app.folder(), u"127.0.0.1/%1:/srv/tarvela/Tarvela.gdb"_s.arg(host.port()),
                                u"SYSDBA"_s, u"masterkey"_s, "Timeout=2\r\n");
        app.show();
        const qsizetype before = app.watcher().seen().size();
        QElapsedTimer waited;
        waited.start();
        const QStringList boxes = app.login(0, u"admin"_s);
        const qint64 ms = waited.elapsed();
        QCOMPARE(boxes, QStringList{u"Сервер каталога не ответил за 2 с: проверьте сеть и имя сервера в "
                                    u"database.ini.\nconnection rejected by remote interface."_s});
        // The timeout is two seconds; the client's own limit is three minutes.
        QVERIFY2(ms < 20000, qPrintable(u"%1 ms"_s.arg(ms)));
        QCOMPARE(errorBoxesSince(app.watcher(), before).size(), 1);
        QVERIFY(notLoggedIn(app.form(), app.dm()));
        QVERIFY(closesNormally(app.form(), app.watcher()));
    }

    void wrongConnectionPassword()
    {
        if (!TestDatabase::serverMode())
            QSKIP("the embedded engine checks no password");
        AppHarness app(*m_demo);
        writeConnectionSettings(app.folder(), m_demo->name(), m_demo->user(),
                                m_demo->password() + u"-wrong"_s);
        app.show();
        const qsizetype before = app.watcher().seen().size();
        const QStringList boxes = app.login(0, u"admin"_s);
        QCOMPARE(boxes,
                 QStringList{u"Your user name and password are not defined. Ask your database administrator "
                             u"to set up a Firebird login."_s});
        const QList<ModalWatcher::Seen> errors = errorBoxesSince(app.watcher(), before);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().title, boxTitle);
        QVERIFY(notLoggedIn(app.form(), app.dm()));

        // With the right password the next attempt works.
        m_demo->writeConnectionSettings(app.folder());
        QCOMPARE(app.login(0, u"admin"_s), QStringList{adminWelcome});
        QVERIFY(!app.form().LoginB->isEnabled());
    }

    void unusableDatabaseFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << u"I/O error during \"open\" operation for file"_s;
        QTest::newRow("text file") << QByteArray("This is not a database.\r\n").repeated(400)
                                   << u"is not a valid database"_s;
        QTest::newRow("empty file") << QByteArray("") << u"I/O error during \"read\" operation for file"_s;
    }

    void unusableDatabaseFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        AppHarness app(*m_demo);
        // On a server the file lies in the server's folder for test databases.
        QString name = QDir(app.folder()).filePath(u"Tarvela.gdb"_s);
        QString local = name;
        if (TestDatabase::serverMode()) {
            const QString prefix = qEnvironmentVariable("TARVELA_TEST_DB_PREFIX");
            name = prefix + u"unusable.fdb"_s;
            local = prefix.mid(prefix.indexOf(u':') + 1) + u"unusable.fdb"_s;
        }
        const bool noFile = content.isNull();
        if (!noFile) {
            writeFile(local, content);
            QFile::setPermissions(local, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                             QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        }
        writeConnectionSettings(app.folder(), name, m_demo->user(), m_demo->password());
        app.show();
        const qsizetype before = app.watcher().seen().size();
        const QStringList boxes = app.login(0, u"admin"_s);
        if (!noFile)
            QFile::remove(local);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(message), qPrintable(boxes.first()));
        const QList<ModalWatcher::Seen> errors = errorBoxesSince(app.watcher(), before);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().title, boxTitle);
        QVERIFY(notLoggedIn(app.form(), app.dm()));
        QVERIFY(closesNormally(app.form(), app.watcher()));
    }

    void missingProcedures()
    {
        TestDatabase db({u"db/schema.sql"_s, u"db/demo.sql"_s});
        AppHarness app(db);
        TMainDM& dm = app.dm();
        TMainForm& f = app.form();
        ModalWatcher& w = app.watcher();
        app.show();
        // The structure table's procedure is missing: its first error is told
        // once, and the login completes.
        const QStringList boxes = app.login(0, u"admin"_s, 2);
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes.first().contains(u"Procedure unknown"_s) &&
                     boxes.first().contains(u"GETSTRUCTURE_ASDIRECT_T"_s),
                 qPrintable(boxes.first()));
        QCOMPARE(boxes.last(), adminWelcome);
        QVERIFY(dm.MechanismT->isActive());
        QVERIFY(gridRows(f.mechanismList->MechanismDBG) > 0);
        QVERIFY(!dm.StructureQ->isActive());
        QCOMPARE(gridRows(f.structureTable->StructureDBG), 0);
        QVERIFY(!f.LoginB->isEnabled());

        // Each view's command shows the server's error and leaves the view empty.
        QString text = failingCommand(w, [&] { f.structureTable->Str_TypeFullMI->trigger(); });
        QVERIFY2(text.contains(u"GETSTRUCTURE_ASFULL_TG"_s), qPrintable(text));
        QVERIFY(!dm.StructureQ->isActive());
        text = failingCommand(w, [&] { f.structureTree->Tree_QuantityRelativeMI->trigger(); });
        QVERIFY2(text.contains(u"GETSTRUCTURE_ASFULL_MTA"_s), qPrintable(text));
        QCOMPARE(f.structureTree->model->rowCount(), 0);
        const qsizetype before = w.seen().size();
        text = failingCommand(w, [&] { f.StatB->click(); });
        QVERIFY2(text.contains(u"GETSTATISTICS_ASREGISTERED"_s), qPrintable(text));
        QVERIFY(!sawWindowOf(w, before, "tarvela::TStatForm"));

        // The list itself goes on working.
        f.mechanismList->Mech_ShowNothingMI->trigger();
        QCOMPARE(gridRows(f.mechanismList->MechanismDBG), 0);
        QCOMPARE(w.unexpected(), 0);
        QVERIFY(closesNormally(f, w));
    }

    // The device current at login has path quantities beyond 64 bits: the tree
    // rebuilds of the login fail, told by one box with the catalogue's own
    // message naming the device, and the login completes.
    void quantityOverflowInTheCurrentDevice()
    {
        TestDatabase db(demoDatabase());
        db.execute("update TCOMPOSITION set QUANTITY = 2147483647 where MECHANISM_ID in (101, 201, 312)");
        AppHarness app(db);
        TMainForm& f = app.form();
        app.show();
        const qsizetype before = app.watcher().seen().size();
        const QStringList boxes = app.login(0, u"admin"_s, 2);
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes.first().contains(u"в составе механизма 101 «Осциллограф цифровой двухканальный ОЦ-2» "
                                        u"больше 9223372036854775807"_s),
                 qPrintable(boxes.first()));
        QCOMPARE(boxes.last(), adminWelcome);
        QCOMPARE(errorBoxesSince(app.watcher(), before).size(), 1);
        QCOMPARE(app.dm().MechanismTID->asInteger(), 101);
        QVERIFY(!f.LoginB->isEnabled());
        // The table shows the device's direct composition all the same; picking
        // another mechanism shows it in the table and the tree, without a box.
        QVERIFY(app.dm().StructureQ->isActive());
        QVERIFY(gridRows(f.structureTable->StructureDBG) > 0);
        const qsizetype beforeMove = app.watcher().seen().size();
        DBGrid* grid = f.mechanismList->MechanismDBG;
        grid->setCurrentIndex(grid->model()->index(rowOfId(*grid, 102), 0));
        QCOMPARE(app.dm().MechanismTID->asInteger(), 102);
        QCOMPARE(errorBoxesSince(app.watcher(), beforeMove).size(), 0);
        QVERIFY(viewsShowCurrent(f, app.dm(), db));
        QCOMPARE(app.watcher().unexpected(), 0);
        QVERIFY(closesNormally(f, app.watcher()));
    }

    void missingMechanismTable()
    {
        TestDatabase db({u"db/schema.sql"_s});
        db.execute("drop table TCOMPOSITION");
        db.execute("drop table TMECHANISM");
        db.execute(
            cp1251::encode(u"insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin')"_s));
        AppHarness app(db);
        app.show();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QStringList boxes = app.login(0, u"admin"_s);
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().contains(u"Table unknown"_s) && boxes.first().contains(u"TMECHANISM"_s),
                     qPrintable(boxes.first()));
            // The account was accepted, so the connection stays; nothing of the work started.
            QVERIFY(app.dm().TarvelaDB->isConnected());
            QVERIFY(!app.dm().MechanismT->isActive());
            QVERIFY(app.form().LoginB->isEnabled());
            QVERIFY(!app.form().StatB->isEnabled());
            QVERIFY(app.form().MechanismGB->isHidden());
            QCOMPARE(app.form().windowTitle(), mainTitle);
        }
        QCOMPARE(app.watcher().unexpected(), 0);
        QVERIFY(closesNormally(app.form(), app.watcher()));
    }

    void compositionCycle()
    {
        TestDatabase db(demoDatabase());
        db.execute(
            cp1251::encode(u"insert into TMECHANISM (ID, CLASS, NAME) values (9001, 'Узел', 'Узел А')"_s));
        db.execute(
            cp1251::encode(u"insert into TMECHANISM (ID, CLASS, NAME) values (9002, 'Узел', 'Узел Б')"_s));
        // A cycle made past the guard, as a script with the trigger switched off can.
        db.execute("alter trigger TCOMPOSITION_CYCLE_GUARD inactive");
        db.execute(
            "insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (9001, 9002, 1)");
        db.execute(
            "insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (9002, 9001, 1)");
        AppHarness app(db);
        TMainDM& dm = app.dm();
        TMainForm& f = app.form();
        ModalWatcher& w = app.watcher();
        app.show();
        QCOMPARE(app.login(0, u"admin"_s), QStringList{adminWelcome});
        const int nodesBefore = f.structureTree->model->tree().size();
        QVERIFY(nodesBefore > 0);

        // Choosing the mechanism in the grid rebuilds the tree, which the server refuses.
        DBGrid* grid = f.mechanismList->MechanismDBG;
        const int cycleRow = rowOfId(*grid, 9001);
        QVERIFY(cycleRow >= 0);
        QString text = failingCommand(w, [&] { grid->setCurrentIndex(grid->model()->index(cycleRow, 0)); });
        QVERIFY2(text.contains(u"Состав механизма содержит цикл или слишком глубок"_s), qPrintable(text));
        QCOMPARE(dm.MechanismTID->asInteger(), 9001);
        // The table follows all the same (the direct composition has one row);
        // the tree holds the new mechanism with the rows that came before the
        // server's error.
        QVERIFY(dm.StructureQ->isActive());
        QCOMPARE(gridRows(f.structureTable->StructureDBG), 1);
        StructureTreeModel& tree = *f.structureTree->model;
        QVERIFY(tree.tree().size() > 1);
        QVERIFY(tree.tree().size() != nodesBefore);
        QCOMPARE(tree.record(tree.index(0, 0))->ID, 9001);

        // The full composition: the tree's rebuild at the close of the table
        // query stops the command; chosen again, the full composition of a cycle
        // fails on the server too, without hanging.
        text = failingCommand(w, [&] { f.structureTable->Str_TypeFullMI->trigger(); });
        QVERIFY2(text.contains(u"Состав механизма содержит цикл или слишком глубок"_s), qPrintable(text));
        QVERIFY(!dm.StructureQ->isActive());
        text = failingCommand(w, [&] {
            f.structureTable->Str_ShowTypeCB->setCurrentIndex(2);
            Q_EMIT f.structureTable->Str_ShowTypeCB->activated(2);
        });
        QVERIFY2(text.contains(u"Состав механизма содержит цикл или слишком глубок"_s), qPrintable(text));
        QVERIFY(!dm.StructureQ->isActive());

        // Another mechanism and the direct composition bring both views back.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        f.structureTable->Str_TypeDirectMI->trigger();
        QVERIFY(dm.StructureQ->isActive());
        QVERIFY(gridRows(f.structureTable->StructureDBG) > 0);
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QVERIFY(f.structureTree->model->tree().size() > 0);
        QCOMPARE(w.unexpected(), 0);
        QVERIFY(closesNormally(f, w));
    }

    // A cycle in the device current at login, made past the guard by another
    // client: the login completes with the views that can be computed, the
    // cycle told once in the catalogue's words with its mechanisms named,
    // the server's lines only in the box's details, and every list with its
    // item.
    void cycleInTheDeviceAtLogin()
    {
        TestDatabase db(demoDatabase());
        db.execute("alter trigger TCOMPOSITION_CYCLE_GUARD inactive");
        db.execute("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (201, 101, 1)");
        AppHarness app(db);
        TMainForm& f = app.form();
        ModalWatcher& w = app.watcher();
        app.show();
        const qsizetype before = w.seen().size();
        const QStringList boxes = app.login(0, u"admin"_s, 2);
        const QList<ModalWatcher::Seen> errors = errorBoxesSince(w, before);
        QCOMPARE(errors.size(), 1);
        const QString text = errors.first().text;
        QCOMPARE(boxes, (QStringList{text, adminWelcome}));
        const QString cycle = u"Цикл: 101 «Осциллограф цифровой двухканальный ОЦ-2» → 201 «Модуль входной "
                              u"двухканальный» → 101 «Осциллограф цифровой двухканальный ОЦ-2»."_s;
        QCOMPARE(text, u"Состав механизма содержит цикл или слишком глубок\n\n"_s + cycle);
        QVERIFY2(errors.first().details.contains(u"At procedure"_s), qPrintable(errors.first().details));
        QCOMPARE(errors.first().title, boxTitle);

        QVERIFY(!f.LoginB->isEnabled());
        QCOMPARE(app.dm().MechanismTID->asInteger(), 101);
        QVERIFY(app.dm().StructureQ->isActive());
        const int direct =
            db.select("select count(*) from TCOMPOSITION where MECHANISM_ID = 101").at(0).at(0).toInt();
        QCOMPARE(gridRows(f.structureTable->StructureDBG), direct);
        for (QComboBox* list : f.findChildren<QComboBox*>())
            QVERIFY2(list->currentIndex() >= 0, qPrintable(list->objectName()));
        for (QAction* item : {f.structureTable->Str_TypeDirectMI, f.structureTable->Str_ModeMaterialsMI,
                              f.structureTable->Str_OrderIDMI, f.structureTree->Tree_ShowNameMI,
                              f.structureTree->Tree_ShowQuantityMI, f.structureTree->Tree_ModeMaterialsMI,
                              f.structureTree->Tree_QuantityAbsoluteMI})
            QVERIFY2(item->isChecked(), qPrintable(item->text()));
        // The order list works: the table is read again, by name, and the
        // tree's rebuild tells the cycle again.
        QCOMPARE(failingCommand(w,
                                [&] {
                                    f.structureTable->Str_ShowOrderCB->setCurrentIndex(2);
                                    Q_EMIT f.structureTable->Str_ShowOrderCB->activated(2);
                                }),
                 text);
        QCOMPARE(gridRows(f.structureTable->StructureDBG), direct);
        QCOMPARE(w.unexpected(), 0);
        QVERIFY(closesNormally(f, w));
    }

    // A tree rebuild that fails (here a quantity beyond 64 bits three levels
    // down) shows its error once and its partial tree, with the detail of its
    // root, until the next rebuild;
    // the table follows the list all the same, and picking others shows them.
    void failedRebuildLeavesNoStaleTree()
    {
        TestDatabase db(demoDatabase());
        db.execute(
            cp1251::encode(u"insert into TMECHANISM (ID, CLASS, NAME) values (9101, 'Узел', 'Узел А')"_s));
        db.execute(
            cp1251::encode(u"insert into TMECHANISM (ID, CLASS, NAME) values (9102, 'Узел', 'Узел Б')"_s));
        db.execute(
            cp1251::encode(u"insert into TMECHANISM (ID, CLASS, NAME) values (9103, 'Узел', 'Узел В')"_s));
        db.execute("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (9101, 9102, "
                   "2147483647)");
        db.execute("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (9102, 9103, "
                   "2147483647)");
        db.execute("insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (9103, 401, 3)");
        AppHarness app(db);
        TMainDM& dm = app.dm();
        TMainForm& f = app.form();
        ModalWatcher& w = app.watcher();
        app.show();
        QCOMPARE(app.login(0, u"admin"_s), QStringList{adminWelcome});
        DBGrid* grid = f.mechanismList->MechanismDBG;
        const int failingRow = rowOfId(*grid, 9101);
        QVERIFY(failingRow >= 0);

        for (int round = 0; round < 2; ++round) {
            const QString text =
                failingCommand(w, [&] { grid->setCurrentIndex(grid->model()->index(failingRow, 0)); });
            QVERIFY2(text.contains(u"Количество механизма 401 «Винт М3х8 ГОСТ 17473-80» в составе механизма "
                                   u"9101 «Узел А» больше 9223372036854775807"_s),
                     qPrintable(text));
            QCOMPARE(dm.MechanismTID->asInteger(), 9101);
            QVERIFY(viewsShowCurrent(f, dm, db)); // the partial tree's root, and the table
            // The rows read before the failure, and the detail of the tree shown.
            QCOMPARE(f.structureTree->model->tree().size(), 3);
            QCOMPARE(f.structureTree->StructureSG->item(1, 0)->text(), u"9101"_s);
            QCOMPARE(f.structureTree->StructureSG->item(1, 2)->text(), u"Узел А"_s);

            for (int row : {0, 1}) {
                const qsizetype before = w.seen().size();
                grid->setCurrentIndex(grid->model()->index(row, 0));
                QCOMPARE(errorBoxesSince(w, before).size(), 0);
                QVERIFY(dm.MechanismTID->asInteger() != 9101);
                QVERIFY(viewsShowCurrent(f, dm, db));
                QVERIFY(f.structureTree->model->tree().size() > 1);
            }
        }
        QCOMPARE(w.unexpected(), 0);
        QVERIFY(closesNormally(f, w));
    }

    void viewsOutliveTheDataModule()
    {
        // At program end the data module goes before the main window; a message
        // shown in between (a failed commit) runs an event loop with the grids
        // still there.
        AppHarness app(*m_demo);
        TMainForm& f = app.form();
        app.show();
        QCOMPARE(app.login(0, u"admin"_s), QStringList{adminWelcome});
        QVERIFY(gridRows(f.mechanismList->MechanismDBG) > 0);
        QVERIFY(gridRows(f.structureTable->StructureDBG) > 0);
        app.units().StatForm.reset();
        app.units().MainDM.reset();
        ModalWatcher::processPostedEvents();
        f.grab();
        for (DBGrid* grid : {f.mechanismList->MechanismDBG, f.structureTable->StructureDBG}) {
            QCOMPARE(grid->dataset(), nullptr);
            QCOMPARE(grid->model()->rowCount(), 0);
            QVERIFY(!grid->model()->canFetchMore({}));
        }
    }

    void textLongerThanItsField_data()
    {
        QTest::addColumn<QString>("classSuffix");
        QTest::addColumn<QString>("nameSuffix");
        QTest::addColumn<QString>("message");
        QTest::newRow("name") << QString() << u" (исполнение для тропического климата)"_s
                              << u"Size Mismatch - Field Name size is too small for data."_s;
        QTest::newRow("class") << u" сборочная единица"_s << QString()
                               << u"Size Mismatch - Field Class size is too small for data."_s;
    }

    void textLongerThanItsField()
    {
        QFETCH(QString, classSuffix);
        QFETCH(QString, nameSuffix);
        QFETCH(QString, message);
        TestDatabase db(demoDatabase());
        // The direct composition, with wider result columns than the contract allows.
        db.execute(cp1251::encode(
            u"alter procedure GetStructure_AsDirect_T (Mechanism_ID integer, IsTillMaterials char(1)) "
            u"returns (ID integer, CLASS char(40), NAME char(160), QUANTITY integer) as "
            u"begin "
            u"  for select c.CONSTITUENT_ID, m.CLASS || '%1', m.NAME || '%2', c.QUANTITY "
            u"      from TCOMPOSITION c join TMECHANISM m on m.ID = c.CONSTITUENT_ID "
            u"      where c.MECHANISM_ID = :Mechanism_ID order by c.CONSTITUENT_ID "
            u"      into :ID, :CLASS, :NAME, :QUANTITY "
            u"  do suspend; "
            u"end"_s.arg(classSuffix, nameSuffix)));
        AppHarness app(db);
        TMainForm& f = app.form();
        app.show();
        const qsizetype before = app.watcher().seen().size();
        QCOMPARE(app.login(0, u"admin"_s, 2), (QStringList{message, adminWelcome}));
        QCOMPARE(errorBoxesSince(app.watcher(), before).first().title, boxTitle);
        QVERIFY(!app.dm().StructureQ->isActive());
        QCOMPARE(gridRows(f.structureTable->StructureDBG), 0);
        // The rest of the program is unaffected: the statistics open.
        const qsizetype beforeStats = app.watcher().seen().size();
        app.watcher().then(ModalWatcher::pressEscape());
        f.StatB->click();
        QVERIFY(sawWindowOf(app.watcher(), beforeStats, "tarvela::TStatForm"));
        QCOMPARE(app.watcher().unexpected(), 0);
        QVERIFY(closesNormally(f, app.watcher()));
    }

    void settingsWriteRefusesWhatWouldReadBackOtherwise_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("control character ending the section") << u"Tips\f"_s << u"IsAutoShow"_s << u"1"_s;
        QTest::newRow("blank before the key") << u"Tips"_s << u" IsAutoShow"_s << u"1"_s;
        QTest::newRow("blank after the value") << u"Tips"_s << u"IsAutoShow"_s << u"1 "_s;
        QTest::newRow("key read as a comment") << u"Tips"_s << u";IsAutoShow"_s << u"1"_s;
        QTest::newRow("key line read as a section") << u"Tips"_s << u"[IsAutoShow"_s << u"1]"_s;
        QTest::newRow("character outside Windows-1251") << u"Tips"_s << u"Größe"_s << u"1"_s;
        QTest::newRow("replacement character") << u"Tips\uFFFD"_s << u"IsAutoShow"_s << u"1"_s;
    }

    void settingsWriteRefusesWhatWouldReadBackOtherwise()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray file = "[Tips]\r\nIsAutoShow=0\r\n\r\n";
        SettingsFile settings = SettingsFile::parse(file);
        QVERIFY_THROWS_EXCEPTION(Error, settings.WriteText(section, key, value));
        QCOMPARE(settings.serialize(), file);
    }

    void settingsFileIsAFolder()
    {
        Program p([](const QDir& dir) { dir.mkdir(u"config.ini"_s); }, m_demo.get());
        ModalWatcher& w = p.watcher;
        // The tip dialog and the login dialog each report it as they are created.
        QList<ModalWatcher::Seen> errors = errorBoxesSince(w, 0);
        QCOMPARE(errors.size(), 2);
        for (const ModalWatcher::Seen& box : std::as_const(errors)) {
            QCOMPARE(box.title, boxTitle);
            QVERIFY2(box.text.startsWith(u"Не удалось открыть файл \""_s) &&
                         box.text.contains(u"config.ini"_s),
                     qPrintable(box.text));
        }
        QCOMPARE(p.units->TipForm->tips().Number, 0);
        QVERIFY(p.units->LoginForm->AdminPicture.isEmpty());

        // The first show reports it as well; the window is shown all the same.
        p.show();
        errors = errorBoxesSince(w, 0);
        QCOMPARE(errors.size(), 3);
        QVERIFY(p.form().isVisible());

        // Login works without pictures: the dialog reports the picture it cannot show.
        const qsizetype before = w.seen().size();
        w.then(ModalWatcher::press(QMessageBox::Ok));
        w.then([](QWidget* widget) {
            auto* dialog = qobject_cast<TLoginForm*>(widget);
            if (!dialog) {
                widget->close();
                return;
            }
            QTest::keyClicks(dialog->PasswordE, u"admin"_s);
            QTest::keyClick(dialog->PasswordE, Qt::Key_Return);
        });
        w.then(ModalWatcher::press(QMessageBox::Ok));
        p.form().LoginB->click();
        QCOMPARE(errorBoxesSince(w, before).size(), 1);
        QVERIFY(!p.form().LoginB->isEnabled());
        QCOMPARE(w.seen().last().text, adminWelcome);

        // The tip dialog opens, shows that there are no tips, and its OK reports the folder.
        const qsizetype beforeTip = w.seen().size();
        w.then(tipOk(true));
        w.then(ModalWatcher::press(QMessageBox::Ok));
        p.form().TipMI->trigger();
        QVERIFY(sawWindowOf(w, beforeTip, "tarvela::TTipForm"));
        QCOMPARE(errorBoxesSince(w, beforeTip).size(), 1);
        QVERIFY(QFileInfo(p.path(u"config.ini"_s)).isDir());
        // Only the three boxes of start-up came before anything could answer them.
        QCOMPARE(w.unexpected(), 3);
        QVERIFY(closesNormally(p.form(), w));
    }

    void settingsFileCannotBeReplaced()
    {
        const QByteArray original = cp1251::encode(
            u"; настройки\r\n[Tips]\r\nIsAutoShow = 0\r\nNumber=1\r\n\r\n[Tip01]\r\nText=Совет\r\n"_s);
        Program p([&](const QDir& dir) { writeFile(dir.filePath(u"config.ini"_s), original); });
        ModalWatcher& w = p.watcher;
        p.show();
        QCOMPARE(errorBoxesSince(w, 0).size(), 0);
        const QString folder = QFileInfo(p.path(u"config.ini"_s)).absolutePath();
        // A folder that nobody may write to: neither the file nor a copy beside it can be made.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(p.path(u"config.ini"_s)).constData(), 0444) == 0);
        qsizetype before = 0;
        {
            AsUnprivileged unprivileged;
            QVERIFY(unprivileged.ok());
            before = w.seen().size();
            w.then(tipOk(true));
            w.then(ModalWatcher::press(QMessageBox::Ok));
            p.form().TipMI->trigger();
        }
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        ::chmod(QFile::encodeName(p.path(u"config.ini"_s)).constData(), 0644);
        const QList<ModalWatcher::Seen> errors = errorBoxesSince(w, before);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().title, boxTitle);
        QVERIFY2(errors.first().text.startsWith(u"Не удалось записать файл \""_s),
                 qPrintable(errors.first().text));
        QVERIFY(!p.units->TipForm->isVisible());
        // The file keeps what it had; the program goes on.
        QCOMPARE(readFile(p.path(u"config.ini"_s)), original);
        before = w.seen().size();
        w.then(tipOk(true));
        p.form().TipMI->trigger();
        QCOMPARE(errorBoxesSince(w, before).size(), 0);
        QVERIFY(SettingsFile::open(p.path(u"config.ini"_s)).ReadFlag(u"Tips"_s, u"IsAutoShow"_s, false));
        QCOMPARE(w.unexpected(), 0);
        QVERIFY(closesNormally(p.form(), w));
    }

    void damagedSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("tips");
        QTest::addColumn<QString>("adminPicture");

        QRandomGenerator random(20240601);
        QByteArray garbage(1 << 20, Qt::Uninitialized);
        for (char& c : garbage)
            c = char(random.bounded(256));
        QTest::newRow("binary garbage") << garbage << 0 << u"N/AN/A"_s;
        QByteArray noNul = garbage;
        noNul.replace('\0', '\x01');
        QTest::newRow("binary garbage without NUL") << noNul << 0 << u"N/AN/A"_s;

        const QByteArray tips = cp1251::encode(
            u"[Tips]\r\nIsAutoShow=0\r\nNumber=2\r\n[Tip01]\r\nText=Первый\r\n[Tip02]\r\nText=Второй\r\n"
            u"[Profiles]\r\nFolder=pictures/\r\nAdminFile=admin.bmp\r\n"_s);
        QByteArray manyLines = tips + "[Junk]\r\n";
        for (int i = 0; manyLines.size() < 10 * 1024 * 1024; ++i)
            manyLines += "Key" + QByteArray::number(i) + " = " + QByteArray(100, char(0xC6)) + "\r\n";
        QTest::newRow("10 MB of key lines") << manyLines << 2 << u"pictures/admin.bmp"_s;
        QTest::newRow("10 MB in one line")
            << tips + "[Junk]\r\nValue=" + QByteArray(10 * 1024 * 1024, 'x') << 2 << u"pictures/admin.bmp"_s;
        QTest::newRow("10 MB tip") << cp1251::encode(u"[Tips]\r\nNumber=1\r\n[Tip01]\r\nText="_s) +
                                          cp1251::encode(u"слово "_s).repeated(10 * 1024 * 1024 / 6)
                                   << 1 << u"N/AN/A"_s;
        QTest::newRow("10 MB without a line break") << QByteArray(10 * 1024 * 1024, '[') << 0 << u"N/AN/A"_s;
    }

    void damagedSettingsFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, tips);
        QFETCH(QString, adminPicture);
        Program p([&](const QDir& dir) { writeFile(dir.filePath(u"config.ini"_s), content); });
        ModalWatcher& w = p.watcher;
        // Values that cannot be parsed give their defaults, without a message.
        QCOMPARE(p.units->TipForm->tips().Number, tips);
        QCOMPARE(p.units->LoginForm->AdminPicture, adminPicture);
        p.show();
        QCOMPARE(errorBoxesSince(w, 0).size(), 0);
        QVERIFY(p.form().isVisible());
        QCOMPARE(p.form().statusText(), u"Ожидание входа в систему..."_s);
        const TTipForm& tipForm = *p.units->TipForm;

        // OK in the tip dialog writes the flag into whatever the file holds.
        w.then(tipOk(true));
        p.form().TipMI->trigger();
        QCOMPARE(errorBoxesSince(w, 0).size(), 0);
        QCOMPARE(tipForm.TipST->text(),
                 tips > 0 ? tipForm.tips().Texts.at(tipForm.tips().Current) : noTipsText());
        const SettingsFile saved = SettingsFile::open(p.path(u"config.ini"_s));
        QVERIFY(saved.ReadFlag(u"Tips"_s, u"IsAutoShow"_s, false));
        QCOMPARE(quint8(saved.ReadNumber(u"Tips"_s, u"Number"_s, 0)), quint8(tips));
        QCOMPARE(w.unexpected(), 0);
        QVERIFY(closesNormally(p.form(), w));
    }
};

TARVELA_DB_TEST_MAIN(TestReliability)
#include "test_reliability.moc"
