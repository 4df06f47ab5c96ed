#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>

#include <functional>
#include <optional>

class QDateTimeEdit;
class QDialogButtonBox;
class QLabel;
class QRadioButton;

namespace tarvela {

// "На дату": for each of one or two compositions the moment it is shown at,
// "Сейчас" or a date and time to the second (the server's time, as the
// journal's). The journal's first moment is told below the choices; a moment
// that the check refuses (one before the journal began) is told over the
// dialog, which stays open with what was chosen. Enter takes the choice,
// Escape closes without one.
class TMomentForm : public QDialog
{
    Q_OBJECT

public:
    struct Choice
    {
        QString caption;                 // what is shown at the moment: "Состав 101 «…»"
        std::optional<QDateTime> moment; // the moment chosen so far; none: now
    };
    TMomentForm(const QList<Choice>& choices, const QDateTime& now, const QDateTime& journalStart,
                QWidget* parent = nullptr);

    QList<QLabel*> CaptionLs;
    QList<QRadioButton*> NowRBs;
    QList<QRadioButton*> AtRBs;
    QList<QDateTimeEdit*> MomentEs;
    QLabel* SinceL;
    QDialogButtonBox* Buttons;

    // The moment chosen for each composition, in the order given; none: now.
    QList<std::optional<QDateTime>> moments() const;
    // Runs for every moment chosen when OK is taken; an error it throws is
    // told and keeps the dialog open.
    void setCheck(std::function<void(const QDateTime&)> check) { m_check = std::move(check); }

    void done(int result) override;

protected:
    void setVisible(bool visible) override;

private:
    std::function<void(const QDateTime&)> m_check;
};

} // namespace tarvela
