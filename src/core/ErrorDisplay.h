#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QAction;

namespace tarvela {

class Error;

// Title of the task bar button and of every message box of the program.
QString applicationTitle();

// The message as the default error display shows it: a full stop is appended
// when the code of the last character is greater than that of the full stop.
QString errorDisplayText(const QString& message);

// The default error display: a modal box with the application title, an error
// icon, one OK button and the message; details, when given, in the part of
// the box that its "Подробности" button opens.
void showError(const QString& message, const QString& details = {});

// An offer of the error display for the errors it applies to: one more
// button, which closes the box and then runs its command (from the event
// loop, once the command that failed has ended), for an error that one
// command of the program remedies. One offer at a time; an empty applies
// withdraws it.
struct ErrorOffer
{
    std::function<bool(const Error&)> applies;
    QString button;
    std::function<void()> command;
};
void setErrorOffer(ErrorOffer offer);

// What the error display shows of an error: an exception of the catalogue in
// its own words, the server's lines (where it was raised) as details.
std::pair<QString, QString> displayedError(const Error& error);

// Runs a command; an error escaping it goes to the default error display and
// the caller (an event handler) simply returns, so the event loop goes on.
// When the command is the handler of an item that invoke() triggers, its
// error goes to invoke() instead.
void runGuarded(const std::function<void()>& command);

// Sends an error where an error of the command now running goes: to the
// command that invoked it (see invoke), or to the default error display.
// The application object's last safety net uses it too.
void reportError(std::exception_ptr error);

// Invokes a menu item from code exactly as choosing it does (a check item
// flips its mark first, then its handler runs), except that an error of its
// handler propagates to the caller: the invoking command stops there.
void invoke(QAction* item);

// Wraps a member handler for connect(): guard(this, &TMainForm::LoginBClick).
template <class Object, class Handler> auto guard(Object* object, Handler handler)
{
    return [object, handler]() { runGuarded([&] { (object->*handler)(); }); };
}

} // namespace tarvela
