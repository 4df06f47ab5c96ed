/*
 * Shared steps for building and opening a dialog: the frame is set first, the buttons are added
 * during construction, and each later show or hide passes through the centring helper.
 */
#include "core/Dialogs.h"

#include "core/Windows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tarvela {

void frameDialog(QDialog* dialog, const QString& name, const QString& title, DialogSize size)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (size == DialogSize::Fixed)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    // Replaces all earlier window flags and hides a widget already shown, so it belongs before the
    // first show.
    dialog->setWindowFlags(flags);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
}

QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okText, const std::function<void()>& onOk)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(okText);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    // With onOk given, OK alone does not close the dialog; onOk has to call accept() itself.
    if (onOk)
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, onOk);
    else
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

bool setVisibleCentred(QDialog* dialog, bool visible)
{
    // Read before the dialog is shown, as afterwards it would be false; showing a visible dialog
    // again neither moves it nor counts as opening.
    const bool opening = visible && !dialog->isVisible();
    if (opening)
        centreOnDesktop(dialog);
    // QDialog's own, not the override that called this.
    dialog->QDialog::setVisible(visible);
    return opening;
}

} // namespace tarvela
