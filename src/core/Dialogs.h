#pragma once

#include <QString>

#include <functional>

class QDialog;
class QDialogButtonBox;

namespace tarvela {

// Whether a dialog box keeps the size its constructor gives it.
enum class DialogSize
{
    Fixed,
    Resizable
};

// Makes a dialog box of the program's own, called first in its constructor:
// its object name, its caption, and a title bar with a close box and no other
// button (nor, for a fixed one, a frame to drag).
void frameDialog(QDialog* dialog, const QString& name, const QString& title, DialogSize size);

// The dialog's buttons, made where its constructor reaches them (the order of
// making is the Tab order): okText on the button that accepts, "Отмена" on the
// one that rejects and answers to Escape. OK calls onOk where one is given,
// the dialog's accept() otherwise. The caller puts the box in its layout.
QDialogButtonBox* okCancelButtons(QDialog* dialog, const QString& okText,
                                  const std::function<void()>& onOk = {});

// What a dialog's setVisible override calls: centres the dialog on the desktop
// when it opens, then shows or hides it. True when it has just opened, so
// that the caller can put the focus on its first field.
bool setVisibleCentred(QDialog* dialog, bool visible);

} // namespace tarvela
