#pragma once

#include "data/Connection.h"
#include "data/DataSource.h"
#include "data/FbClient.h"
#include "data/Query.h"
#include "data/Table.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace tarvela {

// Where the connection's settings live: database.ini in the working directory.
QString connectionSettingsFileName();

// "01.12.2026 10:00" (with the seconds when they are not 0): a moment as the
// views of the catalogue at a moment name it.
QString momentText(const QDateTime& moment);
// Why the catalogue is not changed while its state at a moment is shown.
QString pastStateRefusal(const QDateTime& moment);

// The data module: the one connection, the one transaction, the mechanism table
// and the queries, and the data sources through which the windows reach them.
class TMainDM : public QObject
{
    Q_OBJECT

public:
    // Loads the database client library; throws Error with the missing-library
    // message when it cannot be loaded. Connects nothing.
    explicit TMainDM(const QString& clientLibrary = FbClient::defaultLibraryName(),
                     QObject* parent = nullptr);
    // Destroys the datasets, commits the transaction (a failed commit is rolled
    // back and its message given to the final commit's report) and closes the
    // connection.
    ~TMainDM() override;

    // Components, in creation order.
    std::unique_ptr<DataSource> MechanismDSrc;
    std::unique_ptr<Connection> TarvelaDB;
    std::unique_ptr<Transaction> TarvelaTr;
    std::unique_ptr<Table> MechanismT;
    std::unique_ptr<DataSource> StructureDSrc;
    std::unique_ptr<Query> StructureQ;
    std::unique_ptr<Query> AccountQ;
    std::unique_ptr<Query> StructureTreeQ;
    std::unique_ptr<Query> StatRegisteredQ;

    // Field objects.
    Field* MechanismTID = nullptr;
    Field* MechanismTClass = nullptr;
    Field* MechanismTName = nullptr;
    Field* StructureQID = nullptr;
    Field* StructureQClass = nullptr;
    Field* StructureQName = nullptr;
    Field* StructureQQuantity = nullptr;

    // The after-close handler of StructureQ: rebuilds the structure tree.
    void StructureQAfterClose(Dataset& dataset);
    // The tree rebuild that StructureQAfterClose calls; set by the main window.
    void setStructureTreeRebuild(std::function<void()> rebuild) { m_rebuildTree = std::move(rebuild); }

    // "Обновить": shows what other connections have committed since the work
    // began. A row being edited is posted first; the snapshot ends with a
    // commit, so nothing is lost; the mechanism list is read anew with the
    // same mechanism current, and with it the structure table and the tree.
    void Refresh();

    // "Переподключиться": logs in again after the server has lost the
    // connection (or at any time), without a restart: every posted change is
    // stored already; the mechanism list is read anew on the new connection
    // with the same mechanism current, and with it the structure table and
    // the tree. A row being edited is not posted but cancelled: its caller
    // keeps what was typed.
    void Reconnect();

    // Commits and closes the connection now, for an end at which no window may
    // report anything: returns the commit's error instead of showing it
    // (none for a connection that its server has lost, which loses nothing).
    std::optional<QString> closeQuietly();
    // Who is told of a failed commit at destruction: the application shows it;
    // without a report it goes to the log, never swallowed.
    void setFinalCommitReport(std::function<void(const QString&)> report)
    {
        m_finalCommitReport = std::move(report);
    }

    // Reads database.ini into the connection; runs before every connect.
    void loadConnectionSettings();

    // Whether the account logged in may change the catalogue (the
    // administrator's): set by the login command, false until then. The
    // commands that change the catalogue are offered and carried out only
    // while it holds.
    bool catalogueEditable() const { return m_catalogueEditable; }
    void setCatalogueEditable(bool editable);

    // The moment whose catalogue the structure table and the tree show; none
    // for now. The tree's query reads at it; the structure table builds its
    // own. While a moment is set nothing of the catalogue is changed: the
    // mechanism table refuses every change with pastStateRefusal, and so does
    // the catalogue editor. Setting it reads nothing: the views are refreshed
    // by whoever set it.
    const std::optional<QDateTime>& structureMoment() const { return m_structureMoment; }
    void setStructureMoment(const std::optional<QDateTime>& moment);

Q_SIGNALS:
    void catalogueEditableChanged(bool editable);
    void structureMomentChanged();

private:
    std::function<void()> m_rebuildTree;
    std::function<void(const QString&)> m_finalCommitReport;
    bool m_catalogueEditable = false;
    std::optional<QDateTime> m_structureMoment;
};

} // namespace tarvela
