/*
 * Tests the tip dialog TTipForm: its layout, how it reads tips from config.ini, how Next steps
 * through them and what OK and cancelling do to the file. The form reads the file in its
 * constructor, so a test that needs certain contents writes them first, then works the controls
 * and compares the store returned by tips() and the bytes on disk. init() makes a temporary folder
 * the current one, which is where the bare file name leads. Message boxes are recorded and
 * answered by a ModalWatcher that must exist before the step that opens the box.
 */
#include "tips/TipUnit.h"

#include "AsUnprivileged.h"
#include "core/Codec.h"
#include "settings/SettingsFile.h"
#include "support/DialogChecks.h"
#include "support/ModalWatcher.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using tarvela::TTipForm;

namespace {

const QString config = u"config.ini"_s;

QByteArray cp(const QString& text)
{
    return tarvela::cp1251::encode(text);
}

// Replaces the file as a whole, since WriteOnly truncates it. The QFile closes on return, so the
// bytes are out before the caller builds a form.
bool writeConfig(const QByteArray& bytes)
{
    QFile file(config);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readConfig()
{
    QFile file(config);
    if (!file.open(QIODevice::ReadOnly))
        return "<no file>";
    return file.readAll();
}

// Tip01 and Tip03 only, so the second tip is missing.
QByteArray threeTips()
{
    return cp(u"[Tips]\r\nIsAutoShow=1\r\nNumber=3\r\n"
              u"[Tip01]\r\nText=Первый совет\r\n"
              u"[Tip03]\r\nText=Третий совет\r\n"_s);
}

// Key events and focusWidget() depend on the window being active, so tests that look at the focus
// come through here.
void showAndActivate(TTipForm& form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

} // namespace

// QtTest calls the private slots by name: a slot ending in _data supplies the rows for the one
// without the suffix, and init() and cleanup() run around each row.
class TestTips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void zeroPadInt_data();
    void zeroPadInt();
    void frame();
    void controls_data();
    void controls();
    void picture();
    void tabOrder();
    void store_data();
    void store();
    void hundredFiftyTips();
    void showPicksATipAndNextWraps();
    void singleTip();
    void noTips_data();
    void noTips();
    void unreadableFileAtCreation();
    void okWrites_data();
    void okWrites();
    void okRereadsAndNormalisesTheFile();
    void cancelSavesNothing_data();
    void cancelSavesNothing();
    void modalRun_data();
    void modalRun();
    void okFailureStillCloses_data();
    void okFailureStillCloses();
    void enterActsOnTheFocusedControl();
    void shippedSettingsFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestTips::init()
{
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Reachable for the unprivileged part of the failure test.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestTips::cleanup()
{
    // Leaves the folder before it is deleted, so the process is not left with a current folder
    // that is gone.
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

void TestTips::zeroPadInt_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    QTest::newRow("1, 2") << 1 << 2 << u"01"_s;
    QTest::newRow("9, 2") << 9 << 2 << u"09"_s;
    QTest::newRow("10, 2") << 10 << 2 << u"10"_s;
    QTest::newRow("99, 2") << 99 << 2 << u"99"_s;
    // The width is a minimum: 100 has three digits and keeps them all.
    QTest::newRow("100, 2") << 100 << 2 << u"100"_s;
    QTest::newRow("255, 2") << 255 << 2 << u"255"_s;
    QTest::newRow("7, 4") << 7 << 4 << u"0007"_s;
    QTest::newRow("5, 1") << 5 << 1 << u"5"_s;
    QTest::newRow("5, 0") << 5 << 0 << u"5"_s;
    // Ten digits in a width of 12 get two zeros in front, at the largest value a 32-bit int holds.
    QTest::newRow("2147483647, 12") << 2147483647 << 12 << u"002147483647"_s;
}

void TestTips::zeroPadInt()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(tarvela::ZeroPadInt(value, quint8(width)), expected);
}

void TestTips::frame()
{
    TTipForm form;
    QCOMPARE(form.objectName(), u"TipForm"_s);
    verifyFixedDialog(form, u"Совет дня"_s, QSize(438, 183));
}

void TestTips::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry"); // an empty size: only the position is fixed

    // The rectangles are x, y, width and height in a window of 438 by 183: the buttons end at 152
    // + 25 = 177, and NextB ends at 276 + 75 = 351, six pixels before OKB.
    QTest::newRow("Image01") << u"Image01"_s << QString() << QRect(0, 0, 60, 183);
    QTest::newRow("Label01") << u"Label01"_s << u"Знаете ли Вы, что..."_s << QRect(72, 8, 0, 0);
    QTest::newRow("TipST") << u"TipST"_s << QString() << QRect(72, 44, 358, 100);
    QTest::newRow("NextB") << u"NextB"_s << u"Далее  >"_s << QRect(276, 152, 75, 25);
    QTest::newRow("OKB") << u"OKB"_s << u"OK"_s << QRect(357, 152, 75, 25);
    QTest::newRow("IsAutoShowCB") << u"IsAutoShowCB"_s << u"Показывать советы при запуске"_s
                                  << QRect(72, 156, 0, 0);
}

void TestTips::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);

    TTipForm form;
    auto* widget = form.findChild<QWidget*>(name);
    QVERIFY(widget);
    // QRect(72, 8, 0, 0) is empty but keeps its corner, so the position is still compared while
    // the size is left open.
    if (geometry.isEmpty())
        QCOMPARE(widget->pos(), geometry.topLeft());
    else
        QCOMPARE(widget->geometry(), geometry);
    // An empty text means that a label's text is not checked here: TipST, for one, shows the
    // no-tips message when there is no file.
    if (auto* label = qobject_cast<QLabel*>(widget); label && !text.isEmpty())
        QCOMPARE(label->text(), text);
    // Matches the push buttons and the check box alike. The check box has to end left of NextB at
    // x = 276, the push buttons above the lower edge at 183.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QCOMPARE(button->text(), text);
        // Nothing runs under the buttons.
        QVERIFY(button == form.IsAutoShowCB ? widget->geometry().right() < form.NextB->x()
                                            : widget->geometry().bottom() < form.height());
        // ... and the caption of the check box is not cut off.
        if (button == form.IsAutoShowCB)
            QVERIFY(button->sizeHint().width() <= button->width());
    }
    // QPushButton turns autoDefault on by itself inside a QDialog. With it off, Enter does not set
    // off a button that lacks the focus, which enterActsOnTheFocusedControl() relies on.
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
        QVERIFY(!push->isDefault());
        QVERIFY(!push->autoDefault());
    }
}

