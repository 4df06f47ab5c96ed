/*
 * Checks the texts, file names and geometry behind the statistics chart without opening a window.
 * Tables of rows feed the functions that make a mark, a reading or a file name, while the layout
 * tests hand points, an area and a way of measuring text to layoutPie() and examine the slices and
 * marks it returns. Locale and text measure are given explicitly, so the expected values are the
 * same on every machine.
 */
#include "stats/ChartLogic.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace tarvela;

// Needed for the MarkStyle column of markTexts_data, whose cells travel through Qt's meta-type
// system.
Q_DECLARE_METATYPE(tarvela::MarkStyle)

namespace {

QLocale russian()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// A fixed measure, so layouts do not depend on the fonts of the machine.
QSizeF measure(const QString& text)
{
    // Seven units a character and 13 in height: "Узел 1" with its 6 characters measures 42 by 13.
    return QSizeF(7.0 * text.size(), 13.0);
}

// The label carries the place in the input list, so a point can still be recognised after the
// layout has sorted by value.
QList<ChartPoint> pointsOf(const QList<double>& values)
{
    QList<ChartPoint> points;
    for (int i = 0; i < values.size(); ++i)
        points.append(ChartPoint{u"Класс %1"_s.arg(i), values.at(i), true});
    return points;
}

// Divides by the length, so the vector must not be zero; the lines of the marks that it is used on
// have a length.
QPointF unit(const QPointF& v)
{
    const double length = std::hypot(v.x(), v.y());
    return v / length;
}

} // namespace

// The first four tests deal with texts, names and order; the others go through layoutPie().
class TestStatsLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markTexts_data();
    void markTexts();
    void pointReadings_data();
    void pointReadings();
    void bitmapNames_data();
    void bitmapNames();
    void sortingKeepsOrderOfEqualValues();
    void slicesFollowAbsoluteShares();
    void nullAndZeroPoints();
    void pieKeepsItsShape_data();
    void pieKeepsItsShape();
    void linesReachBeyondTheRim_data();
    void linesReachBeyondTheRim();
    void marksStayInsideAndApart_data();
    void marksStayInsideAndApart();
    void emptySeriesHasNothingToDraw();
    void hugeSeriesStaysInside();
};

