#pragma once

#include <QObject>

#include <thread>

class QSocketNotifier;

namespace tarvela {

// Ends the program cleanly when the system asks it to: SIGTERM, SIGINT and
// SIGHUP (a logout or shutdown, Ctrl+C, a closed terminal) and the session
// manager's request to save. The signal handler only writes the signal's
// number into a socket pair; the event loop reads it there and leaves every
// event loop, open dialogs included, without a question. Start-up then commits
// what was posted and the engine is shut down.
//
// A signal that comes while the program waits for the database (a connect or
// a statement on a server that does not answer, an engine that waits for its
// locks) does not wait for the event loop: a thread of its own cuts the
// connections to servers after a fifth of a second, so that the waiting
// call returns and the end goes on, and ends the process with exit code 0
// should the program still wait for the database 0.7 s after the signal.
// Nothing posted is lost by that: every change is committed when it is made.
//
// One at a time. The client library sets signal handlers of its own when it
// attaches the first database (they would shut the engine down under the
// program's feet), so the handlers are set again after every attachment.
class CleanEnd : public QObject
{
    Q_OBJECT

public:
    explicit CleanEnd(QObject* parent = nullptr);
    // Gives the three signals back their default action.
    ~CleanEnd() override;
    CleanEnd(const CleanEnd&) = delete;
    CleanEnd& operator=(const CleanEnd&) = delete;

    // Whether an end was asked for; the event loops have been told to leave.
    bool requested() const { return m_requested; }
    // What a signal and the session manager do.
    void request();

    static void installHandlers();

private:
    void readSignals();
    void unblockAfterSignals();

    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
    std::thread m_unblocker;
};

} // namespace tarvela
