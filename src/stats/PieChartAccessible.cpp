/*
 * Presents the pie chart to screen readers as a chart with one list item per mark. Qt calls
 * pieChartAccessible() to get the chart's interface, and that interface makes the items when they
 * are first asked for. Neither keeps texts or boxes: each such query goes through readingsOf(),
 * which lays the pie out anew, so answers follow the current points and size. An item knows just
 * its chart and its position.
 */
#include "stats/PieChartAccessible.h"

#include "stats/PieChart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// What the marks say, read from the same layout that draws them.
struct Readings
{
    // Runs parallel to boxes: the same index means the same mark in both.
    QStringList texts;
    QList<QRectF> boxes; // in the chart's coordinates
};

Readings readingsOf(const PieChart& chart)
{
    const PieGeometry g = chart.pieGeometry();
    const double sum = sumOfAbsoluteValues(g.points);
    Readings r;
    for (const PieMark& mark : g.marks) {
        // mark.point indexes the sorted points of this layout, not the series. It can also differ
        // from the mark's own position, as null points have no mark.
        r.texts.append(pointReading(g.points.at(mark.point), sum, chart.locale()));
        r.boxes.append(mark.box);
    }
    return r;
}

// Stands for a place in the list of marks, not for a certain point: after the data change it reads
// whatever mark now has that place. The QPointer turns null when the chart is destroyed, so the
// methods that use the chart test it first.
class PieMarkAccessible : public QAccessibleInterface
{
public:
    PieMarkAccessible(PieChart* chart, int index) : m_chart(chart), m_index(index) {}

    // If five marks shrink to three, the items at 3 and 4 become invalid, and valid again should
    // the count grow back.
    bool isValid() const override { return m_chart && m_index < readingsOf(*m_chart).texts.size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_chart ? m_chart->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_chart); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_chart || t != QAccessible::Name)
            return {};
        return readingsOf(*m_chart).texts.value(m_index);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!m_chart)
            return {};
        // value() gives an empty rectangle for an index past the end. toAlignedRect() rounds
        // outwards, so the whole box is covered, and the corner is then mapped because
        // accessibility works in screen coordinates.
        const QRect box = readingsOf(*m_chart).boxes.value(m_index).toAlignedRect();
        return QRect(m_chart->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !m_chart || !m_chart->isVisible();
        return state;
    }

private:
    QPointer<PieChart> m_chart;
    int m_index;
};

class PieChartAccessibleImpl : public QAccessibleWidget
{
public:
    explicit PieChartAccessibleImpl(PieChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
    ~PieChartAccessibleImpl() override
    {
        // The items live in Qt's registry under their ids, and deleting by id removes both the
        // entry and the object.
        for (QAccessible::Id id : std::as_const(m_marks))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        // A name or description set on the widget itself wins, because the call then falls through
        // to the base class.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return chart()->title();
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
            const QStringList texts = readingsOf(*chart()).texts;
            return texts.isEmpty() ? u"Нет данных"_s : texts.join(u"; "_s);
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return int(readingsOf(*chart()).texts.size()); }

    QAccessibleInterface* child(int index) const override
    {
        // This check keeps the loop below from registering items for marks that do not exist. The
        // loop also fills the places before index, so that position i in m_marks is mark i: asking
        // first for child 3 makes 0 to 3.
        if (index < 0 || index >= childCount())
            return nullptr;
        // Made once for each place and kept; a mark that is gone reads as invalid.
        while (m_marks.size() <= index)
            m_marks.append(QAccessible::registerAccessibleInterface(
                new PieMarkAccessible(chart(), int(m_marks.size()))));
        return QAccessible::accessibleInterface(m_marks.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (qsizetype i = 0; i < m_marks.size(); ++i)
            if (QAccessible::accessibleInterface(m_marks.at(i)) == child)
                return i < childCount() ? int(i) : -1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Boxes are in chart coordinates, so the screen position is mapped first. Slices are not
        // children, and a point over one outside any box gives null.
        const QPoint at = chart()->mapFromGlobal(QPoint(x, y));
        const QList<QRectF> boxes = readingsOf(*chart()).boxes;
        for (qsizetype i = 0; i < boxes.size(); ++i)
            if (boxes.at(i).contains(at))
                return child(int(i));
        return nullptr;
    }

private:
    PieChart* chart() const { return static_cast<PieChart*>(widget()); }

    // Mutable because the const child() adds to it on demand.
    mutable QList<QAccessible::Id> m_marks;
};

} // namespace

QAccessibleInterface* pieChartAccessible(const QString&, QObject* object)
{
    // Any other object gives null, which leaves it to Qt's remaining factories.
    auto* chart = qobject_cast<PieChart*>(object);
    return chart ? new PieChartAccessibleImpl(chart) : nullptr;
}

} // namespace tarvela
