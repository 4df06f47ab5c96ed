// Start-up makes the dialogs without their controls; at their first show
// they get exactly the controls a dialog made on its own has at once.
#include "about/AboutUnit.h"
#include "login/LoginUnit.h"
#include "support/TestMain.h"
#include "tips/TipUnit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace tarvela;

namespace {

// Every control of a window, in the order they were made: class, name,
// place, whether it shows, font, text and picture.
QStringList describe(const QWidget& window)
{
    QStringList lines;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text = label->text() + u" pixmap "_s + QString::number(label->pixmap().cacheKey() != 0) + u' ' +
                   QString::number(label->pixmap().width());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text() + u" checked "_s + QString::number(button->isChecked());
        else if (const auto* combo = qobject_cast<const QComboBox*>(w))
            text = QString::number(combo->count()) + u' ' + combo->currentText();
        else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            text = edit->text() + u" echo "_s + QString::number(edit->echoMode());
        const QRect g = w->geometry();
        lines.append(u"%1 %2 %3,%4 %5x%6 %7 %8 %9 focus %10"_s
                         .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                         .arg(g.x())
                         .arg(g.y())
                         .arg(g.width())
                         .arg(g.height())
                         .arg(w->isVisibleTo(&window))
                         .arg(w->font().toString(), text)
                         .arg(int(w->focusPolicy())));
    }
    return lines;
}

using Make = std::function<std::unique_ptr<QDialog>(Controls)>;

} // namespace

class TestDialogControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The tips and the account pictures the dialogs read when they are made and
        // shown; one tip, since the dialog opens at a random one.
        QFile config(u"config.ini"_s);
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("[Tips]\r\nIsAutoShow=1\r\nNumber=1\r\n\r\n[Tip01]\r\nText=The one tip\r\n\r\n"
                     "[Profiles]\r\nFolder=" TARVELA_TEST_SOURCE_DIR
                     "/assets/profiles/\r\nAdminFile=admin.bmp\r\nUserFile=user.jpg\r\n");
    }

    void madeAtFirstShow_data()
    {
        QTest::addColumn<Make>("make");
        QTest::newRow("tip") << Make([](Controls c) { return std::make_unique<TTipForm>(nullptr, c); });
        QTest::newRow("login") << Make([](Controls c) { return std::make_unique<TLoginForm>(nullptr, c); });
        QTest::newRow("about") << Make([](Controls c) { return std::make_unique<TAboutForm>(nullptr, c); });
    }

    void madeAtFirstShow()
    {
        QFETCH(Make, make);
        const std::unique_ptr<QDialog> now = make(Controls::Now);
        const std::unique_ptr<QDialog> later = make(Controls::AtFirstShow);
        QVERIFY(later->findChildren<QWidget*>().isEmpty());
        QCOMPARE(later->windowTitle(), now->windowTitle());
        QCOMPARE(later->size(), now->size());
        for (QDialog* d : {now.get(), later.get()}) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
        }
        QVERIFY(!describe(*later).isEmpty());
        QCOMPARE(describe(*later), describe(*now));
        QCOMPARE(later->focusWidget() ? later->focusWidget()->objectName() : QString(),
                 now->focusWidget() ? now->focusWidget()->objectName() : QString());
        // A second showing makes nothing anew.
        const int controls = int(later->findChildren<QWidget*>().size());
        later->hide();
        later->show();
        QCOMPARE(int(later->findChildren<QWidget*>().size()), controls);
    }
};

TARVELA_TEST_MAIN(TestDialogControls)
#include "test_dialogcontrols.moc"