void TestStatsLogic::markTexts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("sum");
    QTest::addColumn<MarkStyle>("style");
    QTest::addColumn<QString>("expected");

    const QLocale ru = russian();
    const QLocale en = english();
    // The Russian separator is a kind of blank that is easily mistaken for a plain space, so it is
    // taken from the locale and not typed. The check after it stops the rows if the locale data is
    // not the Russian one.
    const QString nbsp = ru.groupSeparator();
    QVERIFY(!nbsp.isEmpty() && nbsp != u","_s);
    const MarkStyle count = MarkStyle::Count;
    const MarkStyle percent = MarkStyle::Percent;

    QTest::newRow("ru 1 of 3 percent") << ru << u"Узел"_s << 1.0 << 3.0 << percent << u"Узел 33,33 %"_s;
    QTest::newRow("ru 2 of 3 percent") << ru << u"Узел"_s << 2.0 << 3.0 << percent << u"Узел 66,67 %"_s;
    QTest::newRow("en 1 of 3 percent") << en << u"Узел"_s << 1.0 << 3.0 << percent << u"Узел 33.33 %"_s;
    QTest::newRow("en 2 of 3 percent") << en << u"Узел"_s << 2.0 << 3.0 << percent << u"Узел 66.67 %"_s;
    QTest::newRow("ru count 1") << ru << u"Узел"_s << 1.0 << 3.0 << count << u"Узел 1"_s;
    QTest::newRow("ru count 2") << ru << u"Узел"_s << 2.0 << 3.0 << count << u"Узел 2"_s;
    QTest::newRow("en count 2") << en << u"Узел"_s << 2.0 << 3.0 << count << u"Узел 2"_s;
    // With a sum of 0 there is nothing to divide by, and the share is given as 100. A zero beside
    // other values, as in the row "ru zero among others", is an ordinary 0 %.
    QTest::newRow("ru all zero") << ru << u"Деталь"_s << 0.0 << 0.0 << percent << u"Деталь 100 %"_s;
    QTest::newRow("en all zero") << en << u"Деталь"_s << 0.0 << 0.0 << percent << u"Деталь 100 %"_s;
    QTest::newRow("ru zero among others") << ru << u"Деталь"_s << 0.0 << 5.0 << percent << u"Деталь 0 %"_s;
    QTest::newRow("ru grouped") << ru << u"Деталь"_s << 1234567.5 << 0.0 << count
                                << (u"Деталь 1"_s + nbsp + u"234"_s + nbsp + u"567,5"_s);
    QTest::newRow("en grouped") << en << u"Деталь"_s << 1234567.5 << 0.0 << count << u"Деталь 1,234,567.5"_s;
    QTest::newRow("en thousand") << en << u"A"_s << 1000.0 << 0.0 << count << u"A 1,000"_s;
    QTest::newRow("en below thousand") << en << u"A"_s << 999.0 << 0.0 << count << u"A 999"_s;
    // Grouping has to come after rounding: 999.9996 becomes 1000 at three places and only then
    // needs a separator.
    QTest::newRow("en rounds up into a group") << en << u"A"_s << 999.9996 << 0.0 << count << u"A 1,000"_s;
    QTest::newRow("ru three places") << ru << u"A"_s << 2.34567 << 0.0 << count << u"A 2,346"_s;
    QTest::newRow("en three places") << en << u"A"_s << 2.34567 << 0.0 << count << u"A 2.346"_s;
    // Rounded to three places this is 2.100, and the zeros at the end are dropped.
    QTest::newRow("ru trailing zeros dropped") << ru << u"A"_s << 2.1004 << 0.0 << count << u"A 2,1"_s;
    QTest::newRow("ru one place") << ru << u"A"_s << 2.5 << 0.0 << count << u"A 2,5"_s;
    QTest::newRow("ru whole number") << ru << u"A"_s << 3.0 << 0.0 << count << u"A 3"_s;
    QTest::newRow("ru negative") << ru << u"A"_s << -1500.25 << 0.0 << count
                                 << (u"A -1"_s + nbsp + u"500,25"_s);
    QTest::newRow("en negative") << en << u"A"_s << -1500.25 << 0.0 << count << u"A -1,500.25"_s;
    // Rounds to zero from below, and the minus sign must go with it: "A 0" and not "A -0".
    QTest::newRow("en negative rounds to zero") << en << u"A"_s << -0.0001 << 0.0 << count << u"A 0"_s;
    QTest::newRow("ru percent two places") << ru << u"A"_s << 1.0 << 7.0 << percent << u"A 14,29 %"_s;
    QTest::newRow("ru percent one place") << ru << u"A"_s << 1.0 << 8.0 << percent << u"A 12,5 %"_s;
    QTest::newRow("ru percent whole") << ru << u"A"_s << 1.0 << 4.0 << percent << u"A 25 %"_s;
    // 12345 / 1000 * 100 = 1234.5. Unlike counts, percentages get no separator between the
    // thousands.
    QTest::newRow("ru percent not grouped")
        << ru << u"A"_s << 12345.0 << 1000.0 << percent << u"A 1234,5 %"_s;
    // The share uses the absolute value, in line with the slices, so -1 of 3 reads 33.33 and not
    // -33.33.
    QTest::newRow("en percent of negative") << en << u"A"_s << -1.0 << 3.0 << percent << u"A 33.33 %"_s;
    // The label ends in 14 blanks and the joining blank comes on top, which makes 15 before the
    // number.
    QTest::newRow("label padding kept")
        << ru << u"Деталь              "_s << 5.0 << 5.0 << count << u"Деталь               5"_s;
    QTest::newRow("leading blanks kept")
        << ru << u"  Узел  "_s << 1.0 << 4.0 << percent << u"  Узел   25 %"_s;
    // An empty label brings no joining blank either. A label of one blank is not empty, so the
    // next row has two blanks before the 5.
    QTest::newRow("empty label") << ru << QString() << 5.0 << 5.0 << count << u"5"_s;
    QTest::newRow("blank label") << ru << u" "_s << 5.0 << 5.0 << count << u"  5"_s;
}