void TestTips::picture()
{
    TTipForm form;
    QCOMPARE(form.Label01->font().pixelSize(), 21);
    QVERIFY(form.TipST->wordWrap());
    QCOMPARE(form.TipST->textFormat(), Qt::PlainText);

    const QPixmap pixmap = form.Image01->pixmap();
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(60, 183));
    const QImage image = pixmap.toImage();
    // Not a flat fill: the top, the bulb and the bottom differ.
    const int x = image.width() / 2;
    // Coordinates into the image count device pixels. The samples stay two pixels inside the
    // edges: with a height of 183, the lower one is row 180.
    QVERIFY(image.pixel(2, 2) != image.pixel(2, image.height() - 3));
    // Row 40 is scaled with the device pixel ratio, to row 80 at a ratio of 2.
    QVERIFY(image.pixel(x, int(40 * pixmap.devicePixelRatio())) != image.pixel(2, 2));
}

void TestTips::tabOrder()
{
    TTipForm form;
    showAndActivate(form);
    // Three Tab presses go once round the controls and end where the focus began, so a fourth
    // control in the chain would fail the last check.
    QCOMPARE(QApplication::focusWidget(), form.NextB);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.OKB);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.IsAutoShowCB);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.NextB);
}

void TestTips::store_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("isAutoShow");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("3 with Tip01 and Tip03")
        << threeTips() << true << QStringList{u"Первый совет"_s, u"N/A"_s, u"Третий совет"_s};
    // A section with an empty text is a tip in its own right: the result is an empty string, not
    // N/A.
    QTest::newRow("empty text") << "[Tips]\r\nNumber=1\r\n[Tip01]\r\nText=\r\n"_ba << false
                                << QStringList{QString()};
    QTest::newRow("text with =") << "[Tips]\r\nNumber=1\r\n[Tip01]\r\nText=a = b\r\n"_ba << false
                                 << QStringList{u"a = b"_s};
    QTest::newRow("names ignore letter case")
        << "[TIPS]\r\nisautoshow=1\r\nnumber=1\r\n[tip01]\r\ntext=t\r\n"_ba << true << QStringList{u"t"_s};
    QTest::newRow("IsAutoShow True reads as no")
        << "[Tips]\r\nIsAutoShow=True\r\n"_ba << false << QStringList();
    QTest::newRow("Number abc") << "[Tips]\r\nNumber=abc\r\n[Tip01]\r\nText=t\r\n"_ba << false
                                << QStringList();
    // Number is kept in eight bits, so what counts is the remainder by 256: 256 gives 0 here, 260
    // gives 4 and 300 gives 44 in the rows below.
    QTest::newRow("Number 256") << "[Tips]\r\nNumber=256\r\n[Tip01]\r\nText=t\r\n"_ba << false
                                << QStringList();
    QTest::newRow("Number 260") << "[Tips]\r\nNumber=260\r\n[Tip02]\r\nText=t\r\n"_ba << false
                                << QStringList{u"N/A"_s, u"t"_s, u"N/A"_s, u"N/A"_s};
    QStringList fortyFour;
    QByteArray file = "[Tips]\r\nNumber=300\r\n";
    // Writes one section more than the 44 that count, so reading past the end would show up as a
    // forty-fifth text.
    for (int n = 1; n <= 45; ++n) {
        file += "[Tip" + tarvela::ZeroPadInt(n, 2).toLatin1() + "]\r\nText=" + QByteArray::number(n) + "\r\n";
        if (n <= 44)
            fortyFour.append(QString::number(n));
    }
    QTest::newRow("Number 300 gives 44") << file << false << fortyFour;
    // -1 wraps to 255, the largest count a quint8 can hold; without tip sections all the texts are
    // N/A.
    QTest::newRow("Number -1 gives 255")
        << "[Tips]\r\nNumber=-1\r\n"_ba << false << QStringList(255, u"N/A"_s);
    // $ marks a hexadecimal number: $103 is 259, and 259 - 256 = 3.
    QTest::newRow("Number $103 gives 3")
        << "[Tips]\r\nNumber=$103\r\n"_ba << false << QStringList(3, u"N/A"_s);
}

