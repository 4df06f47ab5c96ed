/*
 * Asks the server its clock, the journal's first time and whether a moment can be read, each in
 * the shared transaction, started first if need be. Times come back as text that the server has
 * cast, for timestampOf to turn into QDateTime.
 */
#include "history/PastState.h"

#include "data/DataUnit.h"
#include "data/Statement.h"
#include "history/Journal.h"

namespace tarvela {

namespace {

QVariant selectOne(TMainDM& dm, const QByteArray& sql, const QVariantList& parameters = {})
{
    Transaction& transaction = *dm.TarvelaTr;
    transaction.ensureStarted();
    // No row at all gives an empty QVariant.
    return selectRows(*dm.TarvelaDB, transaction.handle(), sql, parameters).value(0).value(0);
}

} // namespace

QDateTime serverNow(TMainDM& dm)
{
    QDateTime now =
        timestampOf(selectOne(dm, "select cast(current_timestamp as varchar(24)) from RDB$DATABASE"));
    // Drops the fraction: 14:05:09.730 becomes 14:05:09.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

QDateTime journalStart(TMainDM& dm)
{
    return timestampOf(selectOne(dm, "select cast(min(SINCE) as varchar(24)) from TJOURNAL_SINCE"));
}

void requireJournalAt(TMainDM& dm, const QDateTime& moment)
{
    Transaction& transaction = *dm.TarvelaTr;
    transaction.ensureStarted();
    executeStatement(*dm.TarvelaDB, transaction.handle(), "execute procedure Journal_PrepareAt(?)", {moment});
}

} // namespace tarvela
