/*
 * Paints small pictures with QPainter for a given device pixel ratio and wraps them in icons that
 * draw late. A picture function takes a transparent canvas, draws on it in logical pixels and
 * returns it as a pixmap; the disabled variants are computed pixel by pixel from a finished
 * picture. The icon makers hand a closure to an icon engine, which runs it on first need and keeps
 * the result in a state its clones share.
 */
#include "core/Pictures.h"

#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tarvela::pictures {
namespace {

// A transparent square of size device-independent pixels; a painter on it
// draws in those pixels whatever the ratio.
QImage canvas(int size, qreal ratio)
{
    // At size 16 and ratio 2.0 the image has 32 x 32 device pixels, yet a painter sees 16 x 16
    // units. The fill is needed because a new QImage leaves its pixels uninitialised.
    QImage image(qRound(size * ratio), qRound(size * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// An icon made at its first use: its pictures are drawn when a window first
// paints it or asks for one of its pixmaps, not when the window is built.
// Until then it answers only that it is not null, so that a button lays
// itself out as for any icon.
class DeferredIconEngine final : public QIconEngine
{
public:
    // A set closure means that nothing has been drawn yet; the icon beside it is still empty.
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : m_state(std::make_shared<State>(State{std::move(make), {}}))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    // The size comes in device pixels, as QIcon asks for a pixmap of a ratio above 1.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Dividing turns device pixels back into logical ones: a request for 64 x 64 at scale 2
        // becomes 32 x 32 at ratio 2.
        return icon().pixmap((QSizeF(size) / scale).toSize(), scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("tarvela-deferred"); }
    // Copies share the icon, made once for all of them.
    QIconEngine* clone() const override { return new DeferredIconEngine(m_state); }

private:
    struct State
    {
        std::function<QIcon()> make;
        QIcon icon;
    };

    // Used by clone(): whichever copy is asked first draws for all that share the state.
    explicit DeferredIconEngine(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    // Clearing make marks the drawing as done and frees what the closure captured. If make throws,
    // it stays set and the next call tries again.
    const QIcon& icon()
    {
        if (m_state->make) {
            m_state->icon = m_state->make();
            m_state->make = nullptr;
        }
        return m_state->icon;
    }

    std::shared_ptr<State> m_state;
};

} // namespace

// The shapes are laid out on a fixed 32-unit grid; another size is reached by scaling the finished
// image, so the coordinates do not depend on size.
QPixmap loginPicture(int size, qreal ratio)
{
    QImage image = canvas(32, ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // door frame and leaf
    p.setPen(QPen(QColor(0x4a, 0x2c, 0x10), 1.2));
    p.setBrush(QColor(0x7a, 0x4a, 0x1e));
    p.drawRect(QRectF(15.5, 2.5, 14, 27));
    QLinearGradient wood(17, 0, 28, 0);
    wood.setColorAt(0, QColor(0xd9, 0x9a, 0x4e));
    wood.setColorAt(1, QColor(0xa8, 0x6a, 0x2a));
    p.setBrush(wood);
    p.drawRect(QRectF(17.5, 4.5, 10, 23));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xc8, 0x2f));
    p.drawEllipse(QPointF(19.8, 16.5), 1.4, 1.4);
    // arrow
    QPainterPath arrow;
    // The tip at (16.5, 16) reaches over the door frame, which begins at 15.5, so the arrow has to
    // be drawn after the door.
    arrow.moveTo(1.5, 13);
    arrow.lineTo(9, 13);
    arrow.lineTo(9, 8.5);
    arrow.lineTo(16.5, 16);
    arrow.lineTo(9, 23.5);
    arrow.lineTo(9, 19);
    arrow.lineTo(1.5, 19);
    arrow.closeSubpath();
    QLinearGradient green(0, 8, 0, 24);
    green.setColorAt(0, QColor(0x6c, 0xd0, 0x5a));
    green.setColorAt(1, QColor(0x2a, 0x8a, 0x22));
    p.setPen(QPen(QColor(0x1c, 0x5a, 0x16), 1));
    p.setBrush(green);
    p.drawPath(arrow);
    // The painter must let go of the image before the image is replaced below.
    p.end();
    if (size != 32) {
        image = image.scaled(qRound(size * ratio), qRound(size * ratio), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
        // With the ratio set, size 16 at ratio 2 gives 32 x 32 pixels that are shown as 16 x 16.
        image.setDevicePixelRatio(ratio);
    }
    return QPixmap::fromImage(image);
}

namespace {

// A pie chart with one sector pulled out.
QPixmap statisticsPicture(qreal ratio)
{
    QImage image = canvas(32, ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pie(3, 5, 24, 24);
    const QPen outline(QColor(0x30, 0x30, 0x30), 1);
    // Angles in whole degrees, counted anticlockwise from three o'clock as drawPie counts them.
    struct Sector
    {
        int start, span;
        QColor colour;
    };
    // The spans add up to 130 + 85 + 75 = 290 degrees, from 90 round to 20, and leave the 70
    // degrees from 20 to 90 to the pulled-out sector.
    const Sector sectors[] = {{90, 130, QColor(0x3a, 0x6e, 0xc8)},
                              {220, 85, QColor(0xe8, 0xc2, 0x30)},
                              {305, 75, QColor(0x4c, 0xb0, 0x48)}};
    p.setPen(outline);
    for (const Sector& s : sectors) {
        p.setBrush(s.colour);
        // drawPie takes sixteenths of a degree: 90 becomes 1440.
        p.drawPie(pie, s.start * 16, s.span * 16);
    }
    // the pulled-out sector, moved up and to the right
    p.setBrush(QColor(0xd8, 0x3c, 0x2c));
    p.drawPie(pie.translated(3, -3), 20 * 16, 70 * 16);
    p.end();
    return QPixmap::fromImage(image);
}

// A blue disc with a white letter i (drawn, so no font is needed).
QPixmap infoPicture(int size, qreal ratio)
{
    QImage image = canvas(size, ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling the painter rather than the finished image draws the shapes directly at their final
    // size; at size 16 a unit covers half a logical pixel.
    p.scale(size / 32.0, size / 32.0);
    QRadialGradient blue(QPointF(12, 10), 22);
    blue.setColorAt(0, QColor(0x6a, 0xa8, 0xf0));
    blue.setColorAt(1, QColor(0x1a, 0x4c, 0xa8));
    p.setPen(QPen(QColor(0x10, 0x30, 0x70), 1.2));
    p.setBrush(blue);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9), 2.6, 2.6);
    p.drawRoundedRect(QRectF(13.6, 13.5, 4.8, 12.5), 1.2, 1.2);
    p.end();
    return QPixmap::fromImage(image);
}

// A light bulb.
QPixmap tipPicture(qreal ratio)
{
    QImage image = canvas(16, ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(7, 5), 7);
    glow.setColorAt(0, QColor(0xff, 0xfa, 0xc0));
    glow.setColorAt(1, QColor(0xf0, 0xc0, 0x20));
    p.setPen(QPen(QColor(0x8a, 0x6a, 0x00), 0.9));
    p.setBrush(glow);
    QPainterPath bulb;
    bulb.addEllipse(QRectF(3, 1, 10, 10));
    QPainterPath neck;
    neck.addRect(QRectF(5.5, 9, 5, 2.5));
    // United, the two shapes get one common outline; drawn separately they would show a line where
    // the neck overlaps the bulb.
    p.drawPath(bulb.united(neck));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x80, 0x88));
    p.drawRect(QRectF(5.5, 11.5, 5, 2));
    p.setBrush(QColor(0x58, 0x58, 0x60));
    p.drawRect(QRectF(6.5, 13.5, 3, 1.5));
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

QPixmap toolbarPicture(int index, qreal ratio)
{
    switch (index) {
    case 0:
        return loginPicture(32, ratio);
    case 1:
        return statisticsPicture(ratio);
    default:
        // An index other than 0 and 1 also ends here, so the result is a picture for any value.
        return infoPicture(32, ratio);
    }
}

QList<QPixmap> toolbarOn(qreal ratio)
{
    return {toolbarPicture(0, ratio), toolbarPicture(1, ratio), toolbarPicture(2, ratio)};
}

QList<QPixmap> toolbarOff(qreal ratio)
{
    return disabledLooks(toolbarOn(ratio));
}

QPixmap infoMenuPicture(int index, qreal ratio)
{
    return index == 0 ? tipPicture(ratio) : infoPicture(16, ratio);
}

QList<QPixmap> infoMenu(qreal ratio)
{
    return {infoMenuPicture(0, ratio), infoMenuPicture(1, ratio)};
}

QPixmap disabledLook(const QPixmap& picture)
{
    // Premultiplied pixels hold colours already multiplied by their alpha; in plain ARGB32 the
    // alpha can be changed without touching the colour.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // grey of the same lightness, pulled towards the light background, half faded
            const int grey = 110 + qGray(c) * 120 / 255;
            // Black turns into grey 110 and white into 230. Alpha 255 becomes 153 and 0 stays 0;
            // adding 9 rounds up, so alpha 1 does not vanish.
            line[x] = qRgba(grey, grey, grey, (qAlpha(c) * 6 + 9) / 10);
        }
    }
    return QPixmap::fromImage(image);
}

QList<QPixmap> disabledLooks(const QList<QPixmap>& pictures)
{
    QList<QPixmap> off;
    for (const QPixmap& picture : pictures)
        off.append(disabledLook(picture));
    return off;
}

QPixmap resourcePng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    // A failed read gives a null image and so a null pixmap; nothing is thrown.
    return QPixmap::fromImage(reader.read());
}

QIcon sharpIcon(const std::function<QPixmap(qreal ratio)>& draw)
{
    // The closure holds its own copy of draw, as it may run long after this call. Whatever draw
    // captured by reference must live until then.
    return QIcon(new DeferredIconEngine([draw] {
        QIcon icon;
        for (qreal ratio : iconRatios)
            icon.addPixmap(draw(ratio));
        return icon;
    }));
}

QIcon twoLookIcon(const std::function<QPixmap(qreal ratio)>& on)
{
    return QIcon(new DeferredIconEngine([on] {
        QIcon icon;
        for (qreal ratio : iconRatios) {
            const QPixmap enabled = on(ratio);
            icon.addPixmap(enabled, QIcon::Normal);
            icon.addPixmap(enabled, QIcon::Active);
            // With an explicit disabled pixmap the style does not generate a grey version of its
            // own.
            icon.addPixmap(disabledLook(enabled), QIcon::Disabled);
        }
        return icon;
    }));
}

} // namespace tarvela::pictures
