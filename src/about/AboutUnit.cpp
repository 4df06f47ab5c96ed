/*
 * Builds a small fixed-size about box from texts supplied by helper functions, most of which read
 * the configuration, and opens the mail program or the site when a link is used. Mouse, keyboard
 * shortcut and screen reader all end in the link's clicked signal, so one handler per link serves
 * all three. Controls are created in the constructor or, if deferred, on the first showing. The
 * box closes with one of two result codes, whichever way the user leaves it.
 */
#include "about/AboutUnit.h"

#include "about/AboutConfig.h"
#include "core/Colours.h"
#include "core/ErrorDisplay.h"
#include "core/Fonts.h"
#include "core/Pictures.h"
#include "core/Windows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace about {

// The configured texts are taken as UTF-8, so non-Latin letters must be stored in that encoding.
QString productName()
{
    return QString::fromUtf8(about_config::productName);
}

QString buildText()
{
    return u"\"Tarvela-C\" (build 12 Nov. 2004)"_s;
}

QString rightsNotice()
{
    return QString::fromUtf8(about_config::rightsNotice);
}

QString author()
{
    return QString::fromUtf8(about_config::author);
}

QString makerMail()
{
    return QString::fromUtf8(about_config::makerMail);
}

QString makerSite()
{
    return QString::fromUtf8(about_config::makerSite);
}

QUrl mailUrl()
{
    return QUrl(u"mailto:"_s + makerMail());
}

// QUrl adds no scheme here, so it has to come from the configured text, which the label shows
// unchanged.
QUrl siteUrl()
{
    return QUrl(makerSite());
}

QPixmap logo()
{
    return pictures::resourcePng(u":/about/logo.png"_s);
}

} // namespace about

namespace {

constexpr int mrOk = 1;
// Differs from QDialog::Rejected, which is 0: closing with this code emits finished(2) but not
// rejected(), so callers must compare with 2.
constexpr int mrCancel = 2;

// The box's own colours, unless the window's background leaves them unreadable.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    // The background is read once, at the time of the call; a later palette change does not choose
    // the colour again.
    palette.setColor(QPalette::WindowText, readableOn(colour, palette.color(QPalette::Window)));
    widget->setPalette(palette);
}

// A label whose text is aligned to the right edge of its fixed 163 x 13 box.
QLabel* rightLabel(QWidget* parent, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, 163, 13);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(smallFont(parent->font()));
    fitText(label);
    return label;
}

// A link label tells a screen reader that it is a link, and can be pressed from there.
class LinkLabelAccessible : public QAccessibleWidget
{
public:
    explicit LinkLabelAccessible(LinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins; without one the visible text serves as the
        // name.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Emits the same signal as a mouse click, so whatever is connected to the link runs; other
        // action names do nothing.
        if (name == pressAction())
            Q_EMIT static_cast<LinkLabel*>(widget())->clicked();
    }
};

QAccessibleInterface* linkLabelRole(const QString&, QObject* object)
{
    auto* label = qobject_cast<LinkLabel*>(object);
    // Null tells Qt that this factory does not handle the object, and it goes on looking
    // elsewhere.
    return label ? new LinkLabelAccessible(label) : nullptr;
}

} // namespace

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // The static initialiser runs once per process, with the first link built, however many links
    // follow.
    static const bool roleInstalled = [] {
        QAccessible::installFactory(linkLabelRole);
        return true;
    }();
    Q_UNUSED(roleInstalled);
    QFont font = this->font();
    font.setUnderline(true);
    setFont(font);
    setTextColour(this, QColor(0, 0, 255));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Remembered so that a release counts only when the press began on this link.
        m_pressed = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        // Dragging off the link cancels the click: on a 163 x 13 label a release at (170, 5)
        // clears the press and emits nothing.
        if (rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// With any value other than Controls::Now the box stays empty until setVisible fills it.
TAboutForm::TAboutForm(QWidget* parent, Controls controls)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"AboutForm"_s);
    setWindowTitle(u"О Zorv"_s);
    setFixedSize(275, 165);
    setSizeGripEnabled(false);
    if (controls == Controls::Now)
        makeControls();
}

