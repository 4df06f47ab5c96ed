#pragma once

#include <QList>
#include <QStringList>

class QAction;
class QMenu;

namespace tarvela {

// Adds items that form a radio group with automatic marks: invoking an
// unmarked item marks it and clears the others, invoking the marked item
// clears its mark, leaving the group without a mark.
QList<QAction*> addRadioGroup(QMenu* menu, const QStringList& captions);
// Adds check items whose mark flips when they are invoked.
QList<QAction*> addCheckItems(QMenu* menu, const QStringList& captions);

} // namespace tarvela
