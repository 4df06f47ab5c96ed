#pragma once

#include "search/MechanismSearch.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace tarvela {

// "Создать копию": the ID (the next free one proposed) and the name (one
// proposed from the original's) of a copy of a mechanism with its direct
// composition, and whether the copy is then to replace the original in
// chosen compositions.
class CopyDialog : public QDialog
{
    Q_OBJECT

public:
    // constituents: the rows of the original's direct composition; uses: the
    // compositions that hold it.
    CopyDialog(const MechanismMatch& original, int constituents, int uses, qint32 proposedId,
               QWidget* parent = nullptr);

    QLabel* OriginalL;
    QLineEdit* IdE;
    QLineEdit* NameE;
    QCheckBox* ReplaceCB;
    QDialogButtonBox* Buttons;

    // The ID typed; none when it is not a 32-bit whole number.
    std::optional<qint32> id() const;
    QString name() const;
    bool replaceInCompositions() const;

    void accept() override;

protected:
    void setVisible(bool visible) override;
};

} // namespace tarvela
