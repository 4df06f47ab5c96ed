#include "stats/ChartLogic.h"

#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

namespace tarvela {
namespace {

// Drops trailing zeros of the fraction and a decimal point left alone.
QString stripFraction(QString text, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    const QString zero = locale.zeroDigit();
    if (point.isEmpty() || !text.contains(point))
        return text;
    while (text.endsWith(zero))
        text.chop(zero.size());
    if (text.endsWith(point))
        text.chop(point.size());
    return text;
}

// A negative number that rounds to zero is shown as zero, without its sign.
QString dropNegativeZero(const QString& text, const QLocale& locale)
{
    const QString minus = locale.negativeSign();
    if (!minus.isEmpty() && text.startsWith(minus)) {
        const QString rest = text.mid(minus.size());
        bool ok = false;
        if (locale.toDouble(rest, &ok) == 0.0 && ok)
            return rest;
    }
    return text;
}

QString formatNumber(double value, const QLocale& locale, int decimals, bool grouped)
{
    QLocale format = locale;
    QLocale::NumberOptions options = locale.numberOptions();
    options.setFlag(QLocale::OmitGroupSeparator, !grouped);
    format.setNumberOptions(options);
    return dropNegativeZero(stripFraction(format.toString(value, 'f', decimals), format), format);
}

} // namespace

QString formatValueMark(double value, const QLocale& locale)
{
    return formatNumber(value, locale, 3, true);
}

QString formatPercentMark(double percent, const QLocale& locale)
{
    return formatNumber(percent, locale, 2, false) + u" %"_s;
}

double shareOf(double value, double sumOfAbs)
{
    return sumOfAbs == 0.0 ? 100.0 : std::abs(value) * 100.0 / sumOfAbs;
}

QString markText(const QString& label, double value, double sumOfAbs, MarkStyle style, const QLocale& locale)
{
    const QString number = style == MarkStyle::Count ? formatValueMark(value, locale)
                                                     : formatPercentMark(shareOf(value, sumOfAbs), locale);
    return label.isEmpty() ? number : label + u' ' + number;
}

QString pointReading(const ChartPoint& point, double sumOfAbs, const QLocale& locale)
{
    const QString numbers = formatValueMark(point.value, locale) + u", "_s +
                            formatPercentMark(shareOf(point.value, sumOfAbs), locale);
    const QString label = point.label.trimmed();
    return label.isEmpty() ? numbers : label + u": "_s + numbers;
}

QString bitmapFileName(const QString& chosen)
{
    const QString extension = u".bmp"_s;
    return chosen.contains(extension, Qt::CaseSensitive) ? chosen : chosen + extension;
}

QList<ChartPoint> sortedByValue(QList<ChartPoint> points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint& a, const ChartPoint& b) { return a.value < b.value; });
    return points;
}

double sumOfAbsoluteValues(const QList<ChartPoint>& points)
{
    double sum = 0.0;
    for (const ChartPoint& p : points)
        sum += std::abs(p.value);
    return sum;
}

const QList<QColor>& slicePalette()
{
    static const QList<QColor> palette = {
        QColor(0xE5, 0x39, 0x35), // red
        QColor(0x43, 0xA0, 0x47), // green
        QColor(0xFD, 0xD8, 0x35), // yellow
        QColor(0x1E, 0x88, 0xE5), // blue
        QColor(0x8E, 0x24, 0xAA), // purple
        QColor(0xFB, 0x8C, 0x00), // orange
        QColor(0x00, 0xAC, 0xC1), // cyan
        QColor(0xD8, 0x1B, 0x60), // pink
        QColor(0xC0, 0xCA, 0x33), // lime
        QColor(0x6D, 0x4C, 0x41), // brown
        QColor(0x39, 0x49, 0xAB), // indigo
        QColor(0x9E, 0x9E, 0x9E), // grey
    };
    return palette;
}

bool PieGeometry::coversPoint(const QPointF& p) const
{
    if (top.isEmpty())
        return false;
    const double rx = top.width() / 2.0;
    const double ry = top.height() / 2.0;
    const QPointF c = top.center();
    const double ex = (p.x() - c.x()) / rx;
    const double eyTop = (p.y() - c.y()) / ry;
    const double eyBottom = (p.y() - c.y() - wallHeight) / ry;
    return ex * ex + eyTop * eyTop <= 1.0 || ex * ex + eyBottom * eyBottom <= 1.0 ||
           (std::abs(ex) <= 1.0 && p.y() >= c.y() && p.y() <= c.y() + wallHeight);
}

