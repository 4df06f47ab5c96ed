#include "app/CleanEnd.h"

#include "data/FbClient.h"
#include "data/ServerWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvela {

namespace {

// [0] read by the event loop, [1] written by the handler.
int g_pipe[2] = {-1, -1};
// The same for the thread that ends a wait for the database; a byte of 0
// tells that thread to end.
int g_unblockPipe[2] = {-1, -1};
constexpr int endSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onEndSignal(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    // Non-blocking: with the pipe full, the end is on its way anyway.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    if (g_unblockPipe[1] >= 0) [[maybe_unused]]
        const ssize_t m = ::write(g_unblockPipe[1], &byte, 1);
    errno = saved;
}

void setAction(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : endSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

CleanEnd::CleanEnd(QObject* parent) : QObject(parent)
{
    Q_ASSERT(g_pipe[0] < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        qWarning("no socket pair for the end signals: %s", strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CleanEnd::readSignals);
    if (::pipe2(g_unblockPipe, O_CLOEXEC) == 0) {
        ::fcntl(g_unblockPipe[1], F_SETFL, O_NONBLOCK);
        m_unblocker = std::thread([this] { unblockAfterSignals(); });
    } else {
        g_unblockPipe[0] = g_unblockPipe[1] = -1;
    }
    installHandlers();
    FbClient::setAttachedHook(&CleanEnd::installHandlers);
}

CleanEnd::~CleanEnd()
{
    if (g_pipe[0] < 0)
        return;
    FbClient::setAttachedHook({});
    setAction(SIG_DFL);
    if (m_unblocker.joinable()) {
        const char stop = 0;
        [[maybe_unused]] const ssize_t n = ::write(g_unblockPipe[1], &stop, 1);
        m_unblocker.join();
        ::close(g_unblockPipe[0]);
        ::close(g_unblockPipe[1]);
        g_unblockPipe[0] = g_unblockPipe[1] = -1;
    }
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void CleanEnd::installHandlers()
{
    if (g_pipe[1] >= 0)
        setAction(&onEndSignal);
}

void CleanEnd::unblockAfterSignals()
{
    using namespace std::chrono_literals;
    // Waits while the program waits for the database, at most until the deadline.
    const auto waitsUntil = [](std::chrono::steady_clock::time_point deadline) {
        while (ServerWatch::callWaiting() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return ServerWatch::callWaiting();
    };
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(g_unblockPipe[0], &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || byte == 0)
            return;
        const auto signalled = std::chrono::steady_clock::now();
        if (!waitsUntil(signalled + 200ms))
            continue;
        ServerWatch::instance().cutAll();
        if (waitsUntil(signalled + 700ms))
            ::_exit(0);
    }
}

void CleanEnd::readSignals()
{
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    request();
}

void CleanEnd::request()
{
    m_requested = true;
    // Leaves the nested loops of open dialogs too; one that opens meanwhile
    // returns at once.
    QCoreApplication::exit(0);
}

} // namespace tarvela
