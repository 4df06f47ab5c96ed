// The baseline of the start-up figure: the least a Qt Widgets program does to
// show one window, ended the same way as the start-up probe, after its first paint.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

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
    QApplication app(argc, argv);
    QWidget window;
    window.resize(648, 386);
    QuitAfterPaint quitter;
    window.installEventFilter(&quitter);
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });
    window.show();
    return app.exec();
}