void TestStatsLogic::markTexts()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, label);
    QFETCH(double, value);
    QFETCH(double, sum);
    QFETCH(MarkStyle, style);
    QFETCH(QString, expected);
    QCOMPARE(markText(label, value, sum, style, locale), expected);
}

void TestStatsLogic::pointReadings_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("sum");
    QTest::addColumn<QString>("expected");
    const QLocale ru = russian();
    const QLocale en = english();
    // What a screen reader says: the class without its padding, its count and its share, whatever the marks
    // show.
    QTest::newRow("padded label") << ru << u"Деталь              "_s << 24.0 << 60.0 << u"Деталь: 24, 40 %"_s;
    QTest::newRow("share with two places") << ru << u"Узел"_s << 1.0 << 3.0 << u"Узел: 1, 33,33 %"_s;
    QTest::newRow("english separators") << en << u"Узел"_s << 1.0 << 3.0 << u"Узел: 1, 33.33 %"_s;
    // The count is grouped as in the marks, and the whole of the sum gives a share of 100 without
    // decimal places.
    QTest::newRow("thousands grouped") << ru << u"Материал"_s << 12345.0 << 12345.0
                                       << u"Материал: 12"_s + ru.groupSeparator() + u"345, 100 %"_s;
    QTest::newRow("all zero") << ru << u"Прибор"_s << 0.0 << 0.0 << u"Прибор: 0, 100 %"_s;
    // Only blanks: trimming leaves nothing, and the colon goes along with the label.
    QTest::newRow("no label") << ru << u"   "_s << 2.0 << 4.0 << u"2, 50 %"_s;
}

void TestStatsLogic::pointReadings()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, label);
    QFETCH(double, value);
    QFETCH(double, sum);
    QFETCH(QString, expected);
    QCOMPARE(pointReading(ChartPoint{label, value, true}, sum, locale), expected);
}

void TestStatsLogic::bitmapNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << u"chart"_s << u"chart.bmp"_s;
    QTest::newRow("bmp") << u"chart.bmp"_s << u"chart.bmp"_s;
    QTest::newRow("upper case BMP") << u"chart.BMP"_s << u"chart.BMP.bmp"_s;
    QTest::newRow(".bmp inside") << u"chart.bmp.old"_s << u"chart.bmp.old"_s;
    QTest::newRow("folder with .bmp")
        << u"/home/user/pictures.bmp/chart"_s << u"/home/user/pictures.bmp/chart"_s;
    // The folder is in capitals and so does not count as holding ".bmp"; the name gets its
    // extension here, unlike in the row before.
    QTest::newRow("folder with .BMP")
        << u"/home/user/pictures.BMP/chart"_s << u"/home/user/pictures.BMP/chart.bmp"_s;
    // The dot belongs to what is looked for, so the letters alone at the end do not count.
    QTest::newRow("bmp without dot") << u"chartbmp"_s << u"chartbmp.bmp"_s;
    QTest::newRow("other extension") << u"chart.png"_s << u"chart.png.bmp"_s;
}

void TestStatsLogic::bitmapNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    QCOMPARE(bitmapFileName(chosen), expected);
}