void TestTips::store()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, isAutoShow);
    QFETCH(QStringList, texts);

    QVERIFY(writeConfig(file));
    TTipForm form;
    QCOMPARE(form.tips().IsAutoShow, isAutoShow);
    QCOMPARE(int(form.tips().Number), texts.size());
    QCOMPARE(form.tips().Texts, texts);
    // Creating the dialog reads and never writes.
    QCOMPARE(readConfig(), file);
}

void TestTips::hundredFiftyTips()
{
    QByteArray file = "[Tips]\r\nNumber=150\r\n";
    // Decoys with other paddings of the same numbers.
    file += "[Tip1]\r\nText=wrong\r\n[Tip001]\r\nText=wrong\r\n[Tip0100]\r\nText=wrong\r\n";
    // Section 151 lies beyond Number and must not be read. The number is appended as ASCII, which
    // code page 1251 leaves unchanged.
    for (int n = 1; n <= 151; ++n)
        file += "[" + tarvela::tipSectionName(n).toLatin1() + "]\r\nText=" + cp(u"Совет "_s) +
                QByteArray::number(n) + "\r\n";
    QVERIFY(writeConfig(file));

    TTipForm form;
    QCOMPARE(form.tips().Number, quint8(150));
    QCOMPARE(form.tips().Texts.size(), 150);
    for (int n = 1; n <= 150; ++n)
        QCOMPARE(form.tips().Texts.at(n - 1), u"Совет "_s + QString::number(n));
    // Padding goes to two digits and no further, which is why the decoy names above match no tip.
    QCOMPARE(tarvela::tipSectionName(9), u"Tip09"_s);
    QCOMPARE(tarvela::tipSectionName(99), u"Tip99"_s);
    QCOMPARE(tarvela::tipSectionName(100), u"Tip100"_s);
}