void TAboutForm::makeControls()
{
    Label01 = new QLabel(about::productName(), this);
    Label01->setFont(titleFont(font()));
    Label01->setGeometry(6, 4, 264, 24);
    fitText(Label01);

    Bevel01 = new QFrame(this);
    Bevel01->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Bevel01->setLineWidth(1);
    Bevel01->setGeometry(6, 32, 95, 95);

    LogoI = new QLabel(this);
    LogoI->setPixmap(about::logo());
    // The 87-pixel logo sits inside the 95-pixel frame with a margin of 4 on each side: 10 - 6 on
    // the left, 101 - 97 on the right.
    LogoI->setGeometry(10, 36, 87, 87);

    Label02 = rightLabel(this, about::buildText(), 106, 32);
    Label02->setLayoutDirection(Qt::LeftToRight);
    setTextColour(Label02, QColor(0x80, 0, 0));
    Label03 = rightLabel(this, about::rightsNotice(), 106, 60);
    Label04 = rightLabel(this, about::author(), 106, 76);

    MailLabel = new LinkLabel(about::makerMail(), this);
    SiteLabel = new LinkLabel(about::makerSite(), this);
    // The links take the rows at 92 and 108; the second ends at 121, above the dividing line at
    // 126.
    int top = 92;
    for (LinkLabel* link : {MailLabel, SiteLabel}) {
        QFont linkFont = smallFont(font());
        // The new font replaces the one the LinkLabel constructor underlined, so the underline has
        // to be set again.
        linkFont.setUnderline(true);
        link->setFont(linkFont);
        link->setGeometry(106, top, 163, 13);
        link->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        fitText(link);
        top += 16;
    }
    connect(MailLabel, &LinkLabel::clicked, this, guard(this, &TAboutForm::MailLabelClick));
    connect(SiteLabel, &LinkLabel::clicked, this, guard(this, &TAboutForm::SiteLabelClick));
    // The button keeps the focus alone; the links answer to keys of their own.
    const struct
    {
        LinkLabel* link;
        QKeySequence key;
        QString what;
    } linkKeys[] = {{MailLabel, QKeySequence(Qt::CTRL | Qt::Key_M), u"Написать письмо"_s},
                    {SiteLabel, QKeySequence(Qt::CTRL | Qt::Key_L), u"Открыть сайт"_s}};
    for (const auto& [link, key, what] : linkKeys) {
        const QString hint = u"%1 (%2)"_s.arg(what, key.toString(QKeySequence::NativeText));
        link->setToolTip(hint);
        link->setAccessibleDescription(hint);
        auto* shortcut = new QShortcut(key, this);
        // Signal to signal: the key makes the link emit clicked, and the handlers connected above
        // do the rest.
        connect(shortcut, &QShortcut::activated, link, &LinkLabel::clicked);
    }

    Bevel02 = new QFrame(this);
    Bevel02->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel02->setLineWidth(1);
    Bevel02->setGeometry(106, 126, 163, 2);

    Label05 = new QLabel(u"FOR TEST PURPOSES ONLY !"_s, this);
    Label05->setFont(smallFont(font(), true));
    setTextColour(Label05, QColor(255, 0, 0));
    Label05->move(8, 140);
    Label05->adjustSize();

    OKB = new QPushButton(u"OK"_s, this);
    OKB->setGeometry(194, 134, 75, 25);
    connect(OKB, &QPushButton::clicked, this, [this] { done(mrOk); });

    // The button is the one control that takes the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(child == OKB ? Qt::StrongFocus : Qt::NoFocus);
    OKB->setFocus();
}

// Both show() and exec() come through here, which makes it the place for deferred creation. The
// controls must exist before the focus is set, since OKB is null until makeControls has run.
void TAboutForm::setVisible(bool visible)
{
    if (visible && !OKB)
        makeControls();
    // Only a change from hidden to visible centres the box, so showing it again while open leaves
    // it where the user moved it.
    if (visible && !isVisible()) {
        centreOnDesktop(this);
        OKB->setFocus();
    }
    QDialog::setVisible(visible);
}

// QDialog also calls this when the title bar's close button is used, so that way out gives
// mrCancel instead of the default 0.
void TAboutForm::reject()
{
    done(mrCancel);
}

void TAboutForm::keyPressEvent(QKeyEvent* event)
{
    // Escape is swallowed and closes the box with Cancel.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        done(mrCancel);
        return;
    }
    // Other keys keep QDialog's handling, including Enter pressing the button.
    QDialog::keyPressEvent(event);
}

void TAboutForm::MailLabelClick()
{
    // If no mail program answers, nothing is reported.
    QDesktopServices::openUrl(about::mailUrl());
}

void TAboutForm::SiteLabelClick()
{
    QDesktopServices::openUrl(about::siteUrl());
}

} // namespace tarvela
