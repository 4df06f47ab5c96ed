/*
 * Shows the program's message boxes, all through ask(), which blocks until the user answers and
 * returns the chosen button. The callers differ only in icon, buttons and which button Enter and
 * Escape stand for.
 */
#include "core/Messages.h"

#include "core/ErrorDisplay.h"

#include <QMessageBox>

namespace tarvela {
namespace {

int ask(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton)
{
    QMessageBox box(icon, applicationTitle(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    return box.exec();
}

} // namespace

void showInformation(QWidget* parent, const QString& text)
{
    ask(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void showErrorMessage(QWidget* parent, const QString& text)
{
    ask(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

bool confirmYesNo(QWidget* parent, const QString& text)
{
    // Enter answers Yes by default, while Escape or closing the box counts as No, so dismissing
    // the question gives false.
    return ask(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
               QMessageBox::No) == QMessageBox::Yes;
}

bool confirmOkCancel(QWidget* parent, const QString& text)
{
    // Comparing with Ok makes Cancel, Escape and closing the box all return false.
    return ask(parent, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
               QMessageBox::Cancel) == QMessageBox::Ok;
}

} // namespace tarvela
