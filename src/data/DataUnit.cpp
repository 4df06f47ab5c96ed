/*
 * Builds the connection, its transaction and the datasets, and wires them so that the mechanism
 * table is the master of the structure query, whose after-close handler rebuilds the tree. Refresh
 * and Reconnect both renew the database side first and then re-query the mechanism table, from
 * which the detail follows. The moment set here selects the tree query's SQL and makes the
 * mechanism table refuse changes. At the end the transaction is ended explicitly, so that a failed
 * commit can be reported.
 */
#include "data/DataUnit.h"

#include "settings/SettingsFile.h"

namespace tarvela {

QString connectionSettingsFileName()
{
    return QStringLiteral("database.ini");
}

namespace {

QString structureTreeSql(bool atMoment)
{
    return atMoment
               ? QStringLiteral("select * from GetStructureAt_AsFull_MTA(:Moment, :Mechanism_ID, :Multiply, "
                                ":IsFollowMultiply, :IsTillMaterials)")
               : QStringLiteral("select * from GetStructure_AsFull_MTA(:Mechanism_ID, :Multiply, "
                                ":IsFollowMultiply, :IsTillMaterials)");
}

} // namespace

QString momentText(const QDateTime& moment)
{
    // Only whole seconds decide the format: 10:00:05 is written with its seconds, while
    // 10:00:00.500 is shown as 10:00.
    return moment.toString(moment.time().second() == 0 ? QStringLiteral("dd.MM.yyyy hh:mm")
                                                       : QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString pastStateRefusal(const QDateTime& moment)
{
    return QStringLiteral("Показан состав на %1, а не текущий: его нельзя изменить. Вернитесь к "
                          "текущему составу («Текущий состав», Ctrl+Shift+D)")
        .arg(momentText(moment));
}

TMainDM::TMainDM(const QString& clientLibrary, QObject* parent) : QObject(parent)
{
    FbClient::load(clientLibrary);

    MechanismDSrc = std::make_unique<DataSource>(QStringLiteral("MechanismDSrc"));

    TarvelaDB = std::make_unique<Connection>(QStringLiteral("TarvelaDB"));
    TarvelaDB->setDatabaseName(QStringLiteral("database\\Tarvela.gdb"));
    // The hook overwrites the database name set above, along with user, password, timeout and
    // role, so values set by hand do not survive the next connect.
    TarvelaDB->setBeforeConnect([this] { loadConnectionSettings(); });

    TarvelaTr = std::make_unique<Transaction>(QStringLiteral("TarvelaTr"), *TarvelaDB);

    MechanismT = std::make_unique<Table>(QStringLiteral("MechanismT"), *TarvelaDB);
    MechanismT->setTableName(QStringLiteral("TMECHANISM"));
    MechanismT->setFiltered(true);
    MechanismTID = &MechanismT->addField(QStringLiteral("ID"), FieldType::Integer);
    MechanismTID->setRequired(true);
    MechanismTClass = &MechanismT->addField(QStringLiteral("Class"), FieldType::Text, 20);
    MechanismTClass->setVisible(false);
    MechanismTName = &MechanismT->addField(QStringLiteral("Name"), FieldType::Text, 80);
    MechanismTName->setDisplayLabel(QStringLiteral("Название"));
    MechanismDSrc->setDataset(MechanismT.get());

    StructureDSrc = std::make_unique<DataSource>(QStringLiteral("StructureDSrc"));
    StructureQ = std::make_unique<Query>(QStringLiteral("StructureQ"), *TarvelaDB);
    StructureQID = &StructureQ->addField(QStringLiteral("ID"), FieldType::Integer);
    StructureQClass = &StructureQ->addField(QStringLiteral("Class"), FieldType::Text, 20);
    StructureQName = &StructureQ->addField(QStringLiteral("Name"), FieldType::Text, 80);
    StructureQQuantity = &StructureQ->addField(QStringLiteral("Quantity"), FieldType::Integer);
    StructureQ->setMasterSource(MechanismDSrc.get());
    StructureQ->setAfterClose([this](Dataset& dataset) { StructureQAfterClose(dataset); });
    StructureDSrc->setDataset(StructureQ.get());

    AccountQ = std::make_unique<Query>(QStringLiteral("AccountQ"), *TarvelaDB);
    AccountQ->addSql(QStringLiteral("select * from TAccount where (Login = :Login) AND (PWord = :PWord)"));

    StructureTreeQ = std::make_unique<Query>(QStringLiteral("StructureTreeQ"), *TarvelaDB);
    // Starts with the current-state text, matching a module that has no moment yet;
    // setStructureMoment swaps it.
    StructureTreeQ->addSql(structureTreeSql(false));

    StatRegisteredQ = std::make_unique<Query>(QStringLiteral("StatRegisteredQ"), *TarvelaDB);
    StatRegisteredQ->addSql(QStringLiteral("select * from GetStatistics_AsRegistered"));
}

TMainDM::~TMainDM()
{
    // Reverse creation order: the datasets go first (without after-close
    // notifications), then the transaction commits, then the connection closes.
    StatRegisteredQ.reset();
    StructureTreeQ.reset();
    AccountQ.reset();
    StructureQ.reset();
    StructureDSrc.reset();
    MechanismT.reset();
    // Ended here and not left to the transaction's destructor, which could not hand back the
    // commit's error. The error is kept until everything is closed.
    const std::optional<DatabaseError> commitError = TarvelaTr->end(false);
    // The transaction holds a reference to the connection, so it must go first.
    TarvelaTr.reset();
    TarvelaDB.reset();
    MechanismDSrc.reset();
    // Posted changes are committed already; a failed final commit is still said, not swallowed.
    if (commitError) {
        // By now all components are destroyed, so the report must not reach back into them.
        const QString text = isConnectionLost(*commitError) ? connectionLostText() : commitError->message();
        if (m_finalCommitReport)
            m_finalCommitReport(text);
        else
            qWarning("%s", qUtf8Printable(text));
    }
}

void TMainDM::Refresh()
{
    // When this throws, the requery below is skipped and the list keeps the rows it has.
    TarvelaTr->restart();
    if (MechanismT->isActive())
        MechanismT->requery();
}

void TMainDM::Reconnect()
{
    TarvelaDB->reconnect();
    if (MechanismT->isActive()) {
        // Cancelled on the new connection, which the detail then reads.
        if (MechanismT->state() != DatasetState::Browse)
            MechanismT->cancel();
        MechanismT->requery();
        // A detail that could not be read on the lost connection follows
        // again, and the tree with it.
        if (!StructureQ->isActive()) {
            StructureQ->open();
            // Opening the query runs no after-close handler, so it is called by hand to rebuild
            // the tree.
            StructureQAfterClose(*StructureQ);
        }
    }
    // Emitted last on the transaction's behalf, so that listeners find the mechanism list already
    // read on the new connection.
    Q_EMIT TarvelaTr->catalogueChanged();
}

std::optional<QString> TMainDM::closeQuietly()
{
    // Ending the transaction before the disconnect yields the commit's error; passing false keeps
    // the after-close handler from rebuilding the tree during shutdown.
    const std::optional<DatabaseError> commitError = TarvelaTr->end(false);
    TarvelaDB->disconnect();
    // A connection that its server lost has nothing left to commit: every
    // change was made durable when it was made.
    if (!commitError || isConnectionLost(*commitError))
        return std::nullopt;
    return commitError->message();
}

void TMainDM::StructureQAfterClose(Dataset&)
{
    // The rebuild stays empty until the main window sets it, and a close before that does nothing.
    if (m_rebuildTree)
        m_rebuildTree();
}

void TMainDM::setCatalogueEditable(bool editable)
{
    if (editable == m_catalogueEditable)
        return;
    m_catalogueEditable = editable;
    Q_EMIT catalogueEditableChanged(editable);
}

void TMainDM::setStructureMoment(const std::optional<QDateTime>& moment)
{
    // Two empty moments compare equal, so returning to the current state twice changes nothing and
    // emits nothing.
    if (moment == m_structureMoment)
        return;
    m_structureMoment = moment;
    // The text must be replaced before the parameter is set, because only the at-moment version
    // contains :Moment.
    StructureTreeQ->setSql(structureTreeSql(moment.has_value()));
    if (moment)
        StructureTreeQ->paramByName(QStringLiteral("Moment")).setValue(*moment);
    MechanismT->setChangesRefused(moment ? pastStateRefusal(*moment) : QString());
    // Emitted once the moment, the query and the table's refusal agree, so a listener may re-read
    // at once.
    Q_EMIT structureMomentChanged();
}

void TMainDM::loadConnectionSettings()
{
    const SettingsFile settings = SettingsFile::open(connectionSettingsFileName());
    const QString section = QStringLiteral("Connection");
    TarvelaDB->setDatabaseName(
        settings.ReadText(section, QStringLiteral("Database"), QStringLiteral("database\\Tarvela.gdb")));
    TarvelaDB->setUserName(settings.ReadText(section, QStringLiteral("User"), QString()));
    TarvelaDB->setPassword(settings.ReadText(section, QStringLiteral("Password"), QString()));
    // A Timeout of 0 or less in the file becomes 15 in setTimeout, the same as a missing entry.
    TarvelaDB->setTimeout(
        settings.ReadNumber(section, QStringLiteral("Timeout"), Connection::defaultTimeout));
    TarvelaDB->setRoleName(settings.ReadText(section, QStringLiteral("Role"), QString()));
}

} // namespace tarvela
