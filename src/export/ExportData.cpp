/*
 * Turns typed values, dates and titles into text and drains a RowReader into memory. The loop in
 * readAllRows() relies on next() returning false at the end, not on total(), which may be unknown.
 */
#include "export/ExportData.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace tarvela {

QString exportText(const ExportValue& value)
{
    if (const auto* number = std::get_if<qint64>(&value))
        return QString::number(*number);
    if (const auto* real = std::get_if<double>(&value)) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as 0.3, with the
        // locale's separator.
        return locale.toString(*real, 'g', 15);
    }
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return {};
}

bool ListRows::next(ExportRow& row)
{
    if (m_next >= m_rows.size())
        return false;
    row = m_rows[m_next++];
    return true;
}

std::vector<ExportRow> readAllRows(RowReader& reader, ExportProgress* progress)
{
    std::vector<ExportRow> rows;
    if (reader.total() > 0)
        rows.reserve(std::size_t(reader.total()));
    ExportRow row;
    while (reader.next(row)) {
        rows.push_back(std::move(row));
        // A moved-from row has unspecified contents, so the reader is given a fresh one.
        row = {};
        // 2500 rows report twice, at 1000 and 2000.
        if (progress && rows.size() % 1000 == 0)
            progress->advance(qint64(rows.size()), reader.total());
    }
    return rows;
}

QString exportDate(const QDateTime& when)
{
    return when.toString(u"dd.MM.yyyy HH:mm"_s);
}

QString ViewTitle::line(const QDateTime& when) const
{
    QStringList parts{subject};
    if (!options.isEmpty())
        parts.append(options);
    parts.append(exportDate(when));
    return parts.join(u" — "_s);
}

} // namespace tarvela
