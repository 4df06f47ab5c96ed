/*
 * Keeps a Firebird attachment with its default transaction and turns a user's change into a
 * durable commit that a journal can number. Starting the transaction connects first if needed,
 * then sends pending session values. A change runs behind a savepoint and ends in a commit
 * retaining, so a failure undoes that change while the transaction goes on. Datasets register with
 * the connection, so that their cursors and statements can be let go before the transaction and
 * attachment they depend on. Remote attachments are handed to a server watch; embedded ones open
 * in a thread that can be given up.
 */
#include "data/Connection.h"

#include "core/Codec.h"
#include "data/Dataset.h"
#include "data/FbClient.h"
#include "data/ServerWatch.h"
#include "data/Statement.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tarvela {

// Nothing starts on the server here; ensureStarted() does that. The connection is held by
// reference and must outlive the transaction.
Transaction::Transaction(QString name, Connection& connection)
    : m_name(std::move(name)), m_connection(connection)
{
    m_connection.setDefaultTransaction(this);
}

Transaction::~Transaction()
{
    // A failed commit comes back as a value and is dropped, since a destructor has no caller to
    // give it to.
    end(false);
    // Another transaction may have become the default meanwhile and must not be cleared.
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
        const FbOwned<Firebird::IXpbBuilder> tpb(
            FbClient::get().util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::TPB, nullptr, 0));
        // Snapshot isolation with a limited wait: a conflicting lock is waited for up to
        // lockTimeoutSeconds, then the server answers with an error that isConcurrentChangeError()
        // recognises.
        tpb->insertTag(status.get(), isc_tpb_concurrency);
        tpb->insertTag(status.get(), isc_tpb_write);
        tpb->insertTag(status.get(), isc_tpb_wait);
        tpb->insertInt(status.get(), isc_tpb_lock_timeout, lockTimeoutSeconds);
        m_transaction.reset(m_connection.handle()->startTransaction(
            status.get(), tpb->getBufferLength(status.get()), tpb->getBuffer(status.get())));
    });
    // The session values are sent as statements, so this must follow the start of the transaction.
    m_connection.applySessionContext(m_transaction.get());
}

void Transaction::commitRetaining()
{
    if (!m_transaction)
        return;
    // Makes the work permanent but keeps the transaction and its snapshot, so open cursors stay
    // usable.
    fbCall([&] {
        FbStatus status;
        m_transaction->commitRetaining(status.get());
    });
}

void Transaction::executeControl(const char* sql)
{
    fbCall([&] {
        FbStatus status;
        // For statements without parameters or result rows. Length 0 tells Firebird that the text
        // ends with a null character; 3 is the SQL dialect.
        m_connection.handle()->execute(status.get(), m_transaction.get(), 0, sql, 3, nullptr, nullptr,
                                       nullptr, nullptr);
    });
}

bool isConcurrentChangeError(const DatabaseError& error)
{
    return error.hasCode(isc_update_conflict) || error.hasCode(isc_deadlock) ||
           error.hasCode(isc_lock_conflict) || error.hasCode(isc_lock_timeout);
}

namespace {

// A change refused by the server, in words the user can act on; the server's
// own text follows. Other errors pass unchanged.
DatabaseError explainedChangeError(const DatabaseError& e)
{
    QString explanation;
    if (isConcurrentChangeError(e)) {
        explanation = QStringLiteral(
            "Изменение не сохранено: эти данные уже изменил или сейчас изменяет другой пользователь "
            "каталога. Отмените своё изменение (Esc), обновите данные (F5) и, если нужно, повторите его.");
    } else if (e.hasCode(isc_no_priv)) {
        explanation = QStringLiteral("Изменение не сохранено: у пользователя базы данных нет права на него.");
    } else {
        return e;
    }
    // The codes go along, so that callers can still test the new error with hasCode().
    return DatabaseError(explanation + QStringLiteral("\n\n") + e.message(), e.codes());
}

} // namespace

