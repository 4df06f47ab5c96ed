#pragma once

#include <QProxyStyle>

namespace tarvela {

// The style of the program: the application's own, except that the current
// cell of every table, list and tree is drawn plainly, whichever way the
// focus came: a frame of two pixels in black or white, whichever stands out
// on the cell (on the highlight of a selected row, or on the view's
// background), instead of the faint dotted one that a mouse click leaves.
// The arrows of a toolbar's extension button are Qt's own pictures, read
// without asking the image format plug-ins (every toolbar makes that button).
class CurrentCellStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace tarvela
