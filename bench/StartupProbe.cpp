// The program's own start-up, ended as soon as the main window has painted
// itself once: start-up time measured from outside as a whole process. Run in
// a folder with the program's config.ini (without tips at start).
#include "QuitAfterPaint.h"
#include "app/Application.h"
#include "app/MainUnit.h"
#include "data/FbClient.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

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
