/*
 * Builds a fixed-size dialog that shows a row's text above a spin box and leaves the chosen number
 * readable through quantity() once the dialog has closed. The spin box comes from a free function
 * that sets its range and names, and the dialog then puts in the row's own value and description.
 * The dialog stores nothing itself: a caller has to check the result of exec() before using the
 * number.
 */
#include "editing/QuantityDialog.h"

#include "core/Windows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace tarvela {

QSpinBox* makeQuantityField(QWidget* parent)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(u"QuantityE"_s);
    // The spin box clamps to this range, so a quantity of 0 handed to the dialog shows as 1, and
    // the cast in quantity() loses nothing.
    field->setRange(1, std::numeric_limits<qint32>::max());
    field->setValue(1);
    field->setAccessibleName(u"Количество"_s);
    field->setAccessibleDescription(u"Целое число от 1"_s);
    return field;
}

QuantityDialog::QuantityDialog(const QString& rowText, qint32 quantity, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"QuantityDialog"_s);
    setWindowTitle(u"Изменить количество"_s);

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
    QuantityE->setAccessibleDescription(rowText);
    QuantityL = new QLabel(u"&Количество:"_s, this);
    QuantityL->setBuddy(QuantityE);
    fields->addRow(QuantityL, QuantityE);
    layout->addLayout(fields);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_s);
    Buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Comes last because sizeHint() asks the layout, which must already hold the label, field and
    // buttons.
    setFixedSize(300, sizeHint().height());
}

qint32 QuantityDialog::quantity() const
{
    return qint32(QuantityE->value());
}

void QuantityDialog::setVisible(bool visible)
{
    // Read before the base call changes it; a repeated setVisible(true) then neither moves the
    // window nor reselects the number.
    const bool opening = visible && !isVisible();
    if (opening)
        centreOnDesktop(this);
    QDialog::setVisible(visible);
    if (opening) {
        QuantityE->setFocus();
        QuantityE->selectAll();
    }
}

} // namespace tarvela
