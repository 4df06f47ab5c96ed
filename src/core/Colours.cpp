/*
 * Measures contrast from relative luminance and picks colours that reach a wanted ratio. Both
 * choosers rest on contrastRatio(), which linearises the sRGB channels before weighting them.
 */
#include "core/Colours.h"

#include <cmath>

namespace tarvela {

namespace {

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

constexpr double largeText = 3.0;
constexpr double normalText = 4.5;

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the lighter one first makes the argument order irrelevant; white and black give 1.05
    // / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background)
{
    if (contrastRatio(wanted, background) >= largeText)
        return wanted;
    // Towards white on a dark background, towards black on a light one.
    const bool lighter = luminance(background) < 0.18;
    const QColor hsl = wanted.toHsl();
    const double hue = hsl.hslHueF();
    const double saturation = hsl.hslSaturationF();
    double lightness = hsl.lightnessF();
    for (int step = 0; step < 100; ++step) {
        // The clamp makes the lightness land exactly on 0.0 or 1.0, which the equality tests below
        // rely on to stop. Near the 0.18 split both black and white still give about 4.6, so that
        // end shade reaches normalText.
        lightness = std::clamp(lightness + (lighter ? 0.01 : -0.01), 0.0, 1.0);
        const QColor shade = QColor::fromHslF(hue, saturation, lightness);
        if (contrastRatio(shade, background) >= normalText || lightness == 0.0 || lightness == 1.0)
            return shade.toRgb();
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

QColor textOn(const QColor& background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // A tie goes to black.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

} // namespace tarvela
