#pragma once

#include "data/Dataset.h"

#include <QObject>

namespace tarvela {

// Passes a dataset's events on to the views bound to it and to detail queries.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(QString name, QObject* parent = nullptr);
    // Null once the dataset is destroyed (views may outlive it at program end).
    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset);

Q_SIGNALS:
    void dataEvent(tarvela::DataEvent event);
    void datasetChanged();

private:
    Dataset* m_dataset = nullptr;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_destroyedConnection;
};

} // namespace tarvela
