/*
 * Runs the program's start-up and shut-down inside the test process and checks what appears on
 * screen and which exit code comes back. Run passes hooks to runTarvela: beforeShow creates the
 * ModalWatcher and calls the test's script, the script queues answers for the modal dialogs and
 * drives the main window from the event loop, and afterLoop copies out what the watcher recorded
 * before destroying it. Assertions on those copies follow once exec() has returned. The error test
 * uses a TApplication of its own and an object that throws from its event handler.
 * QTEST_APPLESS_MAIN creates no application object, leaving that to the tests.
 */
#include "app/Application.h"
#include "app/MainUnit.h"
#include "core/Error.h"
#include "core/ErrorDisplay.h"
#include "support/ModalWatcher.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// Must differ from the 0 the tests expect from exec(), so that a timed-out run fails the
// comparison.
constexpr int hungExitCode = 99;

// The path is relative, so the file lands in the working directory, where init() and cleanup()
// remove it under the same name.
void writeConfig(const QByteArray& bytes)
{
    QFile file(u"config.ini"_s);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Runs fn in the event loop once the main window is on screen and no dialog is open.
void whenShown(TMainForm& form, std::function<void()> fn)
{
    // The form owns the timer and is also the connection's context, so polling ends if the form
    // goes first.
    auto* timer = new QTimer(&form);
    QObject::connect(timer, &QTimer::timeout, &form, [timer, &form, fn] {
        if (!form.isVisible() || QApplication::activeModalWidget())
            return;
        // Stopping first makes fn run once only, even if fn starts a nested event loop. Deletion
        // is deferred because this lambda is still running inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        fn();
    });
    timer->start(0);
}

// One run of the program, driven from its start-up hooks.
struct Run
{
    // Exists only between beforeShow and afterLoop; after exec() read seen and pending instead.
    std::unique_ptr<ModalWatcher> watcher;
    QList<ModalWatcher::Seen> seen;
    // Still -1 after exec() if afterLoop never ran, so a comparison with 0 fails then too.
    int pending = -1;
    // Must be set before exec(), since calling an empty std::function throws. It runs before the
    // main window is shown, so work on the visible form has to go through whenShown().
    std::function<void(TMainForm&, ModalWatcher&)> script;

    int exec()
    {
        static char name[] = "tarvela";
        char* argv[] = {name, nullptr};
        StartOptions options;
        options.beforeShow = [this](TMainForm& form) {
            watcher = std::make_unique<ModalWatcher>();
            // A program that does not end when it should fails the test instead of hanging it.
            QTimer::singleShot(60000, &form, [] { QCoreApplication::exit(hungExitCode); });
            script(form, *watcher);
        };
        options.afterLoop = [this](TMainForm&) {
            seen = watcher->seen();
            pending = watcher->pending();
            watcher.reset();
        };
        return runTarvela(1, argv, options);
    }

    QStringList classNames() const
    {
        QStringList names;
        for (const ModalWatcher::Seen& s : seen)
            names.append(s.className);
        return names;
    }
};

// Throws from its event handler.
class Thrower : public QObject
{
public:
    enum Kind
    {
        TarvelaError,
        StdError,
        Other
    };
    explicit Thrower(Kind kind) : m_kind(kind) {}
    // Counts the throwing delivery as well, because the increment comes before the throw.
    int delivered = 0;

    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++delivered;
        // Only the first event throws. A count of 2 therefore proves that the loop survived the
        // exception and delivered the next event.
        if (delivered == 1) {
            if (m_kind == TarvelaError)
                throw Error(u"Сбой в обработчике"_s);
            if (m_kind == StdError)
                throw std::runtime_error("bad thing");
            throw 42;
        }
        return true;
    }

private:
    Kind m_kind;
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void endsWhenCloseIsConfirmed();
    void goesOnWhenCloseIsRefused();
    void tipDialogBeforeMainWindow();
    void notifyShowsEscapedErrors_data();
    void notifyShowsEscapedErrors();
    void missingClientLibraryEndsWithCode1();
};

void TestStartup::init()
{
    QFile::remove(u"config.ini"_s);
}

void TestStartup::cleanup()
{
    QFile::remove(u"config.ini"_s);
}

void TestStartup::endsWhenCloseIsConfirmed()
{
    Run run;
    QString applicationName;
    bool visibleWhenClosed = false;
    QString status;
    run.script = [&](TMainForm& form, ModalWatcher& watcher) {
        applicationName = QCoreApplication::applicationName();
        // The answer has to be queued before form.close(), which opens the question box.
        watcher.then(ModalWatcher::press(QMessageBox::Yes));
        whenShown(form, [&] {
            visibleWhenClosed = form.isVisible();
            status = form.statusText();
            form.close();
        });
    };
    QCOMPARE(run.exec(), 0);
    QCOMPARE(applicationName, applicationTitle());
    QVERIFY(visibleWhenClosed);
    QCOMPARE(status, u"Ожидание входа в систему..."_s);
    QCOMPARE(run.classNames(), QStringList{u"QMessageBox"_s});
    QCOMPARE(run.seen.front().text, u"Вы действительно хотите завершить работу?"_s);
    QCOMPARE(run.pending, 0);
}

