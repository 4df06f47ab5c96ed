/*
 * Loads the tips from the settings file, shows one picked at random and steps through the rest in
 * a ring. The constructor always reads the tips, but the controls may wait until the dialog is
 * first made visible; they must exist before the show event, where FormShow fills them. Key
 * presses reach FormKeyPress by two routes, the event filter on the child widgets and the dialog's
 * own keyPressEvent. OK stores the check box in a freshly read settings file, while Escape and the
 * close box leave without saving.
 */
#include "tips/TipUnit.h"

#include "core/ErrorDisplay.h"
#include "core/Fonts.h"
#include "core/Windows.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include <chrono>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// Results passed to done(). 1 equals QDialog::Accepted, but 2 differs from QDialog::Rejected,
// which is 0, so a caller has to compare a cancelled dialog with 2.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

const QString tipsSection = u"Tips"_s;

// The strip at the left edge: a dusk gradient with a glowing light bulb.
QPixmap tipPicture(QSize size, qreal ratio)
{
    // The pixmap is made in device pixels and then drawn in logical units: a strip of 60 x 183 at
    // ratio 1.5 has 90 x 275 pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF area(QPointF(0, 0), QSizeF(size));
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(0x1c, 0x2f, 0x5e));
    sky.setColorAt(0.6, QColor(0x24, 0x5d, 0x86));
    sky.setColorAt(1.0, QColor(0x2f, 0x8a, 0x8f));
    // A new pixmap has undefined content, so the gradient has to cover the whole area.
    p.fillRect(area, sky);

    const QPointF centre(area.width() / 2, 40);
    QRadialGradient glow(centre, 28);
    glow.setColorAt(0.0, QColor(255, 240, 160, 200));
    // Same colour with alpha 0 at the rim, so the glow fades out without a visible edge.
    glow.setColorAt(1.0, QColor(255, 240, 160, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, 28, 28);

    // Rays.
    p.setPen(QPen(QColor(255, 236, 150), 2, Qt::SolidLine, Qt::RoundCap));
    // Positive angles turn clockwise because y grows downwards, so step 2, at 90 degrees, points
    // straight down.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            continue; // the base of the bulb points this way
        p.save();
        p.translate(centre);
        p.rotate(45.0 * i);
        // From 17 to 23 units off the centre: clear of the glass, whose radius is 12, and inside
        // the glow of 28.
        p.drawLine(QPointF(17, 0), QPointF(23, 0));
        p.restore();
    }

    // Glass.
    QRadialGradient glass(centre - QPointF(4, 4), 14);
    glass.setColorAt(0.0, QColor(255, 255, 230));
    glass.setColorAt(0.5, QColor(255, 222, 89));
    glass.setColorAt(1.0, QColor(230, 170, 30));
    QPainterPath bulb;
    bulb.addEllipse(centre, 12, 12);
    QPainterPath neck;
    neck.addRoundedRect(QRectF(centre.x() - 6, centre.y() + 4, 12, 12), 3, 3);
    p.setPen(QPen(QColor(150, 100, 10), 1));
    p.setBrush(glass);
    // Uniting the two shapes removes the outline where the neck overlaps the globe.
    p.drawPath(bulb.united(neck));

    // Screw base.
    p.setPen(Qt::NoPen);
    // The neck ends 16 below the centre, where the first strip begins. Three strips of 3 reach 25,
    // and the tip drawn next overlaps the last one slightly.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i % 2 ? QColor(0x9a, 0xa3, 0xad) : QColor(0xc8, 0xcf, 0xd6));
        p.drawRoundedRect(QRectF(centre.x() - 6, centre.y() + 16 + 3 * i, 12, 3), 1, 1);
    }
    p.setBrush(QColor(0x5a, 0x60, 0x68));
    p.drawEllipse(QPointF(centre.x(), centre.y() + 26), 2.5, 1.5);

    // A few quiet lines below, like the pages of a note book.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // At a height of 183 the limit is 173, which gives seven lines, from 90 to 162.
    for (qreal y = 90; y < area.height() - 10; y += 12)
        p.drawLine(QPointF(10, y), QPointF(area.width() - 10, y));
    return pixmap;
}

} // namespace