namespace {

constexpr double markPaddingX = PieGeometry::markPaddingX;
constexpr double markPaddingY = PieGeometry::markPaddingY;
constexpr double edgeGap = 2.0;

struct MarkSeed
{
    int point;
    QString text;
    QSizeF size;
    double angle; // degrees, middle of the slice
};

// Lays out the pie of horizontal radius rx around centre, with every mark
// at the end of its line; marks may still cover one another.
void placeMarks(PieGeometry& g, const QList<MarkSeed>& seeds, double rx, const QPointF& centre)
{
    const double tilt = qDegreesToRadians(PieGeometry::tiltDegrees);
    const double ry = rx * std::cos(tilt);
    g.wallHeight = PieGeometry::depthShare * 2.0 * rx * std::sin(tilt);
    g.top = QRectF(centre.x() - rx, centre.y() - ry, 2.0 * rx, 2.0 * ry);
    g.marks.clear();
    for (const MarkSeed& seed : seeds) {
        const double a = qDegreesToRadians(seed.angle);
        const QPointF dir(std::cos(a), -std::sin(a));
        const QPointF start(centre.x() + rx * dir.x(), centre.y() + ry * dir.y());
        // Walk out of the pie's outline (in front the wall hides the rim).
        double t = 0.0;
        const double limit = g.wallHeight + ry + 4.0;
        while (t < limit && g.coversPoint(start + t * dir))
            t += 0.25;
        const QPointF end = start + (t + PieGeometry::lineLength) * dir;

        // The box touches the line's end on the side facing the pie.
        const double w = seed.size.width();
        const double h = seed.size.height();
        constexpr double far = std::numeric_limits<double>::max();
        const double tx = std::abs(dir.x()) > 1e-9 ? w / 2.0 / std::abs(dir.x()) : far;
        const double ty = std::abs(dir.y()) > 1e-9 ? h / 2.0 / std::abs(dir.y()) : far;
        const QPointF boxCentre = end + std::min(tx, ty) * dir;
        const QRectF box(std::round(boxCentre.x() - w / 2.0), std::round(boxCentre.y() - h / 2.0), w, h);
        g.marks.append(PieMark{seed.point, seed.text, box, start, end});
    }
}

void moveBox(PieMark& mark, const QRectF& box)
{
    if (box == mark.box)
        return;
    mark.box = box;
    mark.lineEnd = QPointF(std::clamp(mark.lineEnd.x(), box.left(), box.right()),
                           std::clamp(mark.lineEnd.y(), box.top(), box.bottom()));
}

// Moves marks that would cover one another up or down, away from the pie's
// middle; marks nearer the middle keep their places.
void separateMarks(PieGeometry& g)
{
    // Beyond a hundred marks nobody reads them; do not spend time on it.
    if (g.marks.size() > 100)
        return;
    const double middle = g.top.center().y() + g.wallHeight / 2.0;
    QList<int> order(g.marks.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::abs(g.marks.at(a).box.center().y() - middle) <
               std::abs(g.marks.at(b).box.center().y() - middle);
    });
    QList<QRectF> placed;
    for (int index : order) {
        PieMark& mark = g.marks[index];
        QRectF box = mark.box;
        const bool down = box.center().y() >= middle;
        for (qsizetype tries = 0; tries <= placed.size(); ++tries) {
            const auto other = std::find_if(placed.begin(), placed.end(),
                                            [&](const QRectF& r) { return r.intersects(box); });
            if (other == placed.end())
                break;
            if (down)
                box.moveTop(other->bottom() + 1.0);
            else
                box.moveBottom(other->top() - 1.0);
        }
        moveBox(mark, box);
        placed.append(box);
    }
}

// The pie with its wall and all marks.
QRectF extent(const PieGeometry& g)
{
    QRectF all = g.top.united(g.top.translated(0.0, g.wallHeight));
    for (const PieMark& mark : g.marks)
        all = all.united(mark.box);
    return all;
}

