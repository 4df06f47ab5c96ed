#include "core/Fonts.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace tarvela {

QFont smallFont(const QFont& base, bool bold)
{
    QFont font = base;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed"), base.family()});
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}

void narrowUntil(QWidget* widget, const std::function<bool()>& fits)
{
    QFont font = widget->font();
    for (int stretch = 95; !fits() && stretch >= 60; stretch -= 5) {
        font.setStretch(stretch);
        widget->setFont(font);
    }
}

void fitText(QLabel* label)
{
    narrowUntil(label, [label] {
        return QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width();
    });
}

} // namespace tarvela
