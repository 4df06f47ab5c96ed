#include "core/ErrorDisplay.h"

#include "core/Error.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <vector>

namespace tarvela {

QString applicationTitle()
{
    return QStringLiteral("Zorv - \"Tarvela\"");
}

QString errorDisplayText(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void showError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorDisplayText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void runGuarded(const std::function<void()>& command)
{
    // A command that another command invokes directly (a menu item invoked from
    // code, a list that invokes a menu item) is guarded too, but its error must
    // stop the outer command: only the outermost guard of an event loop level
    // shows it. A modal window's event loop starts a level of its own.
    static thread_local std::vector<int> active;
    const int level = QThread::currentThread()->loopLevel();
    const bool nested = !active.empty() && active.back() == level;
    active.push_back(level);
    struct Pop
    {
        ~Pop() { active.pop_back(); }
    } pop;
    try {
        command();
    } catch (const Error& e) {
        if (nested)
            throw;
        showError(e.message());
    } catch (const std::exception& e) {
        if (nested)
            throw;
        showError(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace tarvela
