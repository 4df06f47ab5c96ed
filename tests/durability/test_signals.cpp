// The program ended from outside: SIGTERM, SIGINT and SIGHUP end it cleanly at
// any moment (exit code 0, what was posted kept, no question), SIGKILL loses
// only what was not posted. The program runs in a child process, started
// through runTarvela as the executable starts it, on a catalogue of 2,500
// mechanisms (IDs 1 to 2500); the installed executable is tried before login.
#include "app/Application.h"
#include "app/MainUnit.h"
#include "browser/DBGrid.h"
#include "browser/MechanismList.h"
#include "core/Codec.h"
#include "data/DataUnit.h"
#include "login/LoginUnit.h"
#include "support/AppHarness.h"
#include "support/ModalWatcher.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "support/Typing.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <cstdio>
#include <utility>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

constexpr int hungExitCode = 99;
const QString renamed = u"Насос центробежный"_s;
constexpr int renamedId = 7;

// Where the child stands when it says it is ready for the signal.
enum class Moment
{
    Started,       // the main window shown, before login
    LoginDialog,   // the login dialog open
    Posted,        // after login, a rename posted
    AboutBox,      // a rename posted, then the about box open
    CloseQuestion, // a rename posted, then the close question open
    Typed,         // after login, a name typed into the open editor, not posted
    // On a test server that the child stops or freezes (TARVELA_TEST_SERVER_CONTROL):
    Cut,             // a rename posted, then the server stopped and a command failed on it
    BlockedConnect,  // the server frozen, then the login waiting for it to answer
    BlockedStatement // a rename posted, the server frozen, then a command waiting for it
};

// Each moment with the name the child is started with.
constexpr std::pair<Moment, const char*> moments[] = {{Moment::Started, "started"},
                                                      {Moment::LoginDialog, "login-dialog"},
                                                      {Moment::Posted, "posted"},
                                                      {Moment::AboutBox, "about-box"},
                                                      {Moment::CloseQuestion, "close-question"},
                                                      {Moment::Typed, "typed"},
                                                      {Moment::Cut, "cut"},
                                                      {Moment::BlockedConnect, "blocked-connect"},
                                                      {Moment::BlockedStatement, "blocked-statement"}};

// Runs a command of the test server's control: stop, start, pause, resume.
bool controlServer(const QString& command)
{
    return QProcess::execute(qEnvironmentVariable("TARVELA_TEST_SERVER_CONTROL"), {command}) == 0;
}

const char* momentName(Moment m)
{
    for (const auto& [moment, name] : moments)
        if (moment == m)
            return name;
    return "";
}

void ready()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// Leaves the modal window open and tells the parent.
ModalWatcher::Action readyWhileOpen()
{
    return [](QWidget*) { ready(); };
}

// The child's script, run once the main window is on screen.
void drive(TMainForm& form, ModalWatcher& watcher, Moment moment)
{
    if (moment == Moment::Started) {
        ready();
        return;
    }
    if (moment == Moment::LoginDialog) {
        watcher.then(readyWhileOpen());
        form.LoginB->click();
        return;
    }
    if (moment == Moment::BlockedConnect && !controlServer(u"pause"_s))
        qFatal("the server was not paused");
    watcher.then([moment](QWidget* w) {
        auto* dialog = qobject_cast<TLoginForm*>(w);
        if (!dialog)
            return;
        QTest::keyClicks(dialog->PasswordE, u"admin"_s);
        if (moment == Moment::BlockedConnect)
            ready(); // the connect that follows waits for the frozen server
        QTest::keyClick(dialog->PasswordE, Qt::Key_Return);
    });
    watcher.then(ModalWatcher::press(QMessageBox::Ok)); // the welcome
    form.LoginB->click();

    DBGrid& grid = *form.mechanismList->MechanismDBG;
    form.activateWindow();
    grid.setFocus();
    const QModelIndex name = grid.model()->index(renamedId - 1, 2);
    grid.setCurrentIndex(name);
    if (moment == Moment::Typed) {
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        if (!editor)
            qFatal("no editor");
        editor->selectAll();
        typeText(editor, renamed);
        ready();
        return;
    }
    if (!grid.model()->setData(name, renamed))
        qFatal("the rename was not posted");
    switch (moment) {
    case Moment::AboutBox:
        watcher.then(readyWhileOpen());
        form.AboutMI->trigger();
        break;
    case Moment::CloseQuestion:
        watcher.then(readyWhileOpen());
        form.close();
        break;
    case Moment::Cut:
        if (!controlServer(u"stop"_s))
            qFatal("the server was not stopped");
        watcher.then(ModalWatcher::press(QMessageBox::Ok)); // the lost connection
        form.StatB->click();
        ready();
        break;
    case Moment::BlockedStatement:
        if (!controlServer(u"pause"_s))
            qFatal("the server was not paused");
        ready(); // the statistics' query that follows waits for the frozen server
        form.StatB->click();
        break;
    default:
        ready();
        break;
    }
}

