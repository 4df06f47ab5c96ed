#include "core/ErrorDisplay.h"

#include "core/Error.h"

#include <QApplication>
#include <QAction>
#include <QMessageBox>

#include <exception>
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
// The error of that handler. It is carried past Qt's own frames rather than
// thrown through them: Qt Gui and Widgets are built without exceptions, so an
// exception unwinding through QAction::trigger() would skip their clean-up.
thread_local std::exception_ptr carried;

} // namespace

void runGuarded(const std::function<void()>& command)
{
    const bool propagate = std::exchange(propagateNext, false);
    try {
        command();
    } catch (const Error& e) {
        if (propagate) {
            carried = std::current_exception();
            return;
        }
        showError(e.message());
    } catch (const std::exception& e) {
        if (propagate) {
            carried = std::current_exception();
            return;
        }
        showError(QString::fromLocal8Bit(e.what()));
    }
}

void invoke(QAction* item)
{
    propagateNext = true;
    carried = nullptr;
    struct Reset
    {
        ~Reset() { propagateNext = false; }
    } reset;
    item->trigger();
    if (std::exception_ptr error = std::exchange(carried, nullptr))
        std::rethrow_exception(error);
}

} // namespace tarvela