void TestTips::showPicksATipAndNextWraps()
{
    QVERIFY(writeConfig(threeTips()));
    TTipForm form;
    form.show();
    // Which tip comes up first is not fixed, so the test checks its range and then steps to a
    // known one.
    QVERIFY(form.tips().Current < 3);
    QCOMPARE(form.TipST->text(), form.tips().Texts.at(form.tips().Current));
    QVERIFY(form.IsAutoShowCB->isChecked());

    // From index 0 it takes two clicks to reach index 2, so the limit of three matters when Next
    // fails to get there.
    for (int i = 0; i < 3 && form.tips().Current != 2; ++i)
        QTest::mouseClick(form.NextB, Qt::LeftButton);
    QCOMPARE(form.tips().Current, quint8(2));
    QCOMPARE(form.TipST->text(), u"Третий совет"_s);
    QTest::mouseClick(form.NextB, Qt::LeftButton);
    QCOMPARE(form.tips().Current, quint8(0));
    QCOMPARE(form.TipST->text(), u"Первый совет"_s);
    QTest::mouseClick(form.NextB, Qt::LeftButton);
    QCOMPARE(form.TipST->text(), u"N/A"_s);
    QVERIFY(form.isVisible());
}

void TestTips::singleTip()
{
    QVERIFY(writeConfig(cp(u"[Tips]\r\nNumber=1\r\n[Tip01]\r\nText=Единственный\r\n"_s)));
    TTipForm form;
    for (int shown = 0; shown < 3; ++shown) {
        form.show();
        QCOMPARE(form.TipST->text(), u"Единственный"_s);
        QTest::mouseClick(form.NextB, Qt::LeftButton);
        QCOMPARE(form.tips().Current, quint8(0));
        QCOMPARE(form.TipST->text(), u"Единственный"_s);
        form.hide();
    }
}

void TestTips::noTips_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file at all

    QTest::newRow("no file") << QByteArray();
    QTest::newRow("no Number") << "[Tips]\r\nIsAutoShow=1\r\n[Tip01]\r\nText=t\r\n"_ba;
    QTest::newRow("Number 0") << "[Tips]\r\nNumber=0\r\n"_ba;
    // 512 is twice 256, so its low eight bits are 0 and Tip01 is not read.
    QTest::newRow("Number 512") << "[Tips]\r\nNumber=512\r\n[Tip01]\r\nText=t\r\n"_ba;
}

void TestTips::noTips()
{
    QFETCH(QByteArray, file);
    if (!file.isEmpty())
        QVERIFY(writeConfig(file));

    ModalWatcher watcher;
    TTipForm form;
    form.show();
    QCOMPARE(form.tips().Number, quint8(0));
    QCOMPARE(form.TipST->text(), tarvela::noTipsText());
    QCOMPARE(form.TipST->text(), u"Советов пока нет."_s);
    // With zero tips Next has no index to move to; two clicks must leave both the text and Current
    // as they were.
    QTest::mouseClick(form.NextB, Qt::LeftButton);
    QTest::mouseClick(form.NextB, Qt::LeftButton);
    QCOMPARE(form.TipST->text(), tarvela::noTipsText());
    QCOMPARE(form.tips().Current, quint8(0));
    QVERIFY(form.isVisible());
    QTest::qWait(20); // lets the watcher see a box, should one have opened
    QVERIFY(watcher.seen().isEmpty());
}

void TestTips::unreadableFileAtCreation()
{
    // A directory of that name cannot be read, even by root.
    QVERIFY(QDir().mkdir(config));
    ModalWatcher watcher;
    // Queued before the form is built, because the constructor itself opens the box and waits for
    // its answer.
    watcher.then(ModalWatcher::press(QMessageBox::Ok));
    TTipForm form;
    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().at(0).title, u"Zorv - \"Tarvela\""_s);
    QCOMPARE(watcher.seen().at(0).icon, QMessageBox::Critical);
    QVERIFY2(watcher.seen().at(0).text.contains(config), qPrintable(watcher.seen().at(0).text));

    // The window exists with an empty store.
    form.show();
    QCOMPARE(form.tips().Number, quint8(0));
    QVERIFY(!form.tips().IsAutoShow);
    QVERIFY(!form.IsAutoShowCB->isChecked());
    QCOMPARE(form.TipST->text(), tarvela::noTipsText());
}

