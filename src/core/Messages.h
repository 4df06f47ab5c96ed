#pragma once

#include <QString>

class QWidget;

// The program's own message boxes, all titled with the application title.
namespace tarvela {

void showInformation(QWidget* parent, const QString& text);
void showErrorMessage(QWidget* parent, const QString& text);
// Yes is the default button, No answers to Escape; true only for Yes.
bool confirmYesNo(QWidget* parent, const QString& text);
// OK and Cancel, Cancel answers to Escape; true only for OK.
bool confirmOkCancel(QWidget* parent, const QString& text);

} // namespace tarvela