void translate(PieGeometry& g, const QPointF& offset)
{
    g.top.translate(offset);
    for (PieMark& mark : g.marks) {
        mark.box.translate(offset);
        mark.lineStart += offset;
        mark.lineEnd += offset;
    }
}

QRectF clampInto(QRectF box, const QRectF& bounds)
{
    if (box.right() > bounds.right())
        box.moveRight(bounds.right());
    if (box.bottom() > bounds.bottom())
        box.moveBottom(bounds.bottom());
    if (box.left() < bounds.left())
        box.moveLeft(bounds.left());
    if (box.top() < bounds.top())
        box.moveTop(bounds.top());
    return box;
}

QColor colourFor(int slice, int sliceCount)
{
    const QList<QColor>& palette = slicePalette();
    const int n = int(palette.size());
    int index = slice % n;
    // The last slice meets the first one: give it a colour unlike both neighbours.
    if (sliceCount > 1 && slice == sliceCount - 1 && index == 0)
        index = (slice - 1) % n == 1 ? 2 : 1;
    return palette.at(index);
}

} // namespace

PieGeometry layoutPie(const QList<ChartPoint>& points, MarkStyle style, const QLocale& locale,
                      const QRectF& area, const TextMeasure& measure)
{
    PieGeometry g;
    g.points = sortedByValue(points);
    if (area.width() <= 0.0 || area.height() <= 0.0)
        return g;

    const double sum = sumOfAbsoluteValues(g.points);
    QList<MarkSeed> seeds;
    QList<PieSlice> slices;
    double angle = 0.0;
    for (int i = 0; i < g.points.size(); ++i) {
        const ChartPoint& p = g.points.at(i);
        if (!p.drawn)
            continue;
        const double span = sum > 0.0 ? std::abs(p.value) / sum * 360.0 : 0.0;
        if (span > 0.0)
            slices.append(PieSlice{i, angle, span, QColor()});
        const QString text = markText(p.label, p.value, sum, style, locale);
        const QSizeF textSize = measure(text);
        const QSizeF boxSize(std::ceil(textSize.width() + 2.0 * markPaddingX),
                             std::ceil(textSize.height() + 2.0 * markPaddingY));
        seeds.append(MarkSeed{i, text, boxSize, angle + span / 2.0});
        angle += span;
    }
    // With nothing to draw (every value 0) the marks stand evenly around the
    // empty place of the pie instead of on top of one another.
    if (slices.isEmpty()) {
        for (int i = 0; i < seeds.size(); ++i)
            seeds[i].angle = (i + 0.5) * 360.0 / double(seeds.size());
    }
    for (int i = 0; i < slices.size(); ++i)
        slices[i].colour = colourFor(i, int(slices.size()));
    g.slices = slices;

    // The largest pie that fits with all its marks, found by bisection; the
    // whole picture is then centred in the area.
    const QRectF bounds = area.adjusted(edgeGap, edgeGap, -edgeGap, -edgeGap);
    auto fits = [&](double rx) {
        placeMarks(g, seeds, rx, QPointF(0.0, 0.0));
        separateMarks(g);
        const QRectF e = extent(g);
        return e.width() <= bounds.width() && e.height() <= bounds.height();
    };
    const double tilt = qDegreesToRadians(PieGeometry::tiltDegrees);
    const double heightPerRadius = 2.0 * std::cos(tilt) + 2.0 * PieGeometry::depthShare * std::sin(tilt);
    // Even without marks the pie leaves a fifth of the room free around it.
    const double largest =
        std::max(1.0, std::floor(0.8 * std::min(bounds.width() / 2.0, bounds.height() / heightPerRadius)));
    const double smallest = std::min(largest, 4.0);
    double rx = largest;
    if (!fits(largest)) {
        double lo = smallest;
        double hi = largest;
        while (hi - lo > 0.5) {
            const double mid = (lo + hi) / 2.0;
            (fits(mid) ? lo : hi) = mid;
        }
        rx = std::floor(lo);
    }
    rx = std::max(rx, smallest);
    fits(rx);
    const QPointF offset = bounds.center() - extent(g).center();
    translate(g, QPointF(std::round(offset.x()), std::round(offset.y())));
    // Whatever still sticks out (a panel too small for its marks) is pulled in.
    for (PieMark& mark : g.marks)
        moveBox(mark, clampInto(mark.box, bounds));
    return g;
}

} // namespace tarvela