void TestTips::okWrites_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("removeBeforeOk");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QByteArray>("expected");

    // The spaces around key and value and the note line are there to be lost: OK writes the file
    // in its normal form, with a blank line after each section.
    const QByteArray autoShow = "[Tips]\r\n IsAutoShow = 1 \r\nNumber=1\r\n; note\r\n[Tip01]\r\nText=x\r\n";
    QTest::newRow("untick: file rewritten")
        << autoShow << false << false
        << "[Tips]\r\nIsAutoShow=0\r\nNumber=1\r\n\r\n[Tip01]\r\nText=x\r\n\r\n"_ba;
    // OK starts from the file as it is then, so with the file gone Number and Tip01 are not
    // brought back from memory.
    QTest::newRow("untick: file created when missing")
        << autoShow << true << false << "[Tips]\r\nIsAutoShow=0\r\n\r\n"_ba;
    QTest::newRow("tick") << "[Tips]\r\nIsAutoShow=0\r\n"_ba << false << true
                          << "[Tips]\r\nIsAutoShow=1\r\n\r\n"_ba;
}

void TestTips::okWrites()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, removeBeforeOk);
    QFETCH(bool, ticked);
    QFETCH(QByteArray, expected);

    QVERIFY(writeConfig(file));
    ModalWatcher watcher;
    TTipForm form;
    form.show();
    QCOMPARE(form.IsAutoShowCB->isChecked(), !ticked);
    if (removeBeforeOk)
        QVERIFY(QFile::remove(config));
    QTest::mouseClick(form.IsAutoShowCB, Qt::LeftButton);
    QCOMPARE(form.IsAutoShowCB->isChecked(), ticked);
    QTest::mouseClick(form.OKB, Qt::LeftButton);

    // 1 is QDialog::Accepted, the result of OK; cancelling gives 2 in this form, not the 0 of
    // QDialog::Rejected.
    QCOMPARE(form.result(), 1);
    QVERIFY(!form.isVisible());
    QCOMPARE(readConfig(), expected);
    QCOMPARE(form.tips().IsAutoShow, ticked);
    QVERIFY(watcher.seen().isEmpty());

    // Opened again from the menu, the box shows the saved state.
    form.IsAutoShowCB->setChecked(!ticked);
    form.show();
    QCOMPARE(form.IsAutoShowCB->isChecked(), ticked);
}

void TestTips::okRereadsAndNormalisesTheFile()
{
    QVERIFY(writeConfig("[Tips]\r\nIsAutoShow = True\r\n; comment\r\n"));
    TTipForm form;
    form.show();
    QVERIFY(!form.IsAutoShowCB->isChecked()); // "True" is no number: the default, no
    // Another program changes the file while the dialog is open.
    QVERIFY(writeConfig("[Tips]\r\nIsAutoShow = True\r\n; comment\r\n[Other]\r\n  Key = changed  \r\n"));
    // The box was not touched, yet OK writes: it reads the file again, sets IsAutoShow to 0 and
    // saves, so the section added meanwhile survives, with its key and value trimmed.
    QTest::mouseClick(form.OKB, Qt::LeftButton);
    QCOMPARE(form.result(), 1);
    QCOMPARE(readConfig(), "[Tips]\r\nIsAutoShow=0\r\n\r\n[Other]\r\nKey=changed\r\n\r\n"_ba);
}

void TestTips::cancelSavesNothing_data()
{
    QTest::addColumn<QString>("way");

    QTest::newRow("Escape on NextB") << u"NextB"_s;
    QTest::newRow("Escape on OKB") << u"OKB"_s;
    QTest::newRow("Escape on the check box") << u"IsAutoShowCB"_s;
    QTest::newRow("Escape on the dialog") << u"TipForm"_s;
    QTest::newRow("close box") << u"close"_s;
}