void TestStatsLogic::sortingKeepsOrderOfEqualValues()
{
    // Two pairs of equal values, a and c with 3, b and f with 1, show whether the sort is stable.
    // The null d takes part with its value 0 and so lands between -2 and 1.
    const QList<ChartPoint> points = {{u"a"_s, 3.0, true},  {u"b"_s, 1.0, true},  {u"c"_s, 3.0, true},
                                      {u"d"_s, 0.0, false}, {u"e"_s, -2.0, true}, {u"f"_s, 1.0, true}};
    QStringList labels;
    for (const ChartPoint& p : sortedByValue(points))
        labels.append(p.label);
    QCOMPARE(labels, (QStringList{u"e"_s, u"d"_s, u"b"_s, u"f"_s, u"a"_s, u"c"_s}));
    // Signs are dropped before adding: 3 + 1 + 3 + 0 + 2 + 1 = 10.
    QCOMPARE(sumOfAbsoluteValues(points), 10.0);
}

void TestStatsLogic::slicesFollowAbsoluteShares()
{
    const QList<ChartPoint> points = pointsOf({30.0, -10.0, 60.0});
    const PieGeometry g = layoutPie(points, MarkStyle::Count, russian(), QRectF(0, 0, 425, 300), measure);
    QCOMPARE(g.slices.size(), 3);
    // Ascending by value: -10, 30, 60; shares of the absolute sum 100.
    const QList<double> spans = {36.0, 108.0, 216.0};
    // Each slice begins where the one before ended, so the starts are 0, 36 and 144 degrees and
    // the running total ends at 360.
    double start = 0.0;
    for (int i = 0; i < 3; ++i) {
        const PieSlice& s = g.slices.at(i);
        // The index refers to g.points, the sorted copy, and not to the list passed in, where -10
        // stands second.
        QCOMPARE(s.point, i);
        // qFuzzyCompare() is relative and fails for values next to 0, which is where the first
        // slice starts; adding 1 to both sides avoids that.
        QVERIFY(qFuzzyCompare(s.startAngle + 1.0, start + 1.0));
        QVERIFY(qFuzzyCompare(s.spanAngle, spans.at(i)));
        start += s.spanAngle;
    }
    QVERIFY(qFuzzyCompare(start, 360.0));
    QCOMPARE(g.points.at(0).value, -10.0);
    // The number in the label is from the input order, which shows that the label moved together
    // with its value.
    QCOMPARE(g.marks.at(0).text, u"Класс 1 -10"_s);
    // Neighbouring slices, the last and the first included, differ in colour.
    for (int i = 0; i < g.slices.size(); ++i)
        QVERIFY(g.slices.at(i).colour != g.slices.at((i + 1) % g.slices.size()).colour);
}

void TestStatsLogic::nullAndZeroPoints()
{
    QList<ChartPoint> points = pointsOf({5.0, 0.0, 15.0});
    points.append(ChartPoint{u"пусто"_s, 0.0, false});
    const PieGeometry g = layoutPie(points, MarkStyle::Percent, russian(), QRectF(0, 0, 425, 300), measure);
    // The null point: no slice, no mark; the zero point: a mark but no slice.
    QCOMPARE(g.slices.size(), 2);
    // Three marks against two slices, so marks and slices must not be paired by index.
    QCOMPARE(g.marks.size(), 3);
    QStringList texts;
    for (const PieMark& m : g.marks)
        texts.append(m.text);
    // The sum is 0 + 5 + 15 = 20, which gives 0, 25 and 75 percent in ascending order. The null
    // neither appears nor changes the shares.
    QCOMPARE(texts, (QStringList{u"Класс 1 0 %"_s, u"Класс 0 25 %"_s, u"Класс 2 75 %"_s}));

    // Every value 0: marks for all, no slice at all.
    const PieGeometry zero =
        layoutPie(pointsOf({0.0, 0.0, 0.0}), MarkStyle::Percent, russian(), QRectF(0, 0, 425, 300), measure);
    // A sum of 0 gives no angles to share out, and the layout has to cope without dividing by it.
    QVERIFY(zero.slices.isEmpty());
    QCOMPARE(zero.marks.size(), 3);
    for (const PieMark& m : zero.marks)
        QVERIFY(m.text.endsWith(u" 100 %"_s));
}

