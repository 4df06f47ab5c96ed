#include "core/ErrorDisplay.h"

#include "core/Error.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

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

namespace {

ErrorOffer g_offer;

// The box; true when it was closed with the offer's button.
bool showBox(const QString& message, const QString& details, const ErrorOffer* offer)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), errorDisplayText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    if (!details.isEmpty())
        box.setDetailedText(details);
    QPushButton* offered = offer ? box.addButton(offer->button, QMessageBox::AcceptRole) : nullptr;
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return offered && box.clickedButton() == offered;
}

} // namespace

void showError(const QString& message, const QString& details)
{
    showBox(message, details, nullptr);
}

void setErrorOffer(ErrorOffer offer)
{
    g_offer = std::move(offer);
}

std::pair<QString, QString> displayedError(const Error& error)
{
    if (error.details().isEmpty())
        if (const std::optional<CatalogueException> own = catalogueException(error.message()))
            return {own->text, error.message()};
    return {error.message(), error.details()};
}

namespace {

// Commands now running inside runGuarded, nested.
thread_local int running = 0;
// Set by invoke() while it triggers its item: the nesting and event loop
// levels of the handlers whose error goes to invoke()'s caller rather than to
// the display. The level alone says which handlers those are: whatever else
// runs under trigger() first (the events of a check item's change) does not
// use them up, and a command of a window opened by the handler shows its own.
thread_local int carryLevel = 0;
thread_local int carryLoop = 0;
// The first such error. It is carried past Qt's own frames rather than
// thrown through them: Qt Gui and Widgets are built without exceptions, so an
// exception unwinding through QAction::trigger() would skip their clean-up.
thread_local std::exception_ptr carried;

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

void reportError(std::exception_ptr error)
{
    if (running > 0 && running == carryLevel && loopLevel() == carryLoop) {
        if (!carried)
            carried = error;
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        const auto [message, details] = displayedError(e);
        const ErrorOffer* offer = g_offer.applies && g_offer.applies(e) ? &g_offer : nullptr;
        if (showBox(message, details, offer))
            QTimer::singleShot(0, qApp, [command = offer->command] { runGuarded(command); });
    } catch (const std::exception& e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("Неизвестная ошибка"));
    }
}

void runGuarded(const std::function<void()>& command)
{
    ++running;
    const auto leave = qScopeGuard([] { --running; });
    try {
        command();
    } catch (...) {
        reportError(std::current_exception());
    }
}

void invoke(QAction* item)
{
    const int outerLevel = std::exchange(carryLevel, running + 1);
    const int outerLoop = std::exchange(carryLoop, loopLevel());
    std::exception_ptr outerCarried = std::exchange(carried, nullptr);
    std::exception_ptr error;
    {
        const auto restore = qScopeGuard([&] {
            error = std::exchange(carried, std::move(outerCarried));
            carryLevel = outerLevel;
            carryLoop = outerLoop;
        });
        item->trigger();
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace tarvela