void Transaction::makeDurable(const std::function<void()>& change)
{
    // A nested call only runs its part. Savepoint, commit and error wording belong to the
    // outermost call, so an inner error that is passed up undoes the whole change.
    if (m_changeDepth > 0) {
        change();
        return;
    }
    ensureStarted();
    ++m_changeDepth;
    // Guards run in reverse order, also on an exception: the group closes first, then the depth
    // falls.
    const auto leave = qScopeGuard([this] { --m_changeDepth; });
    // A change outside a group is a group of its own.
    const bool ownGroup = m_groupDepth == 0;
    if (ownGroup)
        openGroup({});
    const auto close = qScopeGuard([this, ownGroup] {
        if (ownGroup)
            closeGroup();
    });
    // Numbered before the savepoint, so that undoing the change does not undo what the journal
    // procedure did.
    numberGroup();
    // A commit retaining releases the savepoint; a failed one leaves it in place.
    executeControl("savepoint TARVELA_CHANGE");
    try {
        change();
        commitRetaining();
        // Set only after the commit, so a group in which every change failed is not reported by
        // closeGroup().
        m_group.changed = true;
    } catch (const DatabaseError& e) {
        undoChange();
        throw explainedChangeError(e);
    } catch (...) {
        // Errors that do not come from the database undo the change as well, but keep their own
        // type and text.
        undoChange();
        throw;
    }
    // Reached only after a successful commit. The guards have not run yet, so directly connected
    // slots run while this change still counts as open.
    Q_EMIT catalogueChanged();
}

void Transaction::undoChange()
{
    try {
        executeControl("rollback to savepoint TARVELA_CHANGE");
        // Rolling back to a savepoint leaves the savepoint itself standing, so it is released in a
        // second step.
        executeControl("release savepoint TARVELA_CHANGE only");
    } catch (const DatabaseError&) {
        // A transaction that cannot go back (a lost connection) commits nothing either.
    }
}

void Transaction::openGroup(const QString& label)
{
    // Only the outermost opening starts a new record: a group opened inside another takes the
    // depth from 1 to 2, and its label is ignored.
    if (m_groupDepth++ == 0)
        m_group = Group{0, label, false};
}

void Transaction::numberGroup()
{
    // 0 means not numbered yet. The number is fetched at the group's first change, so a group
    // without changes, or a database without the journal, stays at 0.
    if (m_group.number != 0 || !m_connection.hasJournal(m_transaction.get()))
        return;
    // The procedure sets the session's TARVELA_GROUP, which the journal's triggers read.
    const QList<QVariantList> rows =
        selectRows(m_connection, m_transaction.get(), "select GROUP_NO from Journal_OpenGroup");
    // An empty result falls through to an invalid variant, which leaves the number at 0.
    m_group.number = rows.value(0).value(0).toLongLong();
}

// Called from a destructor and a scope guard, so no exception may leave it, not even one from the
// m_groupClosed handler.
void Transaction::closeGroup() noexcept
{
    if (--m_groupDepth > 0)
        return;
    // The record is taken out and reset before the handler runs, so a group opened by the handler
    // starts afresh.
    const Group group = std::exchange(m_group, Group{});
    if (group.number == 0)
        return;
    try {
        // The session outlives the group: without clearing the variable, later writes would still
        // carry the finished group's number.
        if (m_transaction)
            executeStatement(
                m_connection, m_transaction.get(),
                "execute block as begin rdb$set_context('USER_SESSION', 'TARVELA_GROUP', null); end");
        if (group.changed && m_groupClosed)
            m_groupClosed(group);
    } catch (...) {
        // A lost connection has no session left to clear; the next group sets its own number.
    }
}

// Changes made while this object lives share one group; the transaction must outlive it.
ChangeGroup::ChangeGroup(Transaction& transaction, const QString& label) : m_transaction(transaction)
{
    m_transaction.openGroup(label);
}

ChangeGroup::~ChangeGroup()
{
    m_transaction.closeGroup();
}

// Replaces the transaction by a new one, because only a new snapshot shows what other users have
// committed since the old one began.
void Transaction::restart()
{
    if (!m_transaction) {
        ensureStarted();
        return;
    }
    const QList<Dataset*> datasets = m_connection.datasets();
    for (Dataset* dataset : datasets)
        dataset->checkBrowse();
    // Commits while the cursors are still open: if this throws, no cursor has been released and
    // the transaction is still there.
    commitRetaining();
    // Cursors belong to the transaction and cannot outlast it.
    for (Dataset* dataset : datasets)
        if (dataset->isActive())
            dataset->releaseCursor();
    fbCall([&] {
        FbStatus status;
        m_transaction.end([&](Firebird::ITransaction* t) { t->commit(status.get()); });
    });
    ensureStarted();
    Q_EMIT catalogueChanged();
}

