#pragma once

#include <QDialog>
#include <QSpinBox>

#include <optional>

class QDialogButtonBox;
class QLabel;

namespace tarvela {

// What a quantity may be, as the user is told.
QString quantityRule();

// The field of a quantity, a whole number from 1 to 2147483647. It keeps the
// text as typed: where a plain spin box would put another number in its
// place (the last valid one, or the digits of "3.5" or "1e3"), the text stays
// and the dialog refuses it with acceptTyped, so that what is stored is what
// is shown.
class QuantityField : public QSpinBox
{
    Q_OBJECT

public:
    explicit QuantityField(QWidget* parent);

    // The quantity typed; none when the text is not a whole number in range.
    std::optional<qint32> typed() const;
    // True when the text is a quantity; otherwise says so in a box over the
    // dialog and gives the field the focus again.
    bool acceptTyped();

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// Asks for the quantity of one composition row: a whole number from 1. Enter
// or OK takes it, Escape closes with Cancel.
class QuantityDialog : public QDialog
{
    Q_OBJECT

public:
    // What the row is, in a line above the field, and the quantity it has now.
    QuantityDialog(const QString& rowText, qint32 quantity, QWidget* parent = nullptr);

    qint32 quantity() const;

    QLabel* RowL;
    QLabel* QuantityL;
    QuantityField* QuantityE;
    QDialogButtonBox* Buttons;

    // OK is taken only for a quantity the field can take.
    void done(int result) override;

protected:
    void setVisible(bool visible) override;
};

// The field of a quantity, a whole number from 1, for this dialog and the picker.
QuantityField* makeQuantityField(QWidget* parent);

} // namespace tarvela