void TestStatsLogic::pieKeepsItsShape_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<int>("labelLength");
    QTest::newRow("chart panel") << QRectF(2, 19, 425, 308) << 20;
    QTest::newRow("wide") << QRectF(0, 0, 900, 200) << 5;
    QTest::newRow("tall") << QRectF(0, 0, 250, 700) << 5;
    // Labels of 30 characters make boxes over 200 wide in an area of 600, so the pie has to give
    // way to them and still keep its proportions.
    QTest::newRow("wide marks") << QRectF(0, 0, 600, 308) << 30;
}

void TestStatsLogic::pieKeepsItsShape()
{
    QFETCH(QRectF, area);
    QFETCH(int, labelLength);
    QList<ChartPoint> points = pointsOf({12.0, 34.0, 87.0, 412.0, 1530.0});
    for (ChartPoint& p : points)
        p.label = p.label.leftJustified(labelLength, u' ');
    const PieGeometry g = layoutPie(points, MarkStyle::Count, russian(), area, measure);
    // Keeps the division below away from 0 and shows that the marks have not squeezed the pie to
    // nothing.
    QVERIFY(g.top.width() > 10.0);
    // The top face is a circle seen at a tilt, so its height is the width times the cosine of that
    // angle: at 45 degrees a width of 200 gives a height of about 141.
    QVERIFY(
        qFuzzyCompare(g.top.height() / g.top.width(), std::cos(qDegreesToRadians(PieGeometry::tiltDegrees))));
    // The wall is 15 % of the diameter deep, seen under the same tilt.
    QVERIFY(qFuzzyCompare(g.wallHeight, 0.15 * g.top.width() * std::sin(qDegreesToRadians(45.0))));
    // The pie with its wall lies inside the area.
    QVERIFY(area.contains(g.top.united(g.top.translated(0, g.wallHeight))));
}

void TestStatsLogic::linesReachBeyondTheRim_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("1 and 2") << QList<double>{1.0, 2.0};
    QTest::newRow("four equal") << QList<double>{5.0, 5.0, 5.0, 5.0};
    // Spans of 45, 45 and 270 degrees: one slice takes up three quarters of the pie.
    QTest::newRow("front heavy") << QList<double>{1.0, 1.0, 6.0};
}

void TestStatsLogic::linesReachBeyondTheRim()
{
    QFETCH(QList<double>, values);
    const PieGeometry g =
        layoutPie(pointsOf(values), MarkStyle::Percent, russian(), QRectF(2, 19, 425, 308), measure);
    QCOMPARE(g.marks.size(), values.size());
    const QPointF c = g.centre();
    // Dividing by the half axes turns the ellipse into a circle of radius 1, so for a point on the
    // rim ex * ex + ey * ey comes to 1.
    const double rx = g.top.width() / 2.0;
    const double ry = g.top.height() / 2.0;
    for (const PieMark& m : g.marks) {
        // Starts on the rim of the top face.
        const double ex = (m.lineStart.x() - c.x()) / rx;
        const double ey = (m.lineStart.y() - c.y()) / ry;
        QVERIFY(std::abs(ex * ex + ey * ey - 1.0) < 1e-6);
        // Ends 8 pixels beyond the outline of the pie: the last 8 pixels are
        // off the pie, just before them the pie begins.
        const QPointF dir = unit(m.lineEnd - m.lineStart);
        // Walks back from the outer end in half pixels and must not meet the pie over the whole
        // length of the line outside it.
        for (double back = 0.0; back < PieGeometry::lineLength; back += 0.5)
            QVERIFY2(!g.coversPoint(m.lineEnd - back * dir), qPrintable(m.text));
        // A further 0.3 pixels back the pie must be reached. The small surplus leaves room for
        // rounding right at the outline.
        QVERIFY2(g.coversPoint(m.lineEnd - (PieGeometry::lineLength + 0.3) * dir), qPrintable(m.text));
        // The box touches the end of the line.
        QVERIFY(m.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(m.lineEnd));
        // Shrunk by a pixel on every side the box no longer holds the end of the line, so the line
        // stops at the edge and does not run into the text.
        QVERIFY(!m.box.adjusted(1, 1, -1, -1).contains(m.lineEnd));
    }
}

