#include "core/Colours.h"
#include "support/TestMain.h"

#include <QTest>

using namespace tarvela;

Q_DECLARE_METATYPE(QColor)

class TestColours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contrast_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("either way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same colour") << QColor(0x80, 0, 0) << QColor(0x80, 0, 0) << 1.0;
        // The guidelines' own example: grey 777777 on white is just short of 4.5.
        QTest::newRow("grey on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    }
    void contrast()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(contrastRatio(a, b))));
    }

    void readable_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");
        const QColor light(0xef, 0xef, 0xef), dark(0x35, 0x35, 0x35);
        // On the light panels the windows were made for, their colours stay as they are.
        QTest::newRow("maroon on light") << QColor(0x80, 0, 0) << light << true;
        QTest::newRow("blue link on light") << QColor(0, 0, 0xff) << light << true;
        QTest::newRow("red on light") << QColor(0xff, 0, 0) << light << true;
        QTest::newRow("black on light") << QColor(Qt::black) << light << true;
        // On a dark panel the dark ones give way to a lighter shade.
        QTest::newRow("maroon on dark") << QColor(0x80, 0, 0) << dark << false;
        QTest::newRow("blue link on dark") << QColor(0, 0, 0xff) << dark << false;
        QTest::newRow("black on dark") << QColor(Qt::black) << dark << false;
        QTest::newRow("red on dark stands out enough") << QColor(0xff, 0, 0) << dark << true;
        // And a light colour on a light panel gives way to a darker one.
        QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << false;
        QTest::newRow("yellow on light") << QColor(0xff, 0xff, 0xcc) << light << false;
    }
    void readable()
    {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        QFETCH(bool, kept);
        const QColor shown = readableOn(wanted, background);
        if (kept) {
            QCOMPARE(shown, wanted);
            return;
        }
        QVERIFY2(contrastRatio(shown, background) >= 4.5, qPrintable(shown.name()));
        // A shade of the same colour: the hue stays where there is one.
        if (wanted.hslHue() >= 0 && shown.hslSaturation() > 0)
            QVERIFY(qAbs(shown.hslHue() - wanted.hslHue()) <= 2);
        const bool darkBackground =
            contrastRatio(background, Qt::white) > contrastRatio(background, Qt::black);
        QCOMPARE(shown.lightness() > wanted.lightness(), darkBackground);
    }

    void textOnBackgrounds()
    {
        QCOMPARE(textOn(QColor(255, 255, 204)), QColor(Qt::black));
        QCOMPARE(textOn(QColor(250, 215, 215)), QColor(Qt::black));
        QCOMPARE(textOn(QColor(0x35, 0x35, 0x35)), QColor(Qt::white));
    }
};

TARVELA_TEST_MAIN(TestColours)
#include "test_colours.moc"
