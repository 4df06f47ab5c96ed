#include "core/CurrentCell.h"

#include "core/Colours.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOption>

namespace tarvela {

void CurrentCellStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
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
    painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
    painter->restore();
}

} // namespace tarvela
