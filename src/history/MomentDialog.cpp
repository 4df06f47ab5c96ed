/*
 * Lets the user pick, for each composition given, either the present or a point in time. The
 * constructor fills parallel lists of captions, buttons and editors, one entry per choice, and
 * moments() reads the result back in that order. Closing goes through done(), which passes each
 * chosen moment to the optional check and refuses to close when one fails.
 */
#include "history/MomentDialog.h"

#include "core/Dialogs.h"
#include "core/ErrorDisplay.h"
#include "data/DataUnit.h"
#include "history/Journal.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarvela {

TMomentForm::TMomentForm(const QList<Choice>& choices, const QDateTime& now, const QDateTime& journalStart,
                         QWidget* parent)
    : QDialog(parent)
{
    frameDialog(this, u"MomentForm"_s, u"На дату"_s, DialogSize::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    int row = 0;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const Choice& choice = choices[i];
        // The first choice has the letters; a second one is reached by Tab.
        const bool first = i == 0;
        auto* caption = new QLabel(choice.caption, this);
        // A caption can hold a mechanism's name, which must appear as written and not be taken for
        // rich text.
        caption->setTextFormat(Qt::PlainText);
        auto* nowButton = new QRadioButton(first ? u"&Сейчас"_s : u"Сейчас"_s, this);
        auto* atButton = new QRadioButton(first ? u"На &дату:"_s : u"На дату:"_s, this);
        auto* edit = new QDateTimeEdit(choice.moment.value_or(now), this);
        edit->setDisplayFormat(u"dd.MM.yyyy HH:mm:ss"_s);
        edit->setCalendarPopup(true);
        // The buttons read the same for each composition, so the caption is added as a description
        // that tells assistive tools which one they belong to.
        for (QWidget* w : std::initializer_list<QWidget*>{nowButton, atButton, edit})
            w->setAccessibleDescription(choice.caption);
        edit->setAccessibleName(u"Дата и время"_s);
        // Radio buttons with the same parent exclude one another by default, so without a group
        // for each pair a choice for one composition would undo that for the other.
        auto* group = new QButtonGroup(this);
        group->addButton(nowButton);
        group->addButton(atButton);
        // A new choice opens on a date: what "На дату..." is asked for.
        (choice.moment || choices.size() == 1 ? atButton : nowButton)->setChecked(true);
        // The button was checked before the signal is connected, so the first state is set by
        // hand.
        edit->setEnabled(atButton->isChecked());
        connect(atButton, &QRadioButton::toggled, edit, &QWidget::setEnabled);
        // Each choice takes a row for the caption and one for the controls, with a gap row between
        // choices: two choices use rows 0 and 1, gap 2, then 3 and 4.
        grid->addWidget(caption, row++, 0, 1, 3);
        grid->addWidget(nowButton, row, 0);
        grid->addWidget(atButton, row, 1);
        grid->addWidget(edit, row++, 2);
        if (i + 1 < choices.size())
            grid->setRowMinimumHeight(row++, 6);
        CaptionLs.append(caption);
        NowRBs.append(nowButton);
        AtRBs.append(atButton);
        MomentEs.append(edit);
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    SinceL = new QLabel(u"Журнал изменений ведётся с %1"_s.arg(journalTime(journalStart)), this);
    SinceL->setObjectName(u"SinceL"_s);
    layout->addWidget(SinceL);

    Buttons = okCancelButtons(this, u"Показать"_s);
    layout->addWidget(Buttons);
    // Measured last, when the layout holds all its widgets; a later addition would not fit the
    // fixed size.
    setFixedSize(std::max(360, sizeHint().width()), sizeHint().height());
}

QList<std::optional<QDateTime>> TMomentForm::moments() const
{
    QList<std::optional<QDateTime>> chosen;
    // An unchecked date button gives no value, even though its disabled editor still holds a date.
    for (qsizetype i = 0; i < MomentEs.size(); ++i)
        chosen.append(AtRBs[i]->isChecked() ? std::optional<QDateTime>(MomentEs[i]->dateTime())
                                            : std::nullopt);
    return chosen;
}

void TMomentForm::done(int result)
{
    // OK and Enter arrive here with Accepted and are checked; Escape arrives with Rejected and
    // closes at once.
    if (result == QDialog::Accepted && m_check) {
        const QList<std::optional<QDateTime>> chosen = moments();
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            if (!chosen[i])
                continue;
            bool taken = false;
            // taken is set only if m_check returns without throwing. The first moment refused
            // stops the loop, gets the focus and leaves the dialog open with the choices
            // unchanged.
            runGuarded([&] {
                m_check(*chosen[i]);
                taken = true;
            });
            if (!taken) {
                MomentEs[i]->setFocus();
                return;
            }
        }
    }
    QDialog::done(result);
}

void TMomentForm::setVisible(bool visible)
{
    const bool opening = setVisibleCentred(this, visible);
    // Focus is set only on opening. With "Сейчас" checked the first editor is disabled and could
    // not take it, so the button gets it instead.
    if (opening && !MomentEs.isEmpty()) {
        QWidget* start =
            MomentEs.first()->isEnabled() ? static_cast<QWidget*>(MomentEs.first()) : NowRBs.first();
        start->setFocus();
    }
}

} // namespace tarvela
