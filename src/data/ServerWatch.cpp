/*
 * Finds out whether a server still answers while a database call waits, and aborts the connections
 * to one that does not. The calling thread marks its calls in two atomics, and a background thread
 * polls them, probes the watched databases with fresh attachments and cuts the lost ones. That
 * thread starts with the first watched attachment and ends when the last is forgotten. The mutex
 * guards the list and the stop flag but is released while probing, which may take seconds. An
 * attachment must be forgotten before it is released, because cutting uses the listed pointer.
 */
#include "data/ServerWatch.h"

#include "data/FbClient.h"

#include <iberror.h>

#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace tarvela {

namespace {

using Clock = std::chrono::steady_clock;

// The call now waiting: when it began (0: none) and which one it is. The
// program talks to its database from one thread, whose calls these are.
thread_local int callDepth = 0;
// Written by the calling thread and read by the watch thread without the mutex, hence atomic. The
// number tells a new call from one already asked about.
std::atomic<Clock::rep> callStart{0};
std::atomic<quint64> callNumber{0};

constexpr auto pollInterval = std::chrono::milliseconds(250);

// Failures of the network rather than answers of a server.
bool isNetworkFailure(Firebird::IStatus* status)
{
    static constexpr qint64 network[] = {
        isc_connect_reject, isc_network_error, isc_net_connect_err, isc_net_connect_listen_err,
        isc_net_read_err,   isc_net_write_err, isc_conn_lost,       isc_lost_db_connection};
    // One of these codes anywhere in the status is enough, whatever else stands beside it.
    const QList<qint64> codes = errorCodes(status);
    return std::any_of(std::begin(network), std::end(network),
                       [&codes](qint64 code) { return codes.contains(code); });
}

} // namespace

ServerWatch::Call::Call()
{
    // Only the outermost mark sets the time; nested ones leave it, so the wait is measured from
    // the outermost.
    if (callDepth++ == 0) {
        // The number goes up before the time is set, so run(), which reads them in the opposite
        // order, cannot pair a new start with the previous number.
        callNumber.fetch_add(1);
        // At least 1, because 0 means that no call is waiting.
        callStart.store(std::max<Clock::rep>(1, Clock::now().time_since_epoch().count()));
    }
}

ServerWatch::Call::~Call()
{
    if (--callDepth == 0)
        callStart.store(0);
}

bool ServerWatch::callWaiting()
{
    return callStart.load() != 0;
}

void ServerWatch::cutAll()
{
    std::unique_lock lock(m_mutex);
    // cut() handles all attachments of a name, so each name is passed once. The lock is held to
    // the end, which keeps forget() from returning while an attachment is still being cancelled.
    QSet<QByteArray> databases;
    for (const Watched& w : std::as_const(m_watched))
        databases.insert(w.databaseName);
    for (const QByteArray& databaseName : std::as_const(databases))
        cut(databaseName);
}

ServerWatch& ServerWatch::instance()
{
    static ServerWatch watch;
    return watch;
}

