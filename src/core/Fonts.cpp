#include "core/Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>

namespace tarvela {

namespace {

// The first of the families that this machine has, looked up once for each
// list: a family list on every font would make the font database look for
// fallbacks of each missing family again and again. The names are looked up
// in the list of installed families: asking the font database whether it has
// a family resolves a missing one through the system's aliases first, which
// costs more at start-up than everything else the lookup does.
QString firstFamily(std::initializer_list<const char*> names)
{
    const QStringList installed = QFontDatabase::families();
    for (const char* name : names) {
        const QString candidate = QString::fromLatin1(name);
        if (installed.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
    return QString();
}

QString smallFontFamily()
{
    static const QString family = firstFamily(
        {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "DejaVu Sans Condensed"});
    return family;
}

QString titleFontFamily()
{
    static const QString family = firstFamily({"Arial", "Liberation Sans"});
    return family;
}

} // namespace

QFont smallFont(const QFont& base, bool bold)
{
    QFont font = base;
    if (const QString family = smallFontFamily(); !family.isEmpty())
        font.setFamily(family);
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}

QFont titleFont(const QFont& base)
{
    QFont font = base;
    if (const QString family = titleFontFamily(); !family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(21);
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
