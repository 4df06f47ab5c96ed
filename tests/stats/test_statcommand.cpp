// The statistics command with the whole program on the fixture catalogue: the
// query runs anew at every showing and the chart follows it.
#include "app/MainUnit.h"
#include "data/DataUnit.h"
#include "stats/PieChart.h"
#include "stats/StatUnit.h"
#include "support/AppHarness.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"

#include <QToolButton>

using namespace tarvela;

namespace {

// Writes each point as "label=value", with a "?" at the end when the point is not drawn. A null
// count, whose value reads as 0, thus cannot pass for a real 0 in the comparisons.
QStringList points(const PieSeries& series)
{
    QStringList out;
    for (const ChartPoint& p : series.points())
        out.append(QStringLiteral("%1=%2%3").arg(p.label).arg(p.value).arg(p.drawn ? QString()
                                                                                   : QStringLiteral("?")));
    return out;
}

// Fills the word with blanks up to 20 characters, the form in which the labels arrive from the
// query. A longer word would keep its full length.
QString padded(const QString& word)
{
    return word.leftJustified(20, u' ');
}

} // namespace

class TestStatCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chartFollowsTheQuery()
    {
        TestDatabase db(TestDatabase::catalogue() << QStringLiteral("tests/procedures/fixture.sql"));
        // The program is built on the database and declared after it, so at the end of the test it
        // is taken down first.
        AppHarness app(db);
        app.show();
        app.login(0, QStringLiteral("admin"));
        TStatForm& stat = *app.units().StatForm;
        QStringList seenPoints;
        // Queued before the click, because the click does not return until the window is closed.
        // The handler copies the points while the window shows them, and its Escape lets the click
        // finish.
        app.watcher().then([&](QWidget* w) {
            seenPoints = points(*static_cast<TStatForm*>(w)->Series1);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        app.form().StatB->click();
        // Labels as delivered, padded; values as the procedure counts them.
        QCOMPARE(seenPoints, (QStringList{padded(QStringLiteral("Прибор")) + QStringLiteral("=1"),
                                          padded(QStringLiteral("Модуль")) + QStringLiteral("=2"),
                                          padded(QStringLiteral("Узел")) + QStringLiteral("=4"),
                                          padded(QStringLiteral("Деталь")) + QStringLiteral("=6"),
                                          padded(QStringLiteral("Материал")) + QStringLiteral("=3")}));
        // The window is closed by now, yet the query is still open, so the next step has something
        // to close.
        QVERIFY(app.dm().StatRegisteredQ->isActive());
        // Closing the query empties the chart.
        app.dm().StatRegisteredQ->close();
        QCOMPARE(stat.Series1->count(), 0);
        // The next showing runs the query again and sees the program's own changes.
        app.dm().MechanismT->first();
        app.dm().MechanismT->deleteRecord(); // the washer, a part
        app.watcher().then([&](QWidget* w) {
            seenPoints = points(*static_cast<TStatForm*>(w)->Series1);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        app.form().StatB->click();
        // One part fewer than in the first showing: 6 - 1 = 5. Points kept from that showing would
        // still say 6.
        QVERIFY(seenPoints.contains(padded(QStringLiteral("Деталь")) + QStringLiteral("=5")));
        QCOMPARE(app.watcher().unexpected(), 0);
    }

    void failingQueryShowsNoWindow()
    {
        TestDatabase db(TestDatabase::catalogue() << QStringLiteral("tests/procedures/fixture.sql"));
        // The procedure goes before the program starts, so login still works and the failure comes
        // only when the statistics are asked for.
        db.execute("drop procedure GetStatistics_AsRegistered");
        AppHarness app(db);
        app.show();
        app.login(0, QStringLiteral("admin"));
        // Windows seen during start and login may be in the list already, so the test counts from
        // here. Exactly one more means that the message came and the statistics window did not.
        const int before = int(app.watcher().seen().size());
        app.watcher().then(ModalWatcher::press(QMessageBox::Ok));
        app.form().StatB->click();
        QCOMPARE(int(app.watcher().seen().size()), before + 1);
        const ModalWatcher::Seen& box = app.watcher().seen().last();
        QCOMPARE(box.className, QStringLiteral("QMessageBox"));
        QCOMPARE(box.title, QStringLiteral("Zorv - \"Tarvela\""));
        // The name is expected in upper case, although the drop statement above spells it in mixed
        // case.
        QVERIFY2(box.text.contains(QStringLiteral("GETSTATISTICS_ASREGISTERED")), qPrintable(box.text));
        QVERIFY(!app.dm().StatRegisteredQ->isActive());
        QCOMPARE(app.units().StatForm->Series1->count(), 0);
    }
};

TARVELA_DB_TEST_MAIN(TestStatCommand)
#include "test_statcommand.moc"
