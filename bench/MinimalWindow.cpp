// The baseline of the start-up figure: the least a Qt Widgets program does to
// show one window, ended the same way as the start-up probe, after its first paint.
// With --text the window shows one line of text: what the first text of any
// program costs (the system's font configuration read, the fonts listed, a
// font opened and shaped), for the figure's reading, not as its baseline.
#include "QuitAfterPaint.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(648, 386);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QLabel(QStringLiteral("Ожидание входа в систему..."), &window))->move(4, 368);
    QuitAfterPaint quitter;
    window.installEventFilter(&quitter);
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });
    window.show();
    return app.exec();
}
