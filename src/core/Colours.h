#pragma once

#include <QColor>

// Colours that stay readable whatever the palette: the windows fix some
// colours of their own (pale yellow identifier columns, a maroon build line,
// blue links, the chart's black title and lines), which a dark palette would
// otherwise put next to light text or on a dark background.
namespace tarvela {

// The contrast of two colours as the accessibility guidelines measure it:
// the ratio of their relative luminances (each plus 0.05), from 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// The colour for text or lines drawn in a wanted colour on a background: the
// wanted colour itself while it stands out as far as large text needs (3:1),
// otherwise the nearest shade of it, lighter on a dark background and darker
// on a light one, that stands out as far as normal text needs (4.5:1).
QColor readableOn(const QColor& wanted, const QColor& background);

// Black or white, whichever stands out more on the background.
QColor textOn(const QColor& background);

} // namespace tarvela
