// The program's own start-up as a user has it, ended as soon as the first of
// its windows has painted itself once (with the shipped settings, the tip of
// the day over the main window): start-up time measured from outside as a
// whole process. The end goes the way of SIGTERM, the program's own clean end
// from any dialog. Run in a folder laid out with the shipped settings.
#include "app/Application.h"
#include "app/MainUnit.h"
#include "data/FbClient.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <csignal>

namespace {

// The first paint of any window of the program ends it.
class QuitAfterFirstWindow : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [] { std::raise(SIGTERM); });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QuitAfterFirstWindow quitter;
    tarvela::StartOptions options;
    options.started = [&] {
        qApp->installEventFilter(&quitter);
        // A window that never paints must not hang the benchmark.
        QTimer::singleShot(10000, qApp, [] { std::_Exit(3); });
    };
    const int exitCode = tarvela::runTarvela(argc, argv, options);
    tarvela::FbClient::shutdownIfLoaded();
    return exitCode;
}
