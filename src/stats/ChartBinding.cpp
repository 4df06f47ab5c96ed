/*
 * Copies rows of a dataset into a pie series, either once on request or each time the dataset
 * reports that it has opened.
 */
#include "stats/ChartBinding.h"

#include "data/Dataset.h"
#include "stats/PieChart.h"

namespace tarvela {

void fillSeries(PieSeries& series, Dataset& dataset, const QString& labelColumn, const QString& valueColumn)
{
    // Cleared before the test, so a closed dataset leaves the series empty rather than with old
    // points.
    series.clear();
    if (!dataset.isActive())
        return;
    const Field& label = dataset.fieldByName(labelColumn);
    const Field& value = dataset.fieldByName(valueColumn);
    dataset.fetchAll();
    for (int row = 0; row < dataset.rowCount(); ++row) {
        const QVariant v = value.valueAt(row);
        series.add(label.asStringAt(row), v.isNull() ? std::nullopt : std::optional<double>(v.toDouble()));
    }
}

void bindSeries(PieSeries& series, Dataset& dataset, const QString& labelColumn, const QString& valueColumn)
{
    // Binding does not fill the series: a dataset already open needs its own fillSeries() call.
    // With the series as context object, the connection ends when either object is destroyed, so
    // the captured references are not used afterwards.
    QObject::connect(&dataset, &Dataset::dataEvent, &series,
                     [&series, &dataset, labelColumn, valueColumn](DataEvent event) {
                         if (event == DataEvent::Opened)
                             fillSeries(series, dataset, labelColumn, valueColumn);
                         else if (event == DataEvent::Closed)
                             series.clear();
                     });
}

} // namespace tarvela
