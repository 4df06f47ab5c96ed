/*
 * Checks the about box from the outside: its geometry, texts, colours, focus, links and ways of
 * closing. Tests of static properties build a form and read its public widgets. Tests that run the
 * box modally first give a ModalWatcher the steps to perform, then call exec(), which blocks until
 * one of those steps closes the box. The link tests also route a URL scheme to a UrlCatcher, so
 * that no mail program or browser starts. Each test function builds its own form, so none depends
 * on another.
 */
#include "about/AboutUnit.h"
#include "core/Colours.h"
#include "support/DarkPalette.h"
#include "support/DialogChecks.h"
#include "support/ModalWatcher.h"
#include "support/TestMain.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using tarvela::TAboutForm;

// Receives the URLs that the about box hands to the desktop shell.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    // QDesktopServices calls the handler by its name, so this has to stay an invokable slot named
    // open that takes one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frame();
    void controls_data();
    void controls();
    void buildSettings();
    void looks();
    void readableOnADarkPalette();
    void textsFitTheirBoxes();
    void onlyButtonTakesFocus();
    void closes_data();
    void closes();
    void links_data();
    void links();
    void linksFromTheKeyboard_data();
    void linksFromTheKeyboard();
    void sameInstanceAgain();
};

void TestAbout::frame()
{
    TAboutForm form;
    verifyFixedDialog(form, u"О Zorv"_s, QSize(275, 165));
}

// A null text or a null rectangle means that the row does not check that property. The numbers fit
// together: the logo sits 4 pixels inside its bevel on each side (6 + 4 = 10, and 4 + 87 + 4 =
// 95), and the button ends at 194 + 75 = 269, level with the labels that start at 106 and are 163
// wide.
void TestAbout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("Label01") << u"Label01"_s << QString() << QRect(6, 4, 264, 24);
    QTest::newRow("Label02") << u"Label02"_s << u"\"Tarvela-C\" (build 12 Nov. 2004)"_s
                             << QRect(106, 32, 163, 13);
    QTest::newRow("Label03") << u"Label03"_s << QString() << QRect(106, 60, 163, 13);
    QTest::newRow("Label04") << u"Label04"_s << QString() << QRect(106, 76, 163, 13);
    QTest::newRow("MailLabel") << u"MailLabel"_s << QString() << QRect(106, 92, 163, 13);
    QTest::newRow("SiteLabel") << u"SiteLabel"_s << QString() << QRect(106, 108, 163, 13);
    QTest::newRow("Label05") << u"Label05"_s << u"FOR TEST PURPOSES ONLY !"_s << QRect();
    QTest::newRow("OKB") << u"OKB"_s << u"OK"_s << QRect(194, 134, 75, 25);
    QTest::newRow("Bevel01") << u"Bevel01"_s << QString() << QRect(6, 32, 95, 95);
    QTest::newRow("LogoI") << u"LogoI"_s << QString() << QRect(10, 36, 87, 87);
}

void TestAbout::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);

    TAboutForm form;
    const QHash<QString, QWidget*> controls = {
        {u"Label01"_s, form.Label01},     {u"Label02"_s, form.Label02},
        {u"Label03"_s, form.Label03},     {u"Label04"_s, form.Label04},
        {u"MailLabel"_s, form.MailLabel}, {u"SiteLabel"_s, form.SiteLabel},
        {u"Label05"_s, form.Label05},     {u"OKB"_s, form.OKB},
        {u"Bevel01"_s, form.Bevel01},     {u"LogoI"_s, form.LogoI}};
    QWidget* control = controls.value(name);
    QVERIFY(control);
    // Asks for null rather than empty, so that a row could still demand an empty text with a
    // string that is empty but not null.
    if (!geometry.isNull())
        QCOMPARE(control->geometry(), geometry);
    if (!text.isNull()) {
        // A control with an expected text has to be a label or a push button; for another kind the
        // second cast would give null.
        if (auto* label = qobject_cast<QLabel*>(control))
            QCOMPARE(label->text(), text);
        else
            QCOMPARE(qobject_cast<QPushButton*>(control)->text(), text);
    }
    // The size of this label is left open and only its corner is fixed, which is why its row
    // carries a null rectangle.
    if (name == u"Label05"_s)
        QCOMPARE(control->pos(), QPoint(8, 140));
}

