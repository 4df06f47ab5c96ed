#pragma once

#include <QFont>

#include <functional>

class QLabel;
class QWidget;

namespace tarvela {

// The small 8-point font the windows were laid out for, in that family where
// it exists and in a close one elsewhere.
QFont smallFont(const QFont& base, bool bold = false);

// The large title font of the tip dialog and the about box: Arial with a
// 21-pixel character height, or a close family.
QFont titleFont(const QFont& base);

// Narrows a widget's font (down to 60 % of its width) until fits() holds: the
// boxes are fixed, and where the font at hand is wider than the one the
// layout was made for, text is narrowed rather than cut off.
void narrowUntil(QWidget* widget, const std::function<bool()>& fits);
// A label's text on one line within its box.
void fitText(QLabel* label);

} // namespace tarvela