// Closes the active datasets, then commits, and rolls back if the commit fails. The two kinds of
// failure travel differently: a commit error is the return value, while the first error from
// closing a dataset is thrown, but only once the transaction is over. If both occur, the dataset's
// error wins.
std::optional<DatabaseError> Transaction::end(bool notify)
{
    if (!m_transaction)
        return std::nullopt;
    std::exception_ptr handlerError;
    // A copy of the list, so a dataset that unregisters while it is being closed does not disturb
    // the loop.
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
    std::optional<DatabaseError> commitError;
    FbStatus status;
    try {
        m_transaction.end([&](Firebird::ITransaction* t) { t->commit(status.get()); });
    } catch (const Firebird::FbException& e) {
        commitError = databaseError(e);
        m_transaction.endOrRelease([&](Firebird::ITransaction* t) { t->rollback(status.get()); });
    }
    if (handlerError)
        std::rethrow_exception(handlerError);
    return commitError;
}

// The quiet counterpart of end() for reconnect(): it touches no dataset and drops commit errors,
// so cursors must be released beforehand.
void Transaction::abandon()
{
    if (!m_transaction)
        return;
    FbStatus status;
    try {
        m_transaction.end([&](Firebird::ITransaction* t) { t->commit(status.get()); });
    } catch (const Firebird::FbException&) {
        // A lost connection can do neither: the transaction is released all the same.
        m_transaction.endOrRelease([&](Firebird::ITransaction* t) { t->rollback(status.get()); });
    }
}

Connection::Connection(QString name) : m_name(std::move(name)) {}

Connection::~Connection()
{
    // Ended here with false, so that disconnect(), which would pass true, finds no transaction
    // left to end.
    if (m_transaction)
        m_transaction->end(false);
    disconnect();
}

QByteArray Connection::attachName() const
{
    QString name = m_databaseName;
    // Only a local path has its backslashes turned; a name with a host, such as
    // server:C:\data\a.fdb, goes to the server unchanged.
    if (!name.contains(u':'))
        name.replace(u'\\', u'/');
    return name.toLocal8Bit();
}