// The expected values are macros from the build, so this test compares the box with the
// configuration instead of with literals. The mail address is also expected behind the mailto:
// prefix, while the site setting is taken as a complete URL.
void TestAbout::buildSettings()
{
    TAboutForm form;
    QCOMPARE(form.Label01->text(), QString::fromUtf8(EXPECTED_PRODUCT_NAME));
    QCOMPARE(form.Label03->text(), QString::fromUtf8(EXPECTED_RIGHTS_NOTICE));
    QCOMPARE(form.Label04->text(), QString::fromUtf8(EXPECTED_AUTHOR));
    QCOMPARE(form.MailLabel->text(), QString::fromUtf8(EXPECTED_MAKER_MAIL));
    QCOMPARE(form.SiteLabel->text(), QString::fromUtf8(EXPECTED_MAKER_SITE));
    QCOMPARE(tarvela::about::mailUrl(), QUrl(u"mailto:"_s + QString::fromUtf8(EXPECTED_MAKER_MAIL)));
    QCOMPARE(tarvela::about::siteUrl(), QUrl(QString::fromUtf8(EXPECTED_MAKER_SITE)));
}

void TestAbout::looks()
{
    TAboutForm form;
    QCOMPARE(form.Label01->font().pixelSize(), 21);
    // These exact shades belong to an ordinary palette; the dark one is tested on its own, by
    // contrast instead of by value.
    QCOMPARE(form.Label02->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
    QVERIFY(form.Label02->alignment().testFlag(Qt::AlignRight));
    QCOMPARE(form.Label05->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(form.Label05->font().bold());
    QCOMPARE(form.Label05->font().pointSize(), 8);
    for (tarvela::LinkLabel* link : {form.MailLabel, form.SiteLabel}) {
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(link->alignment().testFlag(Qt::AlignRight));
    }
    QCOMPARE(form.Bevel01->frameShadow(), QFrame::Sunken);
    QCOMPARE(form.Bevel02->frameShape(), QFrame::HLine);
    QCOMPARE(form.Bevel02->frameShadow(), QFrame::Sunken);
    QCOMPARE(form.Bevel02->geometry().topLeft(), QPoint(106, 126));
    // The line starts at 106 and is 163 wide, the same span as the labels above it. Its height is
    // not checked.
    QCOMPARE(form.Bevel02->width(), 163);

    const QPixmap logo = form.LogoI->pixmap();
    QVERIFY(!logo.isNull());
    QCOMPARE(logo.size(), QSize(87, 87));
}

void TestAbout::readableOnADarkPalette()
{
    // The box's own colours give way to lighter shades where a dark theme would hide them.
    DarkApplication dark;
    // Built after the dark palette is in force and destroyed before it ends, as locals go in
    // reverse order.
    TAboutForm form;
    const QColor window = form.palette().color(QPalette::Window);
    const struct
    {
        QLabel* label;
        // The lowest contrast accepted between the text and the window behind it.
        double least;
    } labels[] = {{form.Label02, 4.5}, {form.MailLabel, 4.5}, {form.SiteLabel, 4.5}, {form.Label05, 3.0}};
    for (const auto& [label, least] : labels) {
        const QColor text = label->palette().color(QPalette::WindowText);
        QVERIFY2(tarvela::contrastRatio(text, window) >= least,
                 qPrintable(label->text() + u' ' + text.name()));
    }
    // Still the maroon and the blue, only lighter.
    QVERIFY(form.Label02->palette().color(QPalette::WindowText).red() >
            form.Label02->palette().color(QPalette::WindowText).blue());
    // White or grey text could pass the contrast check, but its red and blue are equal, so the
    // strict comparison here and the one above would fail.
    QVERIFY(form.MailLabel->palette().color(QPalette::WindowText).blue() >
            form.MailLabel->palette().color(QPalette::WindowText).red());
}

void TestAbout::textsFitTheirBoxes()
{
    // Fixed boxes: no text may be cut off, whatever fonts the machine has.
    TAboutForm form;
    // The casts give the list a single element type, since the two links are of a class derived
    // from QLabel.
    for (QLabel* label : {form.Label01, form.Label02, form.Label03, form.Label04,
                          static_cast<QLabel*>(form.MailLabel), static_cast<QLabel*>(form.SiteLabel)}) {
        // Compares the width of the text with the room inside the label, without frame or margins.
        // With 163 pixels of room, a text of 164 fails.
        const int width = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(width <= label->contentsRect().width(), qPrintable(label->text()));
    }
}

void TestAbout::onlyButtonTakesFocus()
{
    TAboutForm form;
    form.show();
    // The application has a focus widget only while one of its windows is active, so the last
    // check depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The search goes through children at every depth, so a control added later that accepts focus
    // makes this test fail.
    for (QWidget* child : form.findChildren<QWidget*>()) {
        if (child == form.OKB)
            QVERIFY(child->focusPolicy() != Qt::NoFocus);
        else
            QVERIFY2(child->focusPolicy() == Qt::NoFocus, child->metaObject()->className());
    }
    QCOMPARE(QApplication::focusWidget(), form.OKB);
}

// The button gives 1, while Escape and the close box give 2. That is not the 0 of
// QDialog::Rejected, so a caller must not test for that value.
void TestAbout::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Escape") << u"escape"_s << 2;
    QTest::newRow("Shift+Escape") << u"shift-escape"_s << 2;
    QTest::newRow("Enter on the button") << u"enter"_s << 1;
    QTest::newRow("Space on the button") << u"space"_s << 1;
    QTest::newRow("click on the button") << u"click"_s << 1;
    QTest::newRow("close box") << u"close"_s << 2;
}

void TestAbout::closes()
{
    QFETCH(QString, how);
    QFETCH(int, result);

    TAboutForm form;
    ModalWatcher watcher;
    // Registered before exec(), because nothing after that call runs until the box is closed. Each
    // branch therefore has to close the box.
    watcher.then([&](QWidget* w) {
        // Keys go to the widget that has the focus, as they would from a real keyboard, or to the
        // window itself when none has it.
        QWidget* focus = w->focusWidget() ? w->focusWidget() : w;
        if (how == u"escape"_s)
            QTest::keyClick(focus, Qt::Key_Escape);
        else if (how == u"shift-escape"_s)
            QTest::keyClick(focus, Qt::Key_Escape, Qt::ShiftModifier);
        else if (how == u"enter"_s)
            QTest::keyClick(focus, Qt::Key_Return);
        else if (how == u"space"_s)
            QTest::keyClick(focus, Qt::Key_Space);
        else if (how == u"click"_s)
            QTest::mouseClick(form.OKB, Qt::LeftButton);
        else
            w->close();
    });
    QCOMPARE(form.exec(), result);
    QVERIFY(!form.isVisible());
    // Exactly one modal window may have appeared, and it has to be the about box itself.
    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().front().className, u"tarvela::TAboutForm"_s);
    QCOMPARE(watcher.unexpected(), 0);
}