void TestStartup::goesOnWhenCloseIsRefused()
{
    Run run;
    bool visibleAfterNo = false;
    run.script = [&](TMainForm& form, ModalWatcher& watcher) {
        // Answers are used in order: the first close() gets No, the second gets Yes.
        watcher.then(ModalWatcher::press(QMessageBox::No)).then(ModalWatcher::press(QMessageBox::Yes));
        whenShown(form, [&] {
            form.close();
            // the loop is still running after No: this runs later in it
            whenShown(form, [&] {
                visibleAfterNo = form.isVisible();
                form.close();
            });
        });
    };
    QCOMPARE(run.exec(), 0);
    QVERIFY(visibleAfterNo);
    QCOMPARE(run.classNames(), (QStringList{u"QMessageBox"_s, u"QMessageBox"_s}));
    QCOMPARE(run.pending, 0);
}

void TestStartup::tipDialogBeforeMainWindow()
{
    writeConfig("[Tips]\r\nIsAutoShow=1\r\nNumber=1\r\n[Tip01]\r\nText=Нажмите F1\r\n");
    Run run;
    // Starts as true so that the test also fails if the tip dialog never appears and the handler
    // below never runs.
    bool mainVisibleWithTip = true;
    bool visibleAfterTip = false;
    run.script = [&](TMainForm& form, ModalWatcher& watcher) {
        watcher
            .then([&](QWidget* w) {
                mainVisibleWithTip = form.isVisible();
                QTest::keyClick(w, Qt::Key_Escape);
            })
            .then(ModalWatcher::press(QMessageBox::Yes));
        whenShown(form, [&] {
            visibleAfterTip = form.isVisible();
            form.close();
        });
    };
    QCOMPARE(run.exec(), 0);
    QVERIFY(!mainVisibleWithTip);
    // closing the tip dialog while the main window was still hidden did not end the program
    QVERIFY(visibleAfterTip);
    QCOMPARE(run.classNames(), (QStringList{u"tarvela::TTipForm"_s, u"QMessageBox"_s}));
}

void TestStartup::notifyShowsEscapedErrors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // The expected texts end in a full stop that the thrown texts lack: "bad thing" is shown as
    // "bad thing."
    QTest::newRow("tarvela::Error") << int(Thrower::TarvelaError) << u"Сбой в обработчике."_s;
    QTest::newRow("std::exception") << int(Thrower::StdError) << u"bad thing."_s;
    QTest::newRow("anything else") << int(Thrower::Other) << u"Неизвестная ошибка."_s;
}

void TestStartup::notifyShowsEscapedErrors()
{
    QFETCH(int, kind);
    QFETCH(QString, message);

    static char name[] = "tarvela";
    char* argv[] = {name, nullptr};
    int argc = 1;
    TApplication app(argc, argv);
    ModalWatcher watcher;
    watcher.then(ModalWatcher::press(QMessageBox::Ok));
    Thrower thrower{Thrower::Kind(kind)};
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // the first event fails, the loop goes on and delivers the second
    QTRY_COMPARE(thrower.delivered, 2);
    // A single box for two events: the second delivery raised no error.
    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().front().title, applicationTitle());
    QCOMPARE(watcher.seen().front().icon, QMessageBox::Critical);
    QCOMPARE(watcher.seen().front().text, message);
}

void TestStartup::missingClientLibraryEndsWithCode1()
{
    static char name[] = "tarvela";
    char* argv[] = {name, nullptr};
    std::unique_ptr<ModalWatcher> watcher;
    QList<ModalWatcher::Seen> seen;
    bool mainWindowShown = false;
    StartOptions options;
    options.clientLibrary = u"libfbclient-missing.so.9"_s;
    // The watcher is set up here and not in beforeShow, because this run must end without reaching
    // beforeShow.
    options.started = [&] {
        watcher = std::make_unique<ModalWatcher>();
        watcher->then([&](QWidget* box) {
            for (QWidget* w : QApplication::topLevelWidgets())
                mainWindowShown = mainWindowShown || (qobject_cast<TMainForm*>(w) && w->isVisible());
            // Copied while the box is still open, so the record must already contain the box being
            // answered.
            seen = watcher->seen();
            static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
    };
    // Merely reaching this hook counts as a failure, whether or not the window becomes visible
    // afterwards.
    options.beforeShow = [&](TMainForm&) { mainWindowShown = true; };
    QCOMPARE(runTarvela(1, argv, options), 1);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.at(0).title, u"Application Error"_s);
    QCOMPARE(seen.at(0).text, u"InterBase library libfbclient-missing.so.9 not found in the path. "
                              "Please install InterBase to use this functionality"_s);
    QVERIFY(!mainWindowShown);
    watcher.reset();
}

QTEST_APPLESS_MAIN(TestStartup)
#include "test_startup.moc"
