#pragma once

#include <QColor>
#include <QList>
#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

// The rules of the statistics chart that need no window: mark texts, the
// export file name, the order of the points and the geometry of the 3-D pie.
namespace tarvela {

enum class MarkStyle
{
    Count,   // label and value
    Percent, // label and share of the whole
};

struct ChartPoint
{
    QString label;      // as delivered, padding blanks included
    double value = 0.0; // 0 for a null value
    bool drawn = true;  // false for a null value: no slice, no mark
};

// "#,##0.###": thousands grouped, at most three decimals, no trailing zeros.
QString formatValueMark(double value, const QLocale& locale);
// "##0.## %": no grouping, at most two decimals, no trailing zeros, " %" after.
QString formatPercentMark(double percent, const QLocale& locale);
// The share of a value in percent: |value| * 100 / sumOfAbs, or 100 when the sum is 0.
double shareOf(double value, double sumOfAbs);
// The label, one blank and the number (the count, or the share in percent).
// An empty label gives the number alone.
QString markText(const QString& label, double value, double sumOfAbs, MarkStyle style, const QLocale& locale);
// What a screen reader says of a point, whatever the mark style: the label
// without its padding, the count and the share, as the marks write them
// ("Деталь: 24, 40 %").
QString pointReading(const ChartPoint& point, double sumOfAbs, const QLocale& locale);

// Appends ".bmp" unless the name contains ".bmp" anywhere (case-sensitive).
QString bitmapFileName(const QString& chosen);

// Ascending by value; points of equal value keep the order they were added in.
QList<ChartPoint> sortedByValue(QList<ChartPoint> points);
double sumOfAbsoluteValues(const QList<ChartPoint>& points);

// The fixed colours of the slices, used in turn.
const QList<QColor>& slicePalette();

// Geometry of the pie: the view is tilted 45 degrees from above (elevation
// 315), so the top face is an ellipse whose height is cos(45) of its width
// whatever the panel's shape; the side wall is 15 % of the diameter deep.
struct PieSlice
{
    int point = 0;           // index into the sorted points
    double startAngle = 0.0; // degrees, counter-clockwise from 3 o'clock
    double spanAngle = 0.0;
    QColor colour;
};

struct PieMark
{
    int point = 0;
    QString text;
    QRectF box;        // white box with the text
    QPointF lineStart; // on the rim of the top face
    QPointF lineEnd;   // 8 pixels beyond the pie's outline, unless the box had to move
};

struct PieGeometry
{
    static constexpr double tiltDegrees = 45.0;
    static constexpr double depthShare = 0.15;
    static constexpr double lineLength = 8.0;
    static constexpr double markPaddingX = 3.0; // between a mark's frame and its text
    static constexpr double markPaddingY = 1.0;

    QRectF top; // ellipse of the top face; empty only when the area is empty
    double wallHeight = 0.0;
    QList<ChartPoint> points; // sorted
    QList<PieSlice> slices;   // only slices of a share above zero
    QList<PieMark> marks;     // one per drawn point

    QPointF centre() const { return top.center(); }
    // Whether a point lies on the pie as the viewer sees it (top face, wall or bottom).
    bool coversPoint(const QPointF& p) const;
};

using TextMeasure = std::function<QSizeF(const QString&)>;

// Lays the pie and its marks out in area. measure gives the size of a mark's text.
PieGeometry layoutPie(const QList<ChartPoint>& points, MarkStyle style, const QLocale& locale,
                      const QRectF& area, const TextMeasure& measure);

} // namespace tarvela