void TestAbout::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("mail") << u"MailLabel"_s << u"mailto"_s
                          << QUrl(u"mailto:"_s + QString::fromUtf8(EXPECTED_MAKER_MAIL));
    // The scheme is taken from the configured address, so the handler fits whichever scheme the
    // build sets.
    QTest::newRow("site") << u"SiteLabel"_s << QUrl(QString::fromUtf8(EXPECTED_MAKER_SITE)).scheme()
                          << QUrl(QString::fromUtf8(EXPECTED_MAKER_SITE));
}

void TestAbout::links()
{
    QFETCH(QString, link);
    QFETCH(QString, scheme);
    QFETCH(QUrl, url);

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    // Removes the handler on every way out, including the early return of a failed QCOMPARE.
    // Declared after the catcher, it is destroyed first, so the handler never points to a dead
    // object.
    struct Unset
    {
        QString scheme;
        ~Unset() { QDesktopServices::unsetUrlHandler(scheme); }
    } unset{scheme};

    TAboutForm form;
    bool openAfterClick = false;
    ModalWatcher watcher;
    watcher.then([&](QWidget*) {
        QWidget* label = link == u"MailLabel"_s ? static_cast<QWidget*>(form.MailLabel) : form.SiteLabel;
        QTest::mouseClick(label, Qt::LeftButton);
        // Noted here and checked after exec(): a failing QVERIFY would only leave the lambda, and
        // the box would stay open with the test blocked.
        openAfterClick = form.isVisible() && QApplication::activeModalWidget() == &form;
        QTest::mouseClick(form.OKB, Qt::LeftButton);
    });
    // The result is 1 because the step ends with a click on the button; the click on the link must
    // not end the dialog.
    QCOMPARE(form.exec(), 1);
    QVERIFY(openAfterClick);
    QCOMPARE(catcher.urls, QList<QUrl>{url});
    QCOMPARE(watcher.unexpected(), 0);
}

