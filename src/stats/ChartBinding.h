#pragma once

#include <QString>

namespace tarvela {

class Dataset;
class PieSeries;

// Binds a pie series to a dataset: emptied when the dataset closes, refilled
// from all its rows (label column as delivered, value column as a floating
// point number, null giving a point that is not drawn) when it opens. The row
// that was current stays current.
void bindSeries(PieSeries& series, Dataset& dataset, const QString& labelColumn, const QString& valueColumn);

// Fills the series from every row of an open dataset.
void fillSeries(PieSeries& series, Dataset& dataset, const QString& labelColumn, const QString& valueColumn);

} // namespace tarvela
