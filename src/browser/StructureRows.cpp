/*
 * Supplies the structure tree with its data: the root mechanism, as it is today or as it was at a
 * chosen moment, and the rows below it from an open query. For the rows, a reader asks atEnd(),
 * takes parentId() and record() of the current row and steps on with next(). Text columns are read
 * as raw cp1251 bytes and decoded through two small caches. A fetch error is kept aside, to be
 * asked for with failure() after the last row.
 */
#include "browser/StructureRows.h"

#include "core/Codec.h"
#include "data/DataUnit.h"
#include "data/Query.h"

#include <cstring>

namespace tarvela {

std::optional<TData> selectedMechanism(const TMainDM& dm)
{
    const Table& mechanisms = *dm.MechanismT;
    // A new row is no mechanism yet, even with an identifier typed or proposed.
    if (!mechanisms.isActive() || !mechanisms.hasCurrentRow() || dm.MechanismTID->isNull() ||
        mechanisms.state() == DatasetState::Insert)
        return std::nullopt;
    return TData{.ID = dm.MechanismTID->asInteger(),
                 .Quantity = 1,
                 .Class = dm.MechanismTClass->asString().trimmed(),
                 .Name = dm.MechanismTName->asString().trimmed()};
}

// Parameters and fields go by position: 0 is the moment and 1 the identifier, as they stand in the
// text, while fields 1 and 2 are the class and the name. No row means no mechanism at that moment.
std::optional<TData> readMechanismAt(Connection& connection, qint32 id, const QDateTime& moment)
{
    Query query(QStringLiteral("MechanismAtQ"), connection);
    query.addSql(QStringLiteral("select ID, CLASS, NAME from GetMechanismAt(:Moment, :Mechanism_ID)"));
    query.param(0).setValue(moment);
    query.param(1).setAsInteger(id);
    query.open();
    if (query.eof())
        return std::nullopt;
    return TData{.ID = id,
                 .Quantity = 1,
                 .Class = query.field(1).asString().trimmed(),
                 .Name = query.field(2).asString().trimmed()};
}

std::optional<TData> shownMechanism(const TMainDM& dm)
{
    const std::optional<TData> today = selectedMechanism(dm);
    const std::optional<QDateTime>& moment = dm.structureMoment();
    // The database is asked only when there is both a current mechanism and a moment.
    if (!today || !moment)
        return today;
    const std::optional<TData> then = readMechanismAt(*dm.TarvelaDB, today->ID, *moment);
    return then ? then : today;
}

// Keeps a reference, so the query must be open already and outlive this object. The 1024 name
// slots are made here once and their number stays the same.
QueryTreeRows::QueryTreeRows(Dataset& query) : m_query(query), m_names(1024)
{
    m_query.field(4); // the five columns must be there
}

bool QueryTreeRows::atEnd() const
{
    return m_query.eof();
}

// A null parent is given as 0.
qint32 QueryTreeRows::parentId() const
{
    const char* row = m_query.rowBuffer(m_query.currentRow());
    const MessageLayout& layout = m_query.layout();
    return layout.isNull(row, 4) ? 0 : qint32(layout.readInteger(row, 4));
}

QString QueryTreeRows::classWord(const char* row) const
{
    const QByteArrayView bytes = cp1251::trimmed(m_query.layout().readBytes(row, 1));
    // as_const keeps the loop from detaching the list, which is mutable and so not const even in
    // this method.
    for (const auto& [raw, text] : std::as_const(m_classes))
        if (raw == bytes)
            return text;
    QString text = cp1251::decode(bytes);
    // The bytes are copied because the view points into the row's buffer. Past 16 words nothing
    // more is kept; further words are still decoded correctly, only each time anew.
    if (m_classes.size() < 16)
        m_classes.append({bytes.toByteArray(), text});
    return text;
}

QString QueryTreeRows::name(qint32 id, const char* row) const
{
    const QByteArrayView bytes = cp1251::trimmed(m_query.layout().readBytes(row, 2));
    // Identifiers 5 and 1029 both fall into slot 5, and the later one replaces the earlier. The
    // cast keeps the index in range for a negative identifier too.
    NameSlot& slot = m_names[std::size_t(quint32(id) % m_names.size())];
    // The bytes are compared as well as the identifier, so a row with the same identifier but
    // another name gets its own text.
    if (slot.used && slot.id == id && QByteArrayView(slot.raw) == bytes)
        return slot.text;
    slot.id = id;
    slot.used = true;
    slot.raw.resize(bytes.size()); // keeps the slot's buffer
    std::memcpy(slot.raw.data(), bytes.data(), std::size_t(bytes.size()));
    slot.text = cp1251::decode(bytes);
    return slot.text;
}

TData QueryTreeRows::record() const
{
    const char* row = m_query.rowBuffer(m_query.currentRow());
    const MessageLayout& layout = m_query.layout();
    TData data;
    data.ID = layout.isNull(row, 0) ? 0 : qint32(layout.readInteger(row, 0));
    if (!layout.isNull(row, 1))
        data.Class =
            MessageLayout::isText(layout.column(1)) ? classWord(row) : m_query.field(1).asString().trimmed();
    // The identifier must be read before this, as it chooses the name's slot. A null class or name
    // stays empty, and a column that is not text goes through the field, past the cache.
    if (!layout.isNull(row, 2))
        data.Name = MessageLayout::isText(layout.column(2)) ? name(data.ID, row)
                                                            : m_query.field(2).asString().trimmed();
    data.Quantity = layout.isNull(row, 3) ? 0 : layout.readInteger(row, 3);
    return data;
}

void QueryTreeRows::next()
{
    try {
        m_query.next();
    } catch (...) {
        // The rows fetched before the failure are the dataset's still: they
        // are read to the end, and the failure is kept for the caller.
        if (!m_failure)
            m_failure = std::current_exception();
        // An exception from this second call is not caught here and reaches the caller.
        m_query.next();
    }
}

} // namespace tarvela
