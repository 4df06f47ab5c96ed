/*
 * Asks for what a copy of a mechanism needs: its ID, its name, and whether it is to replace the
 * original in compositions. The dialog stores nothing in the catalogue; the caller passes in the
 * counts and the proposed ID, and reads id(), name() and replaceInCompositions() afterwards.
 * accept() lets the dialog close as accepted only when the ID is a number and the name is not
 * empty, so after that id() holds a value.
 */
#include "engineering/CopyDialog.h"

#include "browser/StructureTree.h"
#include "core/Dialogs.h"
#include "core/Messages.h"
#include "editing/CatalogueEditor.h"
#include "engineering/EngineeringChange.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace tarvela {

CopyDialog::CopyDialog(const MechanismMatch& original, int constituents, int uses, qint32 proposedId,
                       QWidget* parent)
    : QDialog(parent)
{
    frameDialog(this, u"CopyDialog"_s, u"Создать копию"_s, DialogSize::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    OriginalL = new QLabel(u"Копия механизма %1 (%2) с его прямым составом: строк %3"_s
                               .arg(mechanismTitle(original.id, original.name), original.className)
                               .arg(constituents),
                           this);
    OriginalL->setObjectName(u"OriginalL"_s);
    OriginalL->setWordWrap(true);
    layout->addWidget(OriginalL);

    auto* fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    IdE = new QLineEdit(QString::number(proposedId), this);
    IdE->setObjectName(u"IdE"_s);
    IdE->setAccessibleName(u"ID"_s);
    IdE->setValidator(
        new QIntValidator(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), IdE));
    auto* idL = new QLabel(u"&ID:"_s, this);
    idL->setBuddy(IdE);
    fields->addRow(idL, IdE);
    NameE = new QLineEdit(copyName(original.name), this);
    NameE->setObjectName(u"NameE"_s);
    NameE->setAccessibleName(u"Название"_s);
    // setMaxLength also cuts a text already in the field, so a proposed name longer than nameLimit
    // is shortened here.
    NameE->setMaxLength(nameLimit);
    auto* nameL = new QLabel(u"&Название:"_s, this);
    nameL->setBuddy(NameE);
    fields->addRow(nameL, NameE);
    layout->addLayout(fields);

    ReplaceCB = new QCheckBox(u"&Заменить им исходный в составах (%1)..."_s.arg(uses), this);
    ReplaceCB->setObjectName(u"ReplaceCB"_s);
    // Without uses there is nothing to replace, and the box cannot be ticked.
    ReplaceCB->setEnabled(uses > 0);
    layout->addWidget(ReplaceCB);

    Buttons = okCancelButtons(this, u"Создать"_s);
    layout->addWidget(Buttons);

    // The height is taken from the finished layout, so widgets have to be added before this line
    // to be counted.
    setFixedSize(460, sizeHint().height());
}

// Zero and negative numbers are valid IDs, so no number is free to mean failure. An empty text, a
// bare minus or 2147483648 gives none.
std::optional<qint32> CopyDialog::id() const
{
    bool ok = false;
    const qint32 value = IdE->text().trimmed().toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

QString CopyDialog::name() const
{
    return NameE->text().trimmed();
}

bool CopyDialog::replaceInCompositions() const
{
    return ReplaceCB->isEnabled() && ReplaceCB->isChecked();
}

// The validator on IdE limits typing but does not stop the button, so an unfinished ID can still
// arrive here. The ID is tested first, and only the first error is shown, with the focus put on
// its field. A name of blanks counts as empty because name() trims it.
void CopyDialog::accept()
{
    if (!id()) {
        showErrorMessage(this,
                         u"ID должен быть целым числом от %1 до %2"_s.arg(std::numeric_limits<qint32>::min())
                             .arg(std::numeric_limits<qint32>::max()));
        IdE->setFocus();
        return;
    }
    if (name().isEmpty()) {
        showErrorMessage(this, u"Введите название копии"_s);
        NameE->setFocus();
        return;
    }
    QDialog::accept();
}

void CopyDialog::setVisible(bool visible)
{
    const bool opening = setVisibleCentred(this, visible);
    if (opening) {
        // The name is selected so that typing replaces it at once, while the proposed ID stays as
        // it is.
        NameE->setFocus();
        NameE->selectAll();
    }
}

} // namespace tarvela
