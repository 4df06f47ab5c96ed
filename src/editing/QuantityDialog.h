#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QSpinBox;

namespace tarvela {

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
    QSpinBox* QuantityE;
    QDialogButtonBox* Buttons;

protected:
    void setVisible(bool visible) override;
};

// The field of a quantity, a whole number from 1, for this dialog and the picker.
QSpinBox* makeQuantityField(QWidget* parent);

} // namespace tarvela