// Width is a minimum: 5 at width 2 gives "05", while 123 stays "123" and is never cut.
QString ZeroPadInt(qint32 value, quint8 width)
{
    QString text = QString::number(value);
    while (text.size() < width)
        text.prepend(u'0');
    return text;
}

QString tipSectionName(int n)
{
    return u"Tip"_s + ZeroPadInt(n, 2);
}

// Appends one text for each number up to Number, whatever the file holds, so Texts.size() equals
// Number. The random choice and the Next button rely on that.
TTips LoadTips(const SettingsFile& settings)
{
    TTips tips;
    tips.IsAutoShow = settings.ReadFlag(tipsSection, u"IsAutoShow"_s, false);
    // Only the low byte is kept, so a stored 300 counts as 44 and 256 as 0.
    tips.Number = quint8(settings.ReadNumber(tipsSection, u"Number"_s, 0) & 0xFF);
    tips.Texts.reserve(tips.Number);
    // Sections count from 1 and the list from 0, so Tip01 lands at index 0. The counter is an int
    // because a quint8 could not pass 255 to end the loop.
    for (int k = 1; k <= tips.Number; ++k)
        tips.Texts.append(settings.ReadText(tipSectionName(k), u"Text"_s, u"N/A"_s));
    return tips;
}

QString noTipsText()
{
    return u"Советов пока нет."_s;
}

TTipForm::TTipForm(QWidget* parent, Controls controls)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(u"TipForm"_s);
    setWindowTitle(u"Совет дня"_s);
    setFixedSize(438, 183);
    setSizeGripEnabled(false);
    // Comes before makeControls, which derives the title font from this one and measures captions
    // with the inherited font.
    setFont(smallFont(font()));
    if (controls == Controls::Now)
        makeControls();
    // Touches no control, so it can run whether or not they have been made.
    runGuarded([this] { FormCreate(); });
}

void TTipForm::makeControls()
{
    Image01 = new QLabel(this);
    Image01->setObjectName(u"Image01"_s);
    Image01->setGeometry(0, 0, 60, 183);
    // Takes the size set by setGeometry above, so the order of these lines matters.
    Image01->setPixmap(tipPicture(Image01->size(), devicePixelRatioF()));

    Label01 = new QLabel(u"Знаете ли Вы, что..."_s, this);
    Label01->setObjectName(u"Label01"_s);
    Label01->setFont(titleFont(font()));
    Label01->move(72, 8);
    Label01->adjustSize();

    TipST = new QLabel(this);
    TipST->setObjectName(u"TipST"_s);
    TipST->setGeometry(72, 44, 358, 100);
    TipST->setTextFormat(Qt::PlainText);
    TipST->setWordWrap(true);
    TipST->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    NextB = new QPushButton(u"Далее  >"_s, this);
    NextB->setObjectName(u"NextB"_s);
    // The sign is for the eye; a screen reader says the word.
    NextB->setAccessibleName(u"Далее"_s);
    NextB->setGeometry(276, 152, 75, 25);

    OKB = new QPushButton(u"OK"_s, this);
    OKB->setObjectName(u"OKB"_s);
    OKB->setGeometry(357, 152, 75, 25);

    IsAutoShowCB = new QCheckBox(u"Показывать советы при запуске"_s, this);
    IsAutoShowCB->setObjectName(u"IsAutoShowCB"_s);
    IsAutoShowCB->move(72, 156);
    // It must not run under the buttons: where the font at hand is wider than the one
    // the layout was made for, the caption is narrowed, and cut off only as a last resort.
    const int room = NextB->x() - 4 - IsAutoShowCB->x();
    // The room is 276 - 4 - 72 = 200 pixels.
    narrowUntil(IsAutoShowCB, [&] { return IsAutoShowCB->sizeHint().width() <= room; });
    IsAutoShowCB->adjustSize();
    if (IsAutoShowCB->width() > room)
        IsAutoShowCB->resize(room, IsAutoShowCB->height());

    // No default button: Enter acts on the focused control, Escape is handled by the key preview.
    for (QPushButton* button : {NextB, OKB}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the check
        // box would then press one of them.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    for (QWidget* control :
         {static_cast<QWidget*>(NextB), static_cast<QWidget*>(OKB), static_cast<QWidget*>(IsAutoShowCB)})
        control->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(NextB, OKB);
    setTabOrder(OKB, IsAutoShowCB);
    // Runs after all controls are made; a child added later would get no filter, and the key
    // handling in eventFilter would miss it.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    NextB->setFocus();

    connect(NextB, &QPushButton::clicked, this, guard(this, &TTipForm::NextBClick));
    connect(OKB, &QPushButton::clicked, this, [this] {
        // The result is set first, so the dialog closes even when saving fails.
        setResult(mrOk);
        runGuarded([this] { OKBClick(); });
        done(mrOk);
    });
}

