#pragma once

#include <QObject>

class QSocketNotifier;

namespace tarvela {

// Ends the program cleanly when the system asks it to: SIGTERM, SIGINT and
// SIGHUP (a logout or shutdown, Ctrl+C, a closed terminal) and the session
// manager's request to save. The signal handler only writes the signal's
// number into a socket pair; the event loop reads it there and leaves every
// event loop, open dialogs included, without a question. Start-up then commits
// what was posted and the engine is shut down.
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

    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
};

} // namespace tarvela
