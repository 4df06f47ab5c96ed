// The program's own start-up, ended as soon as the main window has painted
// itself once: start-up time measured from outside as a whole process. Run in
// a folder with the program's config.ini (without tips at start).
#include "app/Application.h"
#include "app/MainUnit.h"
#include "data/FbClient.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Quits the event loop after the first paint of the watched window.
class QuitAfterPaint : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // exit(), not quit(): quit() closes the windows, and the main
            // window asks before it closes.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    QuitAfterPaint* quitter = nullptr;
    tarvela::StartOptions options;
    options.beforeShow = [&](tarvela::TMainForm& form) {
        quitter = new QuitAfterPaint;
        form.installEventFilter(quitter);
        // A window that never paints must not hang the benchmark.
        QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(3); });
    };
    const int exitCode = tarvela::runTarvela(argc, argv, options);
    delete quitter;
    tarvela::FbClient::shutdownIfLoaded();
    return exitCode;
}
