#include "app/CleanEnd.h"

#include "data/FbClient.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvela {

namespace {

// [0] read by the event loop, [1] written by the handler.
int g_pipe[2] = {-1, -1};
constexpr int endSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onEndSignal(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    // Non-blocking: with the pipe full, the end is on its way anyway.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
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
    installHandlers();
    FbClient::setAttachedHook(&CleanEnd::installHandlers);
}

CleanEnd::~CleanEnd()
{
    if (g_pipe[0] < 0)
        return;
    FbClient::setAttachedHook({});
    setAction(SIG_DFL);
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
