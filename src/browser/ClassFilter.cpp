/*
 * Turns the chosen mechanism classes into filter text, using one table in the order of the flags.
 */
#include "browser/ClassFilter.h"

namespace tarvela {

namespace {

const MechanismClassInfo classes[ClassCount] = {
    {u"Прибор", u"(Class = 'Прибор')", u"Приборы"},
    {u"Модуль", u"(Class = 'Модуль')", u"Модули"},
    {u"Узел", u"(Class = 'Узел')", u"Узлы"},
    {u"Деталь", u"(Class = 'Деталь')", u"Детали"},
    {u"Материал", u"(Class = 'Материал')", u"Материалы"},
};

} // namespace

const MechanismClassInfo& mechanismClass(int index)
{
    // The index must be 0 to ClassCount - 1.
    return classes[index];
}

QString BuildClassFilter(const ClassFlags& flags)
{
    QString text;
    for (int i = 0; i < ClassCount; ++i) {
        if (flags[std::size_t(i)]) {
            text += QStringLiteral(" OR ");
            text += QString::fromUtf16(classes[i].condition);
        }
    }
    // Drops the leading " OR ", four characters: flags 0 and 2 leave "(Class = 'Прибор') OR (Class
    // = 'Узел')".
    if (!text.isEmpty())
        text.remove(0, 4);
    if (text.isEmpty())
        text = QStringLiteral("(0=1)");
    return text;
}

} // namespace tarvela
