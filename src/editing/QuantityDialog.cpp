/*
 * Edits a quantity as text and lets it become a number only when the whole text passes one check,
 * wholeNumber. The validator, the key and focus handlers and acceptTyped all rely on that check,
 * which keeps QSpinBox from correcting a bad text by itself. On the way to Accepted, done() calls
 * acceptTyped, which moves the text into the spin box's value. quantity() reads that value, so it
 * answers for what was typed only after an accepted close.
 */
#include "editing/QuantityDialog.h"

#include "core/Dialogs.h"
#include "core/Messages.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace tarvela {

QString quantityRule()
{
    return u"Количество должно быть целым числом от 1 до %1"_s.arg(std::numeric_limits<qint32>::max());
}

QuantityField::QuantityField(QWidget* parent) : QSpinBox(parent)
{
    // typed() and validate() take their bounds from this range, so changing it changes what they
    // accept as well.
    setRange(1, std::numeric_limits<qint32>::max());
    setValue(1);
}

namespace {

// A text that is a whole number from low to high, and nothing else.
std::optional<qint32> wholeNumber(const QString& typed, qint64 low, qint64 high)
{
    const QString text = typed.trimmed();
    // 2147483647 has ten digits, so nothing longer is tried, not even "00000000012". Ten digits
    // always fit in the qint64 below, and 9999999999 is then refused by the range test.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    // toLongLong would accept a sign, so the characters are tested first: "+5", "3.5" and "1e3"
    // all give none.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const qint64 n = text.toLongLong();
    if (n < low || n > high)
        return std::nullopt;
    return qint32(n);
}

} // namespace

std::optional<qint32> QuantityField::typed() const
{
    // Reads the text and not value(), which can still hold an earlier number while the text is no
    // quantity.
    return wholeNumber(lineEdit()->text(), minimum(), maximum());
}

bool QuantityField::acceptTyped()
{
    if (const std::optional<qint32> quantity = typed()) {
        setValue(*quantity);
        return true;
    }
    showErrorMessage(window(), quantityRule());
    setFocus();
    selectAll();
    return false;
}

// Never answers Invalid, because the line edit would then reject the keystroke and the text would
// not stay as typed.
QValidator::State QuantityField::validate(QString& text, int&) const
{
    // Whatever is typed stays as typed; only a whole number in range is a value.
    return wholeNumber(text, minimum(), maximum()) ? QValidator::Acceptable : QValidator::Intermediate;
}

// The base class would remove group separators here, turning a typed text into a different one
// before it is checked.
void QuantityField::fixup(QString&) const {}

void QuantityField::keyPressEvent(QKeyEvent* event)
{
    // Enter with a text that is no quantity goes to the dialog as it stands,
    // instead of the spin box's putting the last valid number in its place.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !typed()) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void QuantityField::focusOutEvent(QFocusEvent* event)
{
    // As for Enter: leaving the field keeps a text that is no quantity.
    if (!typed()) {
        // QSpinBox's handler is passed over because it would interpret the text. It also normally
        // hands the event to the inner line edit, so that is done by hand here.
        QCoreApplication::sendEvent(lineEdit(), event);
        QWidget::focusOutEvent(event);
        return;
    }
    QSpinBox::focusOutEvent(event);
}

QuantityField* makeQuantityField(QWidget* parent)
{
    auto* field = new QuantityField(parent);
    field->setObjectName(u"QuantityE"_s);
    field->setAccessibleName(u"Количество"_s);
    field->setAccessibleDescription(u"Целое число от 1"_s);
    return field;
}

QuantityDialog::QuantityDialog(const QString& rowText, qint32 quantity, QWidget* parent) : QDialog(parent)
{
    frameDialog(this, u"QuantityDialog"_s, u"Изменить количество"_s, DialogSize::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    RowL = new QLabel(rowText, this);
    RowL->setObjectName(u"RowL"_s);
    RowL->setWordWrap(true);
    layout->addWidget(RowL);

    auto* fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    QuantityE = makeQuantityField(this);
    QuantityE->setValue(quantity);
    // Replaces the general description from makeQuantityField, so that a screen reader tells which
    // row the quantity belongs to.
    QuantityE->setAccessibleDescription(rowText);
    QuantityL = new QLabel(u"&Количество:"_s, this);
    QuantityL->setBuddy(QuantityE);
    fields->addRow(QuantityL, QuantityE);
    layout->addLayout(fields);

    Buttons = okCancelButtons(this, u"OK"_s);
    layout->addWidget(Buttons);

    setFixedSize(300, sizeHint().height());
}

// accept() and reject() both end here, so one test is enough: Cancel and Escape pass unchecked,
// while OK on a bad text returns early and leaves the dialog open.
void QuantityDialog::done(int result)
{
    if (result == QDialog::Accepted && !QuantityE->acceptTyped())
        return;
    QDialog::done(result);
}

qint32 QuantityDialog::quantity() const
{
    return qint32(QuantityE->value());
}

void QuantityDialog::setVisible(bool visible)
{
    const bool opening = setVisibleCentred(this, visible);
    if (opening) {
        QuantityE->setFocus();
        QuantityE->selectAll();
    }
}

} // namespace tarvela