void TestTips::cancelSavesNothing()
{
    QFETCH(QString, way);

    // The note line shows whether the file was touched, since a save would drop it.
    const QByteArray file = "[Tips]\r\nIsAutoShow=1\r\n; kept\r\n";
    QVERIFY(writeConfig(file));
    TTipForm form;
    showAndActivate(form);
    QVERIFY(form.IsAutoShowCB->isChecked());
    QTest::mouseClick(form.IsAutoShowCB, Qt::LeftButton);
    QVERIFY(!form.IsAutoShowCB->isChecked());

    if (way == u"close"_s) {
        QVERIFY(form.close());
    } else {
        // findChild() looks through the children and does not return the form itself, hence the
        // separate case; the cast gives both branches one type.
        QWidget* target =
            way == form.objectName() ? static_cast<QWidget*>(&form) : form.findChild<QWidget*>(way);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
    }
    QCOMPARE(form.result(), 2);
    QVERIFY(!form.isVisible());
    QCOMPARE(readConfig(), file);
    // The click changed the check box but not the store, so showing the form again ticks the box
    // from it.
    QVERIFY(form.tips().IsAutoShow);

    form.show();
    QVERIFY(form.IsAutoShowCB->isChecked());
}

void TestTips::modalRun_data()
{
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("OK") << true << 1 << "[Tips]\r\nIsAutoShow=0\r\n\r\n"_ba;
    QTest::newRow("Escape") << false << 2 << "[Tips]\r\nIsAutoShow=1\r\n"_ba;
}

void TestTips::modalRun()
{
    QFETCH(bool, pressOk);
    QFETCH(int, result);
    QFETCH(QByteArray, expected);

    QVERIFY(writeConfig("[Tips]\r\nIsAutoShow=1\r\n"));
    TTipForm form;
    ModalWatcher watcher;
    // exec() blocks until the form closes, so the clicks are queued first and run from the watcher
    // inside its event loop.
    watcher.then([pressOk](QWidget* w) {
        auto* dialog = qobject_cast<TTipForm*>(w);
        if (!dialog)
            return;
        dialog->IsAutoShowCB->click();
        // Escape goes to the focused control, as a key press would, or to the form when nothing
        // has the focus.
        if (pressOk)
            dialog->OKB->click();
        else
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
    });
    QCOMPARE(form.exec(), result);
    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().at(0).title, u"Совет дня"_s);
    QCOMPARE(readConfig(), expected);
}

void TestTips::okFailureStillCloses_data()
{
    QTest::addColumn<bool>("unreadable");

    QTest::newRow("file cannot be written") << false;
    QTest::newRow("file cannot be read") << true;
}

