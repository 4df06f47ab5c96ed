/*
 * Fills menus with checkable items and returns them in caption order, so that callers can pick an
 * action by position. The radio group is the plain check items put under one action group.
 */
#include "browser/Menus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace tarvela {

QList<QAction*> addRadioGroup(QMenu* menu, const QStringList& captions)
{
    // The menu owns the group, which therefore lives as long as its items' menu.
    auto* group = new QActionGroup(menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const QList<QAction*> items = addCheckItems(menu, captions);
    for (QAction* a : items)
        group->addAction(a);
    return items;
}

QList<QAction*> addCheckItems(QMenu* menu, const QStringList& captions)
{
    QList<QAction*> items;
    for (const QString& caption : captions) {
        QAction* a = menu->addAction(caption);
        a->setCheckable(true);
        items.append(a);
    }
    return items;
}

} // namespace tarvela
