/*
 * Relays one dataset's events to its listeners through a replaceable link: setDataset drops both
 * connections to the old dataset before making new ones, and a destroyed dataset resets the link
 * to null.
 */
#include "data/DataSource.h"

namespace tarvela {

DataSource::DataSource(QString name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

void DataSource::setDataset(Dataset* dataset)
{
    if (m_connection)
        disconnect(m_connection);
    if (m_destroyedConnection)
        disconnect(m_destroyedConnection);
    m_dataset = dataset;
    if (m_dataset) {
        m_connection = connect(m_dataset, &Dataset::dataEvent, this, &DataSource::dataEvent);
        m_destroyedConnection =
            connect(m_dataset, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    }
    Q_EMIT datasetChanged();
}

} // namespace tarvela
