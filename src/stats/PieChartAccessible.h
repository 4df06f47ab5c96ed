#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace tarvela {

// The accessible interface of a pie chart: the role Chart, the title as its
// name, and one child per mark (in the order the marks are drawn) that reads
// the class with its count and share, placed where its mark is. The
// description reads all of them at once, for a reader that speaks the focused
// chart. An accessibility factory for QAccessible::installFactory.
QAccessibleInterface* pieChartAccessible(const QString& className, QObject* object);

} // namespace tarvela