void Connection::connect()
{
    if (m_attachment)
        return;
    // Runs only when an attachment is about to be made; create() does not call it.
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

void Connection::setSessionContext(const QByteArray& name, const QString& value)
{
    auto it =
        std::find_if(m_context.begin(), m_context.end(), [&](const auto& v) { return v.first == name; });
    if (it == m_context.end())
        m_context.append({name, value});
    else
        it->second = value;
    m_contextPending = true;
    // With a transaction running the value is sent at once; otherwise the flag keeps it for the
    // next ensureStarted().
    if (m_attachment && m_transaction && m_transaction->isActive())
        applySessionContext(m_transaction->handle());
}

void Connection::applySessionContext(Firebird::ITransaction* transaction)
{
    if (!m_contextPending)
        return;
    // All values are sent, not just the changed one. An empty value goes as null, which removes
    // the variable from the session.
    for (const auto& [name, value] : std::as_const(m_context))
        executeStatement(*this, transaction,
                         "execute block (N varchar(80) = ?, V varchar(255) = ?) as begin "
                         "rdb$set_context('USER_SESSION', :N, :V); end",
                         {QString::fromLatin1(name), value.isEmpty() ? QVariant() : QVariant(value)});
    // Cleared only when every statement went through, so after an error the values stay due.
    m_contextPending = false;
}

bool Connection::hasJournal(Firebird::ITransaction* transaction)
{
    // Looked up once per attachment; attach() resets the answer. The name is in capitals because
    // Firebird stores unquoted names that way.
    if (!m_hasJournal)
        m_hasJournal =
            !selectRows(*this, transaction,
                        "select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'JOURNAL_OPENGROUP'")
                 .isEmpty();
    return *m_hasJournal;
}

void Connection::attach(bool create)
{
    // A new attachment is a new session without variables, so all known values are due again.
    m_contextPending = !m_context.isEmpty();
    m_hasJournal.reset();
    FbClient& client = FbClient::get();
    client.markUsed();
    // Tells a silent server from one that refuses: with a timeout of 10 s, a rejection after 9500
    // ms or more counts as silence, an earlier one keeps the client's error.
    QElapsedTimer waited;
    waited.start();
    try {
        attachNow(create);
    } catch (const DatabaseError& e) {
        // Set by reconnect(), so only the reopening of a lost connection is checked for this
        // error.
        if (m_lost)
            if (std::optional<DatabaseError> unreachable = serverUnreachableError(e))
                throw *std::move(unreachable);
        // A server that took the connection and then said nothing until the
        // timeout: the client's text is kept, after what it means and what to check.
        if (isRemote() && e.hasCode(isc_connect_reject) && waited.elapsed() >= m_timeout * 1000 - 500)
            throw DatabaseError(silentServerText(m_timeout) + u'\n' + e.message(), e.codes());
        throw;
    }
    client.attached();
    m_lost = false;
    if (isRemote())
        ServerWatch::instance().watch(m_attachment.get(), attachName(), m_userName.toUtf8(),
                                      m_password.toUtf8(), m_timeout);
}

QString silentServerText(int timeout)
{
    return QStringLiteral("Сервер каталога не ответил за %1 с: проверьте сеть и имя сервера в database.ini.")
        .arg(timeout);
}

namespace {

Firebird::IAttachment* openDatabase(Firebird::ThrowStatusWrapper* status, const QByteArray& name,
                                    const QByteArray& parameters, bool create)
{
    Firebird::IProvider* provider = FbClient::get().provider();
    const auto* bytes = reinterpret_cast<const unsigned char*>(parameters.constData());
    const auto length = unsigned(parameters.size());
    return create ? provider->createDatabase(status, name.constData(), length, bytes)
                  : provider->attachDatabase(status, name.constData(), length, bytes);
}

// The engine's folder for its locks: FIREBIRD_LOCK, else the engine's own
// default (the one of Debian's Firebird 3.0).
QString engineLockFolder()
{
    const QString folder = qEnvironmentVariable("FIREBIRD_LOCK");
    return folder.isEmpty() ? QStringLiteral("/tmp/firebird") : folder;
}

// An embedded attachment or creation that is given up waits on in a thread of
// its own; should it end after all, what it made is let go there.
struct PendingOpen
{
    // Guards the fields below. The opening thread sets finished, the waiting side givenUp;
    // whichever is set first under the lock decides who must let go of the attachment.
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    bool givenUp = false;
    Firebird::IAttachment* attachment = nullptr;
    std::optional<DatabaseError> error;
};

// The embedded engine waits on its locks without a limit: on locks of its
// folder that another process holds and does not let go of (a process
// stopped in the middle of its work), for ever. The opening runs in a thread
// of its own and is given up after the connection timeout.
Firebird::IAttachment* openEmbedded(const QByteArray& name, const QByteArray& parameters, bool create,
                                    int timeout)
{
    // Shared by both sides, so the record lives until the later of them is done. The thread also
    // copies its arguments, as it may outlast this call.
    auto pending = std::make_shared<PendingOpen>();
    std::thread([pending, name, parameters, create] {
        Firebird::IAttachment* attachment = nullptr;
        std::optional<DatabaseError> error;
        try {
            FbStatus status;
            attachment = openDatabase(status.get(), name, parameters, create);
        } catch (const Firebird::FbException& e) {
            // An exception leaving a thread would end the program, so the error is stored and
            // thrown again on the waiting side.
            error = databaseError(e);
        }
        std::unique_lock lock(pending->mutex);
        if (pending->givenUp) {
            lock.unlock();
            FbOwned<Firebird::IAttachment> late(attachment);
            FbStatus status;
            try {
                late.end([&](Firebird::IAttachment* a) { a->detach(status.get()); });
            } catch (const Firebird::FbException&) {
                // Released below.
            }
            return;
        }
        pending->attachment = attachment;
        pending->error = std::move(error);
        pending->finished = true;
        pending->ended.notify_all();
    }).detach();
    // The wait counts as a call to the database (an end asked for meanwhile does not wait for it).
    const ServerWatch::Call waiting;
    std::unique_lock lock(pending->mutex);
    // The condition covers a thread that finished before the wait began, as well as spurious
    // wake-ups. Giving up happens under the same lock, so no result can slip in between.
    if (!pending->ended.wait_for(lock, std::chrono::seconds(timeout), [&] { return pending->finished; })) {
        pending->givenUp = true;
        FbClient::get().giveUpOpening();
        throw DatabaseError(
            QStringLiteral("База данных не открылась за %1 с: ядро Firebird ждёт блокировок в папке "
                           "«%2», которые держит другой процесс. Завершите процесс, работающий с этой "
                           "папкой, или задайте программе свою папку блокировок (переменная окружения "
                           "FIREBIRD_LOCK).")
                .arg(timeout)
                .arg(engineLockFolder()));
    }
    if (pending->error)
        throw *pending->error;
    return pending->attachment;
}

} // namespace

void Connection::attachNow(bool create)
{
    const QByteArray parameters = fbCall([&] {
        FbStatus status;
        const FbOwned<Firebird::IXpbBuilder> dpb(
            FbClient::get().util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::DPB, nullptr, 0));
        if (!m_userName.isEmpty())
            dpb->insertString(status.get(), isc_dpb_user_name, m_userName.toUtf8().constData());
        if (!m_password.isEmpty())
            dpb->insertString(status.get(), isc_dpb_password, m_password.toUtf8().constData());
        if (!m_roleName.isEmpty())
            dpb->insertString(status.get(), isc_dpb_sql_role_name, m_roleName.toUtf8().constData());
        dpb->insertInt(status.get(), isc_dpb_sql_dialect, 3);
        // A host that takes the connection but never answers fails within the timeout.
        dpb->insertInt(status.get(), isc_dpb_connect_timeout, m_timeout);
        if (create)
            dpb->insertInt(status.get(), isc_dpb_page_size, 8192);
        // Copied out, because the buffer belongs to the builder, which is released at the end of
        // this function.
        return QByteArray(reinterpret_cast<const char*>(dpb->getBuffer(status.get())),
                          qsizetype(dpb->getBufferLength(status.get())));
    });
    // A remote attempt is limited by the connect timeout in the parameters; an embedded one needs
    // the thread for that.
    if (isRemote())
        m_attachment.reset(fbCall([&] {
            FbStatus status;
            return openDatabase(status.get(), attachName(), parameters, create);
        }));
    else
        m_attachment.reset(openEmbedded(attachName(), parameters, create, m_timeout));
}