// An index past the end shows the "no tips" text, which is how an empty list, with Current at 0,
// is displayed.
void TTipForm::ShowTip(quint8 index)
{
    TipST->setText(index < Tips.Texts.size() ? Tips.Texts.at(index) : noTipsText());
}

void TTipForm::FormCreate()
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                       std::chrono::system_clock::now().time_since_epoch().count();
    // Folds the upper half of the 64-bit value into the lower, so both halves affect the 32-bit
    // seed.
    m_random.seed(quint32(ticks) ^ quint32(quint64(ticks) >> 32));
    // The store stays empty when the file cannot be read.
    const SettingsFile settings = SettingsFile::open(configFileName());
    Tips = LoadTips(settings);
}

void TTipForm::FormShow()
{
    IsAutoShowCB->setChecked(Tips.IsAutoShow);
    // bounded(n) gives 0 to n - 1, so five tips give 0 to 4. Zero tips are handled apart, as there
    // is no range to draw from.
    Tips.Current = Tips.Number > 0 ? quint8(m_random.bounded(int(Tips.Number))) : 0;
    ShowTip(Tips.Current);
}

void TTipForm::NextBClick()
{
    // Also keeps the remainder below from dividing by zero.
    if (Tips.Number == 0)
        return;
    // After the last tip comes the first: with five tips, (4 + 1) % 5 = 0. The sum is an int, so
    // it cannot wrap before the remainder is taken.
    Tips.Current = quint8((Tips.Current + 1) % Tips.Number);
    ShowTip(Tips.Current);
}

void TTipForm::OKBClick()
{
    // Read again: the file may have changed since the dialog was created.
    SettingsFile settings = SettingsFile::open(configFileName());
    // Kept in Tips as well, because FormShow sets the check box from there when the dialog is
    // shown again.
    Tips.IsAutoShow = IsAutoShowCB->isChecked();
    settings.WriteFlag(tipsSection, u"IsAutoShow"_s, Tips.IsAutoShow);
    settings.Save();
}

// Returns true when the key was used up, and callers must then not pass it on, since done() has
// already been called.
bool TTipForm::FormKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    event->accept();
    done(mrCancel);
    return true;
}

void TTipForm::setVisible(bool visible)
{
    // show() and exec() both pass through here, so controls left out by the constructor are made
    // before the show event needs them.
    if (visible && !TipST)
        makeControls();
    // Only on the way from hidden to visible, so a repeated show() does not move a window the user
    // has placed.
    if (visible && !isVisible()) {
        centreOnDesktop(this);
    }
    QDialog::setVisible(visible);
}

// The close box arrives here through QDialog's close event; the base version would give 0.
void TTipForm::reject()
{
    done(mrCancel);
}

// Sees key presses before the focused child does, so Escape works whichever control has the focus.
bool TTipForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        runGuarded([&] { handled = FormKeyPress(key); });
        if (handled)
            return true;
        // With no default button, Enter presses the focused button.
        auto* button = qobject_cast<QPushButton*>(watched);
        // Enter on the numeric keypad carries KeypadModifier, so that flag is masked out. With
        // Ctrl, Shift or Alt held the key goes on to the usual handling.
        if (button && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTipForm::keyPressEvent(QKeyEvent* event)
{
    // Stays false if FormKeyPress does not finish, and the key then goes to QDialog.
    bool handled = false;
    runGuarded([&] { handled = FormKeyPress(event); });
    if (!handled)
        QDialog::keyPressEvent(event);
}

void TTipForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example after minimising, and must
    // not swap the tip or reset the check box.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

} // namespace tarvela