// The child: the program as the executable runs it, driven to the moment.
int runChild(const char* program, Moment moment)
{
    char* argv[] = {const_cast<char*>(program), nullptr};
    std::unique_ptr<ModalWatcher> watcher;
    StartOptions options;
    options.beforeShow = [&](TMainForm& form) {
        watcher = std::make_unique<ModalWatcher>();
        // A child that is never ended fails the test instead of hanging it.
        QTimer::singleShot(60000, &form, [] { QCoreApplication::exit(hungExitCode); });
        QTimer::singleShot(0, &form, [&form, &watcher, moment] { drive(form, *watcher, moment); });
    };
    options.afterLoop = [&](TMainForm&) { watcher.reset(); };
    const int exitCode = runTarvela(1, argv, options);
    FbClient::shutdownIfLoaded();
    return exitCode;
}

} // namespace

Q_DECLARE_METATYPE(Moment)

class TestSignals : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // A working folder with the program's two settings files for the catalogue.
    std::unique_ptr<QTemporaryDir> workingFolder() const
    {
        auto dir = std::make_unique<QTemporaryDir>();
        QFile config(dir->filePath(u"config.ini"_s));
        if (!config.open(QIODevice::WriteOnly) || config.write(AppHarness::profilesConfig()) < 0)
            qFatal("cannot write config.ini");
        m_db->writeConnectionSettings(dir->path());
        return dir;
    }

    // Starts the child in a working folder and waits until it says it is at the moment.
    static bool startedToTheMoment(QProcess& child, const QString& folder, Moment moment)
    {
        child.setWorkingDirectory(folder);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--child"_s, QString::fromLatin1(momentName(moment))});
        if (!child.waitForStarted())
            return false;
        QByteArray out;
        while (!out.contains("ready\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            out += child.readAllStandardOutput();
        }
        if (!out.contains("ready\n"))
            qWarning("%s", child.readAllStandardError().constData());
        return out.contains("ready\n");
    }

private Q_SLOTS:
    void initTestCase() { m_db = std::make_unique<TestDatabase>(TestDatabase::rows()); }

    void init()
    {
        m_db->execute(cp1251::encode(u"update TMECHANISM set NAME = 'Механизм 7' where ID = 7"_s));
    }

    void endedFromOutside_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<bool>("stored");
        QTest::newRow("SIGTERM before login") << SIGTERM << Moment::Started << false;
        QTest::newRow("SIGTERM, login dialog open") << SIGTERM << Moment::LoginDialog << false;
        QTest::newRow("SIGTERM after a posted rename") << SIGTERM << Moment::Posted << true;
        QTest::newRow("SIGINT after a posted rename") << SIGINT << Moment::Posted << true;
        QTest::newRow("SIGHUP, about box open") << SIGHUP << Moment::AboutBox << true;
        QTest::newRow("SIGTERM, close question open") << SIGTERM << Moment::CloseQuestion << true;
        QTest::newRow("SIGTERM, name typed, not posted") << SIGTERM << Moment::Typed << false;
        QTest::newRow("SIGKILL after a posted rename") << SIGKILL << Moment::Posted << true;
        QTest::newRow("SIGKILL, name typed, not posted") << SIGKILL << Moment::Typed << false;
    }

    void endedFromOutside()
    {
        QFETCH(int, signal);
        QFETCH(Moment, moment);
        QFETCH(bool, stored);
        const auto dir = workingFolder();
        QProcess child;
        QVERIFY(startedToTheMoment(child, dir->path(), moment));
        QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
        QVERIFY(child.waitForFinished(60000));
        if (signal == SIGKILL) {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        } else {
            QVERIFY2(child.exitStatus() == QProcess::NormalExit, child.readAllStandardError().constData());
            QCOMPARE(child.exitCode(), 0);
        }
        QCOMPARE(m_db->mechanismName(renamedId), stored ? renamed : u"Механизм 7"_s);
    }

    // On a server that went away: SIGTERM after the connection was lost ends
    // with 0 and says nothing; SIGTERM while a connect or a statement waits
    // for a frozen server (15 s of connection timeout) ends within a second,
    // with 0. What was posted is kept.
    void endedOnALostServer_data()
    {
        QTest::addColumn<Moment>("moment");
        QTest::addColumn<QString>("back"); // what brings the server back afterwards
        QTest::addColumn<bool>("stored");
        QTest::newRow("SIGTERM after the server was lost") << Moment::Cut << u"start"_s << true;
        QTest::newRow("SIGTERM during a blocked connect") << Moment::BlockedConnect << u"resume"_s << false;
        QTest::newRow("SIGTERM during a blocked statement")
            << Moment::BlockedStatement << u"resume"_s << true;
    }

    void endedOnALostServer()
    {
        QFETCH(Moment, moment);
        QFETCH(QString, back);
        QFETCH(bool, stored);
        if (!TestDatabase::serverMode() || qEnvironmentVariableIsEmpty("TARVELA_TEST_SERVER_CONTROL"))
            QSKIP("needs a test server that the test can stop and freeze");
        const auto dir = workingFolder();
        QProcess child;
        QVERIFY(startedToTheMoment(child, dir->path(), moment));
        // Well into the wait: the call has begun and the server does not answer.
        if (moment != Moment::Cut)
            QTest::qWait(500);
        QElapsedTimer ending;
        ending.start();
        QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
        const bool finished = child.waitForFinished(60000);
        const qint64 ms = ending.elapsed();
        QVERIFY(controlServer(back));
        QVERIFY(finished);
        QByteArray errors;
        // Nothing of the program's on stderr; Qt's notes of the test platform aside.
        for (const QByteArray& line : child.readAllStandardError().split('\n'))
            if (!line.isEmpty() && !line.contains("propagateSizeHints") && !line.contains("XDG_RUNTIME_DIR"))
                errors += line + '\n';
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, errors.constData());
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(errors.isEmpty(), errors.constData());
        qInfo("ended %lld ms after SIGTERM", ms);
        // Within a second of the signal; the bound leaves room for a busy machine.
        QVERIFY2(ms < 3000, qPrintable(u"%1 ms"_s.arg(ms)));
        QCOMPARE(m_db->mechanismName(renamedId), stored ? renamed : u"Механизм 7"_s);
    }

    void installedProgramEndsOnSigterm()
    {
        const auto dir = workingFolder();
        QProcess program;
        program.setWorkingDirectory(dir->path());
        program.start(QStringLiteral(TARVELA_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        // Ready once it handles SIGHUP: only the program's own handler takes it.
        const QString status = u"/proc/%1/status"_s.arg(program.processId());
        const auto handlesHangUp = [&] {
            QFile file(status);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray& line : file.readAll().split('\n'))
                if (line.startsWith("SigCgt:"))
                    return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGHUP - 1))) != 0;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(handlesHangUp(), 30000);
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        for (const auto& [moment, name] : moments)
            if (qstrcmp(argv[2], name) == 0)
                return runChild(argv[0], moment);
        return 2;
    }
    return testmain::run<TestSignals>(argc, argv, true);
}

#include "test_signals.moc"