void TestAbout::linksFromTheKeyboard_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("key");
    QTest::addColumn<QUrl>("url");
    QTest::newRow("mail, Ctrl+M") << u"MailLabel"_s << int(Qt::Key_M)
                                  << QUrl(u"mailto:"_s + QString::fromUtf8(EXPECTED_MAKER_MAIL));
    QTest::newRow("site, Ctrl+L") << u"SiteLabel"_s << int(Qt::Key_L)
                                  << QUrl(QString::fromUtf8(EXPECTED_MAKER_SITE));
}

void TestAbout::linksFromTheKeyboard()
{
    QFETCH(QString, link);
    QFETCH(int, key);
    QFETCH(QUrl, url);

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(url.scheme(), &catcher, "open");
    struct Unset
    {
        QString scheme;
        ~Unset() { QDesktopServices::unsetUrlHandler(scheme); }
    } unset{url.scheme()};

    TAboutForm form;
    QLabel* label = link == u"MailLabel"_s ? static_cast<QLabel*>(form.MailLabel) : form.SiteLabel;
    bool openAfterKey = false, focusStayed = false;
    ModalWatcher watcher;
    watcher.then([&](QWidget*) {
        // The button keeps the focus; the link answers to its key from there.
        QTest::keyClick(form.OKB, Qt::Key(key), Qt::ControlModifier);
        // The box still being the active modal widget shows that the shortcut neither closed it
        // nor opened another dialog over it.
        openAfterKey = form.isVisible() && QApplication::activeModalWidget() == &form;
        focusStayed = QApplication::focusWidget() == form.OKB;
        QTest::keyClick(form.OKB, Qt::Key_Escape);
    });
    // Escape ends this run, hence 2 where the mouse test expects 1.
    QCOMPARE(form.exec(), 2);
    QVERIFY(openAfterKey);
    QVERIFY(focusStayed);
    QCOMPARE(catcher.urls, QList<QUrl>{url});

    // A screen reader sees a link it can press, and hears its key.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(label);
    QCOMPARE(face->role(), QAccessible::Link);
    QCOMPARE(face->text(QAccessible::Name), label->text());
    // Built in the platform's own notation, because the description and the tool tip are expected
    // to show the key in that form.
    const QString keyText = QKeySequence(Qt::CTRL | Qt::Key(key)).toString(QKeySequence::NativeText);
    QVERIFY2(face->text(QAccessible::Description).contains(keyText),
             qPrintable(face->text(QAccessible::Description)));
    QVERIFY(label->toolTip().contains(keyText));
    QAccessibleActionInterface* actions = face->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The handler is still set, so the press action adds the same URL a second time: one from the
    // key, one from the action. It works although the box is already closed.
    QCOMPARE(catcher.urls, (QList<QUrl>{url, url}));
}

void TestAbout::sameInstanceAgain()
{
    // The one instance opens again after each way of closing it.
    TAboutForm form;
    ModalWatcher watcher;
    // The steps are queued, one for each exec() below: Escape, the close box, then Enter on the
    // button. This gives the results 2, 2 and 1 in that order.
    watcher.then(ModalWatcher::pressEscape()).then([](QWidget* w) { w->close(); }).then([&](QWidget*) {
        QTest::keyClick(form.OKB, Qt::Key_Return);
    });
    QCOMPARE(form.exec(), 2);
    QCOMPARE(form.exec(), 2);
    QCOMPARE(form.exec(), 1);
    QCOMPARE(watcher.seen().size(), 3);
    // Opening the box again must not alter or repeat its text.
    QCOMPARE(form.Label02->text(), u"\"Tarvela-C\" (build 12 Nov. 2004)"_s);
}

// The moc include after this line is needed because the Q_OBJECT classes are declared in this
// source file and not in a header.
TARVELA_TEST_MAIN(TestAbout)
#include "test_about.moc"
