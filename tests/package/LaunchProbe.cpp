// Watches an installed program from inside, as its user would see it: loaded
// with LD_PRELOAD, it starts with the application object. A modal window that
// opens before the main window is noted and closed; once the main window is on
// screen, its title is noted, a picture of it saved, and it is closed, and the
// question that closing may ask is answered Yes, so that the program ends the
// way it does when its user closes it. The notes go to report.txt in the
// folder that TARVELA_PROBE_DIR names, one line a window: "modal CLASS TITLE"
// (a message box: "modal QMessageBox TEXT") or "main TITLE".
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

void note(const QString& folder, const QString& line)
{
    QFile report(folder + u"/report.txt"_s);
    if (report.open(QIODevice::WriteOnly | QIODevice::Append))
        report.write(line.toUtf8() + '\n');
}

QWidget* shownMainWindow()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible() && window->metaObject()->className() == "tarvela::TMainForm"_ba)
            return window;
    return nullptr;
}

void watch()
{
    // The launcher's other commands get the probe too; only the program has windows.
    const QString folder = qEnvironmentVariable("TARVELA_PROBE_DIR");
    if (folder.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    auto closing = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [folder, closing] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            note(folder, u"modal "_s + QString::fromLatin1(modal->metaObject()->className()) + u' ' +
                             (box ? box->text() : modal->windowTitle()));
            if (QAbstractButton* yes = box && *closing ? box->button(QMessageBox::Yes) : nullptr)
                yes->click();
            else
                modal->close();
            return;
        }
        if (*closing)
            return;
        if (QWidget* window = shownMainWindow()) {
            *closing = true;
            note(folder, u"main "_s + window->windowTitle());
            window->grab().save(folder + u"/main-window.png"_s);
            // Closing asks its question in a modal loop of its own: run it
            // outside this timer, which does not fire again while it runs.
            QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        }
    });
    timer->start(200);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watch)