bool Connection::isRemote() const
{
    // As attachName() tells them apart: a host part before a colon.
    return m_databaseName.contains(u':');
}

void Connection::disconnect()
{
    m_lost = false;
    if (!m_attachment)
        return;
    // An error from ending the transaction is held back until the attachment is gone, so the
    // connection gets closed all the same.
    std::exception_ptr handlerError;
    if (m_transaction) {
        try {
            m_transaction->end(true);
        } catch (...) {
            handlerError = std::current_exception();
        }
    }
    // Statements are prepared on the attachment and have to go before it.
    for (Dataset* dataset : m_datasets)
        dataset->dropStatements();
    detach();
    if (handlerError)
        std::rethrow_exception(handlerError);
}

void Connection::detach()
{
    // Forgotten first, so that the watch does not hold an attachment that is about to vanish.
    ServerWatch::instance().forget(m_attachment.get());
    FbStatus status;
    // A connection whose server has gone away cannot detach cleanly: it is released.
    m_attachment.endOrRelease([&](Firebird::IAttachment* a) { a->detach(status.get()); });
}

// Lets go of cursors, statements, transaction and attachment in that order, each before what it
// depends on, then opens everything anew. m_lost stays set until attach() succeeds, so a further
// failed attempt is still treated as a lost connection.
void Connection::reconnect()
{
    for (Dataset* dataset : std::as_const(m_datasets)) {
        if (dataset->isActive())
            dataset->releaseCursor();
        dataset->dropStatements();
    }
    if (m_transaction)
        m_transaction->abandon();
    if (m_attachment)
        detach();
    m_lost = true;
    // Starting the transaction connects by itself and sends the session values again.
    if (m_transaction)
        m_transaction->ensureStarted();
    else
        connect();
}

void Connection::dropDatabase()
{
    if (!m_attachment)
        return;
    if (m_transaction)
        m_transaction->end(false);
    for (Dataset* dataset : m_datasets)
        dataset->dropStatements();
    ServerWatch::instance().forget(m_attachment.get());
    fbCall([&] {
        FbStatus status;
        // Dropping the database also ends the attachment in Firebird, so no detach follows.
        m_attachment.end([&](Firebird::IAttachment* a) { a->dropDatabase(status.get()); });
    });
}

void Connection::registerDataset(Dataset* dataset)
{
    // A dataset listed twice would be handled twice by each loop over the list.
    if (!m_datasets.contains(dataset))
        m_datasets.append(dataset);
}

void Connection::unregisterDataset(Dataset* dataset)
{
    m_datasets.removeAll(dataset);
}

} // namespace tarvela