void TestStatsLogic::marksStayInsideAndApart_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QRectF>("area");
    const QRectF panel(2, 19, 425, 308);
    QTest::newRow("catalogue") << QList<double>{12.0, 34.0, 87.0, 412.0, 1530.0} << panel;
    // The five small slices span 360 / 205, about 1.8 degrees each, so their marks all want the
    // same spot and have to be moved apart.
    QTest::newRow("small slices together") << QList<double>{1.0, 1.0, 1.0, 1.0, 1.0, 200.0} << panel;
    QTest::newRow("many") << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14} << panel;
    // There are no slices to point at, yet the five marks still need places of their own.
    QTest::newRow("all zero") << QList<double>{0.0, 0.0, 0.0, 0.0, 0.0} << panel;
    QTest::newRow("one") << QList<double>{42.0} << panel;
}

void TestStatsLogic::marksStayInsideAndApart()
{
    QFETCH(QList<double>, values);
    QFETCH(QRectF, area);
    QList<ChartPoint> points = pointsOf(values);
    for (ChartPoint& p : points)
        p.label = p.label.leftJustified(12, u' ');
    const PieGeometry g = layoutPie(points, MarkStyle::Count, russian(), area, measure);
    QCOMPARE(g.marks.size(), values.size());
    for (int i = 0; i < g.marks.size(); ++i) {
        const QRectF box = g.marks.at(i).box;
        QVERIFY2(area.contains(box), qPrintable(g.marks.at(i).text));
        // The box is the text with 6 added in width and 2 in height, the width rounded up. "Класс
        // 0" padded to 12 characters and " 42" make 15 characters, so 105 + 6 = 111 by 15.
        QCOMPARE(box.size(), QSizeF(std::ceil(measure(g.marks.at(i).text).width() + 6.0), 15.0));
        // Starting at i + 1 looks at each pair once. Boxes that only share an edge do not
        // intersect for QRectF, so they may touch.
        for (int j = i + 1; j < g.marks.size(); ++j)
            QVERIFY2(!box.intersects(g.marks.at(j).box),
                     qPrintable(g.marks.at(i).text + u" / "_s + g.marks.at(j).text));
        // No mark hides the pie's top face centre.
        QVERIFY(!box.contains(g.centre()));
    }
}

void TestStatsLogic::emptySeriesHasNothingToDraw()
{
    const PieGeometry g = layoutPie({}, MarkStyle::Count, russian(), QRectF(0, 0, 425, 300), measure);
    QVERIFY(g.slices.isEmpty());
    QVERIFY(g.marks.isEmpty());
    // An area of no size gives nothing at all, and does not fail.
    const PieGeometry none = layoutPie(pointsOf({1.0, 2.0}), MarkStyle::Count, russian(), QRectF(), measure);
    // The points are valid here, so the empty result comes from the area alone.
    QVERIFY(none.top.isEmpty());
    QVERIFY(none.marks.isEmpty());
}

void TestStatsLogic::hugeSeriesStaysInside()
{
    QList<double> values;
    // Values run from 1 to 17 over and over, so many are equal and none is 0; that is why 500
    // slices are expected.
    for (int i = 0; i < 500; ++i)
        values.append(double(i % 17 + 1));
    const QRectF area(2, 19, 425, 308);
    const PieGeometry g = layoutPie(pointsOf(values), MarkStyle::Percent, russian(), area, measure);
    QCOMPARE(g.slices.size(), 500);
    QCOMPARE(g.marks.size(), 500);
    QVERIFY(!g.top.isEmpty());
    // Only staying inside is asked for. Boxes some 100 wide and 15 high fit about 80 times into
    // this area, so 500 marks have to overlap.
    for (const PieMark& m : g.marks)
        QVERIFY(area.contains(m.box));
}

TARVELA_TEST_MAIN(TestStatsLogic)
#include "test_stats_logic.moc"
