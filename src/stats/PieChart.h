#pragma once

#include "stats/ChartLogic.h"

#include <QImage>
#include <QObject>
#include <QWidget>

#include <optional>

class QPainter;

namespace tarvela {

// The points of one pie and the style of their marks. Every change repaints the chart.
class PieSeries : public QObject
{
    Q_OBJECT

public:
    explicit PieSeries(QObject* parent = nullptr);

    void clear();
    // A null value (nullopt) gives a point of value 0 that is neither drawn nor marked.
    void add(const QString& label, std::optional<double> value);
    const QList<ChartPoint>& points() const { return m_points; }
    int count() const { return int(m_points.size()); }

    MarkStyle markStyle() const { return m_markStyle; }
    void setMarkStyle(MarkStyle style);

Q_SIGNALS:
    void changed();

private:
    QList<ChartPoint> m_points;
    MarkStyle m_markStyle = MarkStyle::Count;
};

// A three-dimensional pie chart with a title and marks, on a bevelled panel.
class PieChart : public QWidget
{
    Q_OBJECT

public:
    explicit PieChart(QWidget* parent = nullptr);

    PieSeries* series() const { return m_series; }
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    // The chart exactly as the widget shows it, at the widget's size; with a
    // scale above 1 drawn with that many times the pixels (for paper).
    QImage renderImage(int scale = 1) const;
    // Writes renderImage() as a Windows bitmap, replacing any file of that
    // name; throws tarvela::Error naming the file and the reason.
    void saveBitmap(const QString& fileName) const;

    // Where the title, and below it the pie with its marks, are drawn.
    QRectF titleArea() const;
    QRectF plotArea() const;
    PieGeometry pieGeometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paint(QPainter& painter) const;

    PieSeries* m_series;
    QString m_title;
};

} // namespace tarvela
