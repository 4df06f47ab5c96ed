#pragma once

#include <firebird/Interface.h>

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarvela {

// Keeps a call to a database server from waiting for ever on a server that
// has stopped answering. A server sends nothing while it works on a
// statement, so silence alone cannot tell a lost server from a busy one; the
// watch asks the server instead. Once a call has waited a third of its
// connection's timeout, the watch attaches to the same database anew, with
// the rest of the timeout as the connect timeout. A server that answers is
// busy: the call waits on, and is asked about again a timeout later. A server
// that does not answer is lost: every connection to it is cut, so that the
// waiting call fails at once with the client library's message, and every
// later call too, instead of freezing the program.
class ServerWatch
{
public:
    static ServerWatch& instance();

    // Watches an attachment to a server (not one of the embedded engine),
    // with what it takes to attach to its database again.
    void watch(Firebird::IAttachment* attachment, const QByteArray& databaseName, const QByteArray& userName,
               const QByteArray& password, int timeoutSeconds);
    // Before the attachment is detached or released.
    void forget(Firebird::IAttachment* attachment);

    // Whether a call marked below is waiting for the database now (a server
    // or the embedded engine); for any thread to ask.
    static bool callWaiting();
    // Cuts every watched connection at once: a call waiting on one returns
    // with an error, and every later call on it fails.
    void cutAll();

    // Marks the calls of the current thread that may wait for a server; nests.
    class Call
    {
    public:
        Call();
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
    };

private:
    ServerWatch() = default;
    ~ServerWatch();

    struct Watched
    {
        Firebird::IAttachment* attachment;
        QByteArray databaseName;
        QByteArray userName;
        QByteArray password;
        int timeoutSeconds;
    };

    void run();
    bool answers(const Watched& server, int connectTimeout) const;
    void cut(const QByteArray& databaseName);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    QList<Watched> m_watched;
    std::thread m_thread;
    bool m_stop = false;
};

} // namespace tarvela