ServerWatch::~ServerWatch()
{
    std::unique_lock lock(m_mutex);
    m_watched.clear();
    m_stop = true;
    // run() needs the mutex to see m_stop, so joining with the lock held would never finish.
    lock.unlock();
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ServerWatch::watch(Firebird::IAttachment* attachment, const QByteArray& databaseName,
                        const QByteArray& userName, const QByteArray& password, int timeoutSeconds)
{
    std::unique_lock lock(m_mutex);
    m_watched.append({attachment, databaseName, userName, password, std::max(1, timeoutSeconds)});
    // m_thread is joinable only while a watch thread belongs to it; forget() moves it out.
    if (!m_thread.joinable()) {
        m_stop = false;
        m_thread = std::thread([this] { run(); });
    }
}

void ServerWatch::forget(Firebird::IAttachment* attachment)
{
    std::unique_lock lock(m_mutex);
    m_watched.removeIf([attachment](const Watched& w) { return w.attachment == attachment; });
    if (!m_watched.isEmpty() || !m_thread.joinable())
        return;
    // Nothing left to watch: the thread ends (after the question it may be asking).
    m_stop = true;
    // Moved out under the lock and joined without it, since run() must take the mutex again to
    // end. The join can last as long as a probe.
    std::thread thread = std::move(m_thread);
    lock.unlock();
    m_wake.notify_all();
    thread.join();
}

void ServerWatch::run()
{
    quint64 askedCall = 0;
    Clock::time_point askAgain;
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // The mutex is free during the wait. The wait can also end early, so all conditions are
        // read anew below.
        m_wake.wait_for(lock, pollInterval);
        const Clock::rep started = callStart.load();
        if (m_stop || m_watched.isEmpty() || started == 0)
            continue;
        const quint64 call = callNumber.load();
        // The mark does not tell which attachment the call uses, so the shortest timeout counts
        // for all.
        int timeout = m_watched.first().timeoutSeconds;
        for (const Watched& w : std::as_const(m_watched))
            timeout = std::min(timeout, w.timeoutSeconds);
        // With a timeout of 30 seconds the first question comes after 10 and may take 20 to
        // connect. With 1 second, the whole-number division gives 0 and the question comes at the
        // next poll.
        const auto firstQuestion =
            Clock::time_point(Clock::duration(started)) + std::chrono::seconds(timeout) / 3;
        const Clock::time_point now = Clock::now();
        if (now < firstQuestion || (call == askedCall && now < askAgain))
            continue;
        askedCall = call;
        askAgain = now + std::chrono::seconds(timeout);

        // The copy serves only for names and logins; its attachment pointers may be out of date
        // once the lock is released.
        const QList<Watched> watched = m_watched;
        lock.unlock();
        const int connectTimeout = std::max(1, timeout - timeout / 3);
        QSet<QByteArray> asked;
        QList<QByteArray> lost;
        for (const Watched& w : watched) {
            if (asked.contains(w.databaseName))
                continue;
            asked.insert(w.databaseName);
            if (!answers(w, connectTimeout))
                lost.append(w.databaseName);
        }
        // cut() walks the current list under the lock, so attachments forgotten during the probing
        // are not touched.
        lock.lock();
        for (const QByteArray& databaseName : std::as_const(lost))
            cut(databaseName);
    }
}

bool ServerWatch::answers(const Watched& server, int connectTimeout) const
{
    // A status of its own: the calls of this thread are not watched.
    FbClient& client = FbClient::get();
    Firebird::ThrowStatusWrapper status(client.master()->getStatus());
    bool answered = true;
    try {
        const FbOwned<Firebird::IXpbBuilder> dpb(
            client.util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0));
        if (!server.userName.isEmpty())
            dpb->insertString(&status, isc_dpb_user_name, server.userName.constData());
        if (!server.password.isEmpty())
            dpb->insertString(&status, isc_dpb_password, server.password.constData());
        dpb->insertInt(&status, isc_dpb_connect_timeout, connectTimeout);
        FbOwned<Firebird::IAttachment> probe(
            client.provider()->attachDatabase(&status, server.databaseName.constData(),
                                              dpb->getBufferLength(&status), dpb->getBuffer(&status)));
        // The attach has already shown that the server answers; a failing detach is dropped and
        // does not change the result.
        probe.endOrRelease([&](Firebird::IAttachment* a) { a->detach(&status); });
    } catch (const Firebird::FbException& e) {
        // Any answer of the server, a refusal included, shows that it is there.
        answered = !isNetworkFailure(e.getStatus());
    }
    // Unlike FbStatus, this plain wrapper does not dispose of its status when it goes out of
    // scope.
    status.dispose();
    return answered;
}

// The caller holds m_mutex. The entries stay in the list until forget() removes them, and a
// failure on one attachment does not stop the others from being cut.
void ServerWatch::cut(const QByteArray& databaseName)
{
    for (const Watched& w : std::as_const(m_watched)) {
        if (w.databaseName != databaseName)
            continue;
        Firebird::ThrowStatusWrapper status(FbClient::get().master()->getStatus());
        try {
            // Closes the client's end of the connection: the waiting call returns.
            w.attachment->cancelOperation(&status, fb_cancel_abort);
        } catch (const Firebird::FbException&) {
            // Already closed.
        }
        status.dispose();
    }
}

} // namespace tarvela
