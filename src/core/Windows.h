#pragma once

class QWidget;

namespace tarvela {

// Places a window, about to be shown, in the middle of its screen's desktop
// (not over the window that opened it).
void centreOnDesktop(QWidget* window);

} // namespace tarvela
