#include "data/Connection.h"

#include "core/Codec.h"
#include "data/Dataset.h"
#include "data/FbClient.h"

#include <exception>

namespace tarvela {

Transaction::Transaction(QString name, Connection& connection)
    : m_name(std::move(name)), m_connection(connection)
{
    m_connection.setDefaultTransaction(this);
}

Transaction::~Transaction()
{
    end(false);
    if (&m_connection.defaultTransaction() == this)
        m_connection.setDefaultTransaction(nullptr);
}

void Transaction::ensureStarted()
{
    if (m_transaction)
        return;
    m_connection.connect();
    fbCall([&] {
        FbStatus status;
        m_transaction = m_connection.handle()->startTransaction(status.get(), 0, nullptr);
    });
}

std::optional<QString> Transaction::end(bool notify)
{
    if (!m_transaction)
        return std::nullopt;
    std::exception_ptr handlerError;
    const QList<Dataset*> datasets = m_connection.datasets();
    for (Dataset* dataset : datasets) {
        if (!dataset->isActive())
            continue;
        try {
            dataset->closeForTransactionEnd(notify);
        } catch (...) {
            if (!handlerError)
                handlerError = std::current_exception();
        }
    }
    std::optional<QString> commitError;
    FbStatus status;
    try {
        m_transaction->commit(status.get());
    } catch (const Firebird::FbException& e) {
        commitError = FbClient::get().formatStatus(e.getStatus());
        try {
            m_transaction->rollback(status.get());
        } catch (const Firebird::FbException&) {
            m_transaction->release();
        }
    }
    m_transaction = nullptr;
    if (handlerError)
        std::rethrow_exception(handlerError);
    return commitError;
}

Connection::Connection(QString name) : m_name(std::move(name)) {}

Connection::~Connection()
{
    if (m_transaction)
        m_transaction->end(false);
    disconnect();
}

QByteArray Connection::attachName() const
{
    QString name = m_databaseName;
    if (!name.contains(u':'))
        name.replace(u'\\', u'/');
    return name.toLocal8Bit();
}

void Connection::connect()
{
    if (m_attachment)
        return;
    if (m_beforeConnect)
        m_beforeConnect();
    attach(false);
}

void Connection::create()
{
    if (m_attachment)
        return;
    attach(true);
}

void Connection::attach(bool create)
{
    FbClient& client = FbClient::get();
    client.markUsed();
    fbCall([&] {
        FbStatus status;
        Firebird::IXpbBuilder* dpb = client.util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::DPB, nullptr, 0);
        try {
            if (!m_userName.isEmpty())
                dpb->insertString(status.get(), isc_dpb_user_name, m_userName.toUtf8().constData());
            if (!m_password.isEmpty())
                dpb->insertString(status.get(), isc_dpb_password, m_password.toUtf8().constData());
            dpb->insertInt(status.get(), isc_dpb_sql_dialect, 3);
            const QByteArray name = attachName();
            if (create) {
                dpb->insertInt(status.get(), isc_dpb_page_size, 8192);
                m_attachment = client.provider()->createDatabase(status.get(), name.constData(),
                                                                 dpb->getBufferLength(status.get()), dpb->getBuffer(status.get()));
            } else {
                m_attachment = client.provider()->attachDatabase(status.get(), name.constData(),
                                                                 dpb->getBufferLength(status.get()), dpb->getBuffer(status.get()));
            }
        } catch (...) {
            dpb->dispose();
            throw;
        }
        dpb->dispose();
    });
}

void Connection::disconnect()
{
    if (!m_attachment)
        return;
    std::exception_ptr handlerError;
    if (m_transaction) {
        try {
            m_transaction->end(true);
        } catch (...) {
            handlerError = std::current_exception();
        }
    }
    for (Dataset* dataset : m_datasets)
        dataset->dropStatements();
    FbStatus status;
    try {
        m_attachment->detach(status.get());
    } catch (const Firebird::FbException&) {
        // A connection whose server has gone away cannot detach cleanly.
        m_attachment->release();
    }
    m_attachment = nullptr;
    if (handlerError)
        std::rethrow_exception(handlerError);
}

void Connection::dropDatabase()
{
    if (!m_attachment)
        return;
    if (m_transaction)
        m_transaction->end(false);
    for (Dataset* dataset : m_datasets)
        dataset->dropStatements();
    fbCall([&] {
        FbStatus status;
        m_attachment->dropDatabase(status.get());
    });
    m_attachment = nullptr;
}

void Connection::registerDataset(Dataset* dataset)
{
    if (!m_datasets.contains(dataset))
        m_datasets.append(dataset);
}

void Connection::unregisterDataset(Dataset* dataset)
{
    m_datasets.removeAll(dataset);
}

} // namespace tarvela
