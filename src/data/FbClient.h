#pragma once

#include "core/Error.h"
#include "data/FbOwned.h"
#include "data/ServerWatch.h"

#include <firebird/Interface.h>

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

namespace tarvela {

// The Firebird client library, loaded at run time once per process and used
// through its C++ interface. Nothing links against it: a missing library is an
// error at the moment the data module is created, not at program load.
class FbClient
{
public:
    // The library name looked for on this system.
    static QString defaultLibraryName();
    // The message shown when the library cannot be loaded.
    static QString missingLibraryMessage(const QString& libraryName);

    // Loads the library (once; later calls return the loaded one). Throws Error
    // with missingLibraryMessage() when it cannot be loaded.
    static FbClient& load(const QString& libraryName = defaultLibraryName());
    static bool isLoaded();
    // The loaded client; only valid after load().
    static FbClient& get();

    Firebird::IMaster* master() const { return m_master; }
    Firebird::IUtil* util() const { return m_util; }
    Firebird::IProvider* provider() const { return m_provider; }

    // The status as the client library renders it: one line per entry, later
    // lines starting with "-", joined by line breaks, a final full stop removed.
    QString formatStatus(Firebird::IStatus* status) const;

    // Stops the engine threads; call once at process end after every attachment is closed.
    // Nothing is stopped once an opening was given up (see giveUpOpening).
    void shutdown();
    // An embedded opening given up still waits in the engine, which then
    // cannot be shut down: the process must end without it (_exit).
    void giveUpOpening() { m_openingGivenUp = true; }
    bool openingGivenUp() const { return m_openingGivenUp; }
    // The same for a process that may not have loaded the library.
    static void shutdownIfLoaded();
    // The end of main: the engine shut down, and the exit code returned; when
    // an opening was given up, the process ends here at once with it instead,
    // since the engine would wait for that opening at the process's exit.
    static int finishProcess(int exitCode);
    // Called when a database is attached or created: the engine then needs its shutdown.
    void markUsed() { m_used = true; }
    // Runs after every database attached or created. The client library sets
    // signal handlers of its own at the first attachment; whoever handles the
    // process's signals sets theirs again here.
    static void setAttachedHook(std::function<void()> hook);
    void attached();

private:
    FbClient() = default;
    QString m_libraryName;
    Firebird::IMaster* m_master = nullptr;
    Firebird::IUtil* m_util = nullptr;
    Firebird::IProvider* m_provider = nullptr;
    bool m_used = false;
    std::atomic<bool> m_openingGivenUp = false;
};

// A status object for one series of calls; calls through it throw
// Firebird::FbException, which fbCall() turns into DatabaseError. The calls
// may wait for a server: the server watch keeps an eye on them.
class FbStatus : public Firebird::ThrowStatusWrapper
{
public:
    FbStatus() : Firebird::ThrowStatusWrapper(FbClient::get().master()->getStatus()) {}
    ~FbStatus() { dispose(); }
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;
    Firebird::ThrowStatusWrapper* get() { return this; }

private:
    ServerWatch::Call m_call;
};

// The error codes of a status (its isc_arg_gds entries), in order.
QList<qint64> errorCodes(Firebird::IStatus* status);
// The status as DatabaseError: the client library's text and the codes. A
// connection that its server has lost is said in the program's own words,
// the client's text as the details.
DatabaseError databaseError(const Firebird::FbException& e);
// Whether an error says that the connection to a server is lost (cut by the
// server watch, or the server gone), so that only a new connection goes on.
bool isConnectionLost(const Error& error);
// What the user reads for such an error, before what to do about it.
QString connectionLostText();
// A connect that tried to get a lost connection back and did not reach the
// server (refused, unanswered, cut again): said in the program's own words,
// that the server cannot be reached and to try again later, the client's
// text as the details; it counts as a lost connection (isConnectionLost).
// Nothing for any other fault of the connect.
std::optional<DatabaseError> serverUnreachableError(const DatabaseError& connectError);
QString serverUnreachableText();
// A refusal of a change (Dataset::changeRefusal) as the error to throw or
// show: the one of a connection that could not be made again counts as lost.
DatabaseError changeRefusedError(const QString& refusal);
[[noreturn]] void throwDatabaseError(const Firebird::FbException& e);

// Runs f; a Firebird error becomes DatabaseError with the rendered status.
template <class F> decltype(auto) fbCall(F&& f)
{
    try {
        return std::forward<F>(f)();
    } catch (const Firebird::FbException& e) {
        throwDatabaseError(e);
    }
}

} // namespace tarvela
