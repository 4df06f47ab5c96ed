/*
 * Changes two things the base style draws or supplies and hands everything else on to it. The
 * focus frame of an item view's cell is painted here from the cell's palette and state, and the
 * arrows of a toolbar's extension button are assembled from PNG resources.
 */
#include "core/CurrentCell.h"

#include "core/Colours.h"
#include "core/Pictures.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleOption>

namespace tarvela {

void CurrentCellStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    // A null widget fails the cast too, so a frame drawn without its widget keeps the base look.
    if (element != PE_FrameFocusRect || !qobject_cast<const QAbstractItemView*>(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QColor under =
        option->palette.color(option->state & State_Selected ? QPalette::Highlight : QPalette::Base);
    painter->save();
    QPen pen(textOn(under), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The two-pixel pen is centred on its path, so the inset of 1 keeps the stroke inside the
    // cell: in a cell 100 wide it covers 0 to 2 and 98 to 100.
    painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
    painter->restore();
}

QIcon CurrentCellStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                     const QWidget* widget) const
{
    const bool horizontal = standardIcon == SP_ToolBarHorizontalExtensionButton;
    if (!horizontal && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The sizes and names of Qt's pictures for the button.
    const bool rtl = (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    const QString stem =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-") +
        (horizontal ? (rtl ? QStringLiteral("h-rtl-") : QStringLiteral("h-")) : QStringLiteral("v-"));
    // Both arrays need the same length, or the conditional in the loop below no longer yields an
    // array to iterate.
    const int horizontalSizes[] = {8, 16, 32};
    const int verticalSizes[] = {5, 10, 20};
    QIcon icon;
    for (int size : horizontal ? horizontalSizes : verticalSizes)
        icon.addPixmap(pictures::resourcePng(stem + QString::number(size) + QStringLiteral(".png")));
    return icon;
}

} // namespace tarvela
