#include "data/FbClient.h"

#include "core/Codec.h"

#include <QStringDecoder>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tarvela {
namespace {

FbClient* g_client = nullptr;
std::function<void()> g_attachedHook;

using GetMasterFn = Firebird::IMaster* (*)();

// Server texts are ASCII with embedded names and values: file names arrive as
// UTF-8, stored text as the database's Windows-1251 bytes.
QString decodeServerText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return cp1251::decode(bytes);
}

} // namespace

QString FbClient::defaultLibraryName()
{
    return QStringLiteral("libfbclient.so.2");
}

QString FbClient::missingLibraryMessage(const QString& libraryName)
{
    return QStringLiteral("InterBase library %1 not found in the path. "
                          "Please install InterBase to use this functionality")
        .arg(libraryName);
}

FbClient& FbClient::load(const QString& libraryName)
{
    if (g_client && g_client->m_libraryName == libraryName)
        return *g_client;
    void* handle = dlopen(libraryName.toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
    if (g_client) {
        // Another name for a process that has its client already: it must be
        // loadable too, but the client in use stays.
        if (!handle)
            throw Error(missingLibraryMessage(libraryName));
        return *g_client;
    }
    auto getMaster =
        handle ? reinterpret_cast<GetMasterFn>(dlsym(handle, "fb_get_master_interface")) : nullptr;
    if (!getMaster)
        throw Error(missingLibraryMessage(libraryName));
    // The library stays loaded for the life of the process.
    auto* client = new FbClient;
    client->m_libraryName = libraryName;
    client->m_master = getMaster();
    client->m_util = client->m_master->getUtilInterface();
    client->m_provider = client->m_master->getDispatcher();
    g_client = client;
    return *g_client;
}

bool FbClient::isLoaded()
{
    return g_client != nullptr;
}

FbClient& FbClient::get()
{
    Q_ASSERT(g_client);
    return *g_client;
}

QString FbClient::formatStatus(Firebird::IStatus* status) const
{
    char buffer[4096];
    const unsigned n = m_util->formatStatus(buffer, sizeof buffer, status);
    QString text = decodeServerText(QByteArrayView(buffer, qsizetype(qMin<unsigned>(n, sizeof buffer))));
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

void FbClient::shutdown()
{
    // Nothing to stop when no database was ever attached; an opening that
    // still waits in the engine would make the shutdown wait for it.
    if (m_provider && m_used && !m_openingGivenUp) {
        FbStatus status;
        try {
            m_provider->shutdown(status.get(), 0, fb_shutrsn_app_stopped);
        } catch (const Firebird::FbException&) {
            // Nothing to report at process end.
        }
    }
}

void FbClient::shutdownIfLoaded()
{
    if (g_client)
        g_client->shutdown();
}

int FbClient::finishProcess(int exitCode)
{
    if (g_client && g_client->openingGivenUp()) {
        std::fflush(nullptr);
        ::_exit(exitCode);
    }
    shutdownIfLoaded();
    return exitCode;
}

void FbClient::setAttachedHook(std::function<void()> hook)
{
    g_attachedHook = std::move(hook);
}

void FbClient::attached()
{
    if (g_attachedHook)
        g_attachedHook();
}

QList<qint64> errorCodes(Firebird::IStatus* status)
{
    QList<qint64> codes;
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_gds)
            codes.append(qint64(v[1]));
        // A counted string takes a length and a pointer; every other argument one value.
        v += v[0] == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

namespace {

// An attachment that can no longer reach its server; errors of a connect
// that fails (an unknown host, a refused port) are not among them.
bool hasLostCode(const QList<qint64>& codes)
{
    static constexpr qint64 lost[] = {isc_net_read_err, isc_net_write_err, isc_conn_lost,
                                      isc_lost_db_connection, isc_att_shutdown};
    return std::any_of(std::begin(lost), std::end(lost),
                       [&codes](qint64 code) { return codes.contains(code); });
}

} // namespace

QString connectionLostText()
{
    return QStringLiteral("Связь с сервером каталога потеряна. Всё сохранённое уже сохранено на сервере.");
}

QString serverUnreachableText()
{
    return QStringLiteral("Сервер каталога недоступен: подключиться к нему снова не удалось. Всё "
                          "сохранённое уже сохранено на сервере. Попробуйте ещё раз позже: "
                          "«Переподключиться» (Ctrl+F5).");
}

std::optional<DatabaseError> serverUnreachableError(const DatabaseError& connectError)
{
    // Refused, unanswered, a host not found, or a connection cut on the way.
    static constexpr qint64 unreachable[] = {isc_network_error, isc_net_connect_err,
                                             isc_net_connect_listen_err, isc_net_lookup_err,
                                             isc_connect_reject};
    const QList<qint64>& codes = connectError.codes();
    if (!hasLostCode(codes) && std::none_of(std::begin(unreachable), std::end(unreachable),
                                            [&codes](qint64 code) { return codes.contains(code); }))
        return std::nullopt;
    // The connection is still the lost one: what applies to a lost one applies to it.
    QList<qint64> lost = codes;
    if (!hasLostCode(lost))
        lost.append(isc_lost_db_connection);
    const QString details =
        connectError.details().isEmpty() ? connectError.message() : connectError.details();
    return DatabaseError(serverUnreachableText(), std::move(lost), details);
}

DatabaseError changeRefusedError(const QString& refusal)
{
    if (refusal == serverUnreachableText())
        return DatabaseError(refusal, {isc_lost_db_connection});
    return DatabaseError(refusal);
}

bool isConnectionLost(const Error& error)
{
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    return database && hasLostCode(database->codes());
}

DatabaseError databaseError(const Firebird::FbException& e)
{
    const QString text = FbClient::get().formatStatus(e.getStatus());
    QList<qint64> codes = errorCodes(e.getStatus());
    if (hasLostCode(codes))
        return DatabaseError(connectionLostText() +
                                 QStringLiteral(" Данные показать нельзя; когда сервер снова доступен, "
                                                "выберите «Переподключиться» (Ctrl+F5)."),
                             std::move(codes), text);
    return DatabaseError(text, std::move(codes));
}

void throwDatabaseError(const Firebird::FbException& e)
{
    throw databaseError(e);
}

} // namespace tarvela