void TestTips::okFailureStillCloses()
{
    QFETCH(bool, unreadable);

    const QByteArray file = "[Tips]\r\nIsAutoShow=1\r\n; old\r\n";
    QVERIFY(QDir().mkdir(u"ro"_s));
    QVERIFY(QDir::setCurrent(u"ro"_s));
    QVERIFY(writeConfig(file));
    // Built while the file can still be read, so the failure comes from OK and not from the
    // constructor.
    TTipForm form;
    form.show();
    QTest::mouseClick(form.IsAutoShowCB, Qt::LeftButton);

    ModalWatcher watcher;
    watcher.then(ModalWatcher::press(QMessageBox::Ok));
    if (unreadable) {
        // A folder takes the file's name, so OK fails at reading and does not get as far as
        // writing.
        QVERIFY(QFile::remove(config));
        QVERIFY(QDir().mkdir(config));
        QTest::mouseClick(form.OKB, Qt::LeftButton);
    } else {
        const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        // Without the write right no file can be created or replaced in the folder. Root is not
        // bound by these bits, so the click happens with root rights given up; others may still
        // read and enter, which OK needs for its reading.
        QVERIFY(QFile::setPermissions(u"."_s, readOnly));
        AsUnprivileged unprivileged;
        if (!unprivileged.ok())
            QSKIP("cannot drop root rights");
        QTest::mouseClick(form.OKB, Qt::LeftButton);
    }
    // The write right comes back for cleanup(), which has to delete the folder's contents.
    QVERIFY(QFile::setPermissions(u"."_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QCOMPARE(watcher.seen().size(), 1);
    const ModalWatcher::Seen& box = watcher.seen().at(0);
    QCOMPARE(box.title, u"Zorv - \"Tarvela\""_s);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(config), qPrintable(box.text));
    QVERIFY2(box.text.startsWith(unreadable ? u"Не удалось открыть файл"_s : u"Не удалось записать файл"_s),
             qPrintable(box.text));
    QVERIFY(box.text.endsWith(u'.'));

    QCOMPARE(form.result(), 1);
    QVERIFY(!form.isVisible());
    // A failed read changes nothing; a failed write keeps the new state in memory only.
    QCOMPARE(form.tips().IsAutoShow, unreadable);
    if (!unreadable)
        QCOMPARE(readConfig(), file);
}

void TestTips::enterActsOnTheFocusedControl()
{
    QVERIFY(writeConfig(threeTips()));
    TTipForm form;
    showAndActivate(form);

    QCOMPARE(QApplication::focusWidget(), form.NextB);
    // The first tip is not fixed, so the steps count from it: from 2 they lead to 0 and then 1.
    const quint8 before = form.tips().Current;
    QTest::keyClick(form.NextB, Qt::Key_Return);
    QCOMPARE(form.tips().Current, quint8((before + 1) % 3));
    QTest::keyClick(form.NextB, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form.tips().Current, quint8((before + 2) % 3));

    form.IsAutoShowCB->setFocus();
    const bool checked = form.IsAutoShowCB->isChecked();
    // With no default button Return does nothing on the check box: it neither toggles it nor
    // closes the form nor moves the tip on.
    QTest::keyClick(form.IsAutoShowCB, Qt::Key_Return);
    QVERIFY(form.isVisible());
    QCOMPARE(form.IsAutoShowCB->isChecked(), checked);
    QCOMPARE(form.tips().Current, quint8((before + 2) % 3));

    form.OKB->setFocus();
    QTest::keyClick(form.OKB, Qt::Key_Return);
    QCOMPARE(form.result(), 1);
    QVERIFY(!form.isVisible());
}

void TestTips::shippedSettingsFile()
{
    QFile shipped(QStringLiteral(TARVELA_SOURCE_DIR "/assets/config.ini"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray bytes = shipped.readAll();
    QVERIFY(writeConfig(bytes));
    // Already in the form that OK writes, every line ending in CR LF.
    QCOMPARE(tarvela::SettingsFile::parse(bytes).serialize(), bytes);
    // Equal counts of LF, CR and the CR LF pair mean that neither character stands alone.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));

    const tarvela::SettingsFile settings = tarvela::SettingsFile::open(config);
    // N/A is the fallback for a missing key, so a lost entry shows up as a mismatch.
    QCOMPARE(settings.ReadText(u"Profiles"_s, u"Folder"_s, u"N/A"_s), u"profiles/"_s);
    QCOMPARE(settings.ReadText(u"Profiles"_s, u"AdminFile"_s, u"N/A"_s), u"admin.bmp"_s);
    QCOMPARE(settings.ReadText(u"Profiles"_s, u"UserFile"_s, u"N/A"_s), u"user.jpg"_s);

    TTipForm form;
    QVERIFY(form.tips().IsAutoShow);
    QCOMPARE(form.tips().Number, quint8(12));
    for (const QString& text : form.tips().Texts) {
        QVERIFY(text != u"N/A"_s);
        QVERIFY(!text.contains(u'?')); // every character survived the code page
        form.TipST->setText(text);
        // The wrapped text has to fit the label, 358 pixels wide and 100 high as controls_data()
        // states.
        QVERIFY2(form.TipST->heightForWidth(form.TipST->width()) <= form.TipST->height(), qPrintable(text));
    }
}

// The variant without a database: FbClient is not loaded for these tests.
TARVELA_TEST_MAIN(TestTips)
#include "test_tips.moc"
