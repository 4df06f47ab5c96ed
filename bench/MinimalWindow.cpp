// The baseline of the start-up figure: the least a Qt Widgets program does to
// show one window, ended the same way as the start-up probe, after its first paint.
#include "QuitAfterPaint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(648, 386);
    QuitAfterPaint quitter;
    window.installEventFilter(&quitter);
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });
    window.show();
    return app.exec();
}
