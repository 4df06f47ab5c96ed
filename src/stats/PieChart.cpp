#include "stats/PieChart.h"

#include "core/Colours.h"
#include "core/Error.h"
#include "core/SafeFile.h"
#include "stats/PieChartAccessible.h"

#include <QAccessible>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarvela {
namespace {

constexpr int bevelWidth = 2; // outer lowered + inner raised, one pixel each
constexpr double topMarginShare = 0.01;
constexpr double titleGap = 2.0;

// The classic dialog font is not on every system; Qt substitutes a sans serif.
QFont titleFont()
{
    QFont font(u"MS Sans Serif"_s, 8);
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont markFont()
{
    QFont font(u"Arial"_s, 8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QColor markTextColour()
{
    return QColor(0, 0, 255);
}

void drawBevels(QPainter& painter, const QRect& r, const QColor& shadow, const QColor& light)
{
    auto frame = [&](const QRect& f, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(f.topLeft(), f.topRight());
        painter.drawLine(f.topLeft(), f.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(f.bottomLeft(), f.bottomRight());
        painter.drawLine(f.topRight(), f.bottomRight());
    };
    frame(r, shadow, light);                        // outer, lowered
    frame(r.adjusted(1, 1, -1, -1), light, shadow); // inner, raised
}

// Angles are in degrees, counter-clockwise. The path follows the top rim from one angle to the
// other, drops to the bottom rim, because arcTo joins its start with a straight line, and returns
// with the opposite sweep. From 180 to 270 it runs from the left end to the front, down, and back
// to the left.
QPainterPath wallPath(const QRectF& top, double wallHeight, double from, double to)
{
    const QRectF bottom = top.translated(0.0, wallHeight);
    QPainterPath path;
    path.arcMoveTo(top, from);
    path.arcTo(top, from, to - from);
    path.arcTo(bottom, to, from - to);
    path.closeSubpath();
    return path;
}

QPainterPath topPath(const QRectF& top, double start, double span)
{
    QPainterPath path;
    // A whole circle drawn as a sector would show a stray radius from the centre to the rim. The
    // small tolerance catches a span that rounding left just under 360.
    if (span >= 360.0 - 1e-9) {
        path.addEllipse(top);
        return path;
    }
    path.moveTo(top.center());
    path.arcTo(top, start, span);
    path.closeSubpath();
    return path;
}

} // namespace

PieSeries::PieSeries(QObject* parent) : QObject(parent) {}

void PieSeries::clear()
{
    m_points.clear();
    Q_EMIT changed();
}

void PieSeries::add(const QString& label, std::optional<double> value)
{
    // The drawn flag is what tells a null from a real zero, since both are stored as 0.0.
    m_points.append(ChartPoint{label, value.value_or(0.0), value.has_value()});
    Q_EMIT changed();
}

void PieSeries::setMarkStyle(MarkStyle style)
{
    m_markStyle = style;
    Q_EMIT changed();
}

PieChart::PieChart(QWidget* parent) : QWidget(parent), m_series(new PieSeries(this))
{
    static const bool readable = [] {
        QAccessible::installFactory(pieChartAccessible);
        return true;
    }();
    Q_UNUSED(readable);
    // The chart takes the focus, so that a screen reader reads it and the
    // context menu keys reach its menu.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_series, &PieSeries::changed, this, qOverload<>(&QWidget::update));
    connect(m_series, &PieSeries::changed, this, [this] {
        // What the chart reads has changed with its points.
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    });
}

void PieChart::setTitle(const QString& title)
{
    m_title = title;
    update();
}

QRectF PieChart::titleArea() const
{
    const QRectF inner = QRectF(rect()).adjusted(bevelWidth, bevelWidth, -bevelWidth, -bevelWidth);
    // One percent of the full height in whole pixels: a height of 329 gives 3.29, rounded to 3.
    const double margin = std::round(height() * topMarginShare);
    const QFontMetricsF metrics(titleFont(), this);
    return QRectF(inner.left(), inner.top() + margin, inner.width(), std::ceil(metrics.height()));
}

QRectF PieChart::plotArea() const
{
    const QRectF inner = QRectF(rect()).adjusted(bevelWidth, bevelWidth, -bevelWidth, -bevelWidth);
    QRectF area = inner;
    // The title's line is reserved even when the title is empty. On a very low widget the top can
    // pass the bottom, which QRectF counts as empty.
    area.setTop(titleArea().bottom() + titleGap);
    return area;
}

PieGeometry PieChart::pieGeometry() const
{
    const QFontMetricsF metrics(markFont(), this);
    return layoutPie(
        m_series->points(), m_series->markStyle(), locale(), plotArea(),
        [&](const QString& text) { return QSizeF(metrics.horizontalAdvance(text), metrics.height()); });
}

QImage PieChart::renderImage(int scale) const
{
    // The device pixel ratio lets paint() go on working in widget coordinates: a chart of 429 by
    // 329 at scale 2 becomes 858 by 658 pixels. The image starts uninitialised and relies on
    // paint() to fill it.
    QImage image(size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    // Same resolution as the screen, so the fonts take the same pixels.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    // Dots per inch become dots per metre: 96 / 0.0254 is about 3779.5, rounded to 3780.
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    QPainter painter(&image);
    paint(painter);
    return image;
}

void PieChart::saveBitmap(const QString& fileName) const
{
    const QString failure = u"Не удалось сохранить рисунок в файл \"%1\": %2"_s;
    // The picture is made whole in memory: a write to the disk that fails is
    // then the safe file's own, told with its cause (an image writer says only
    // that something failed).
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "BMP");
    if (!writer.write(renderImage()))
        throw Error(failure.arg(SafeFile::shownName(fileName), writer.errorString()));
    // Written aside and put in place only when whole, so a failure leaves an old file intact.
    writeFileSafely(fileName, encoded.data(), failure);
}

void PieChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter);
}

void PieChart::paint(QPainter& painter) const
{
    const QPalette& pal = palette();
    const QRect panel = rect();
    painter.fillRect(panel, pal.color(QPalette::Button));
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawBevels(painter, panel, pal.color(QPalette::Dark), pal.color(QPalette::Light));

    // The title and the marks' lines are black, unless the panel is too dark for black.
    const QColor ink = readableOn(Qt::black, pal.color(QPalette::Button));

    // Title.
    painter.setFont(titleFont());
    painter.setPen(ink);
    painter.drawText(titleArea(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_title);

    const PieGeometry g = pieGeometry();
    if (g.top.isEmpty())
        return;

    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPen outline(QColor(0, 0, 0), 1.0);

    // Side walls: only the front half of the rim is visible from above.
    for (const PieSlice& slice : g.slices) {
        const double from = std::max(slice.startAngle, 180.0);
        const double to = std::min(slice.startAngle + slice.spanAngle, 360.0);
        if (to <= from)
            continue;
        QLinearGradient shade(g.top.left(), 0.0, g.top.right(), 0.0);
        shade.setColorAt(0.0, slice.colour.darker(210));
        shade.setColorAt(0.45, slice.colour.darker(135));
        shade.setColorAt(1.0, slice.colour.darker(190));
        painter.setPen(outline);
        painter.setBrush(shade);
        painter.drawPath(wallPath(g.top, g.wallHeight, from, to));
    }

    // Top faces.
    for (const PieSlice& slice : g.slices) {
        QLinearGradient light(g.top.topLeft(), g.top.bottomRight());
        light.setColorAt(0.0, slice.colour.lighter(118));
        light.setColorAt(1.0, slice.colour.darker(108));
        painter.setPen(outline);
        painter.setBrush(light);
        painter.drawPath(topPath(g.top, slice.startAngle, slice.spanAngle));
    }

    // Marks: the connecting lines first, so the boxes cover their ends.
    // Without a slice there is nothing to join a mark to.
    if (!g.slices.isEmpty()) {
        painter.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::FlatCap));
        for (const PieMark& mark : g.marks)
            painter.drawLine(mark.lineStart, mark.lineEnd);
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFont font = markFont();
    const QFontMetricsF metrics(font, this);
    painter.setFont(font);
    for (const PieMark& mark : g.marks) {
        const QRect box = mark.box.toRect();
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(markTextColour());
        painter.drawText(QPointF(box.left() + PieGeometry::markPaddingX,
                                 box.top() + PieGeometry::markPaddingY + metrics.ascent()),
                         mark.text);
    }
}

} // namespace tarvela
