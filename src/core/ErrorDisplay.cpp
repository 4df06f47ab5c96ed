#include "core/ErrorDisplay.h"

#include "core/Error.h"

#include <QApplication>
#include <QAction>
#include <QMessageBox>

#include <utility>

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

namespace {

// Set by invoke() for the one handler it runs.
thread_local bool propagateNext = false;

} // namespace

void runGuarded(const std::function<void()>& command)
{
    const bool propagate = std::exchange(propagateNext, false);
    try {
        command();
    } catch (const Error& e) {
        if (propagate)
            throw;
        showError(e.message());
    } catch (const std::exception& e) {
        if (propagate)
            throw;
        showError(QString::fromLocal8Bit(e.what()));
    }
}

void invoke(QAction* item)
{
    propagateNext = true;
    struct Reset
    {
        ~Reset() { propagateNext = false; }
    } reset;
    item->trigger();
}

} // namespace tarvela
