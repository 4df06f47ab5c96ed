#pragma once

class QWidget;

namespace tarvela {

// Places a window, about to be shown, in the middle of its screen's desktop
// (not over the window that opened it).
void centreOnDesktop(QWidget* window);

// When a window makes its controls: at once (what a window made on its own
// needs), or when it is first shown (start-up makes every window but shows
// only the main one).
enum class Controls
{
    Now,
    AtFirstShow
};

} // namespace tarvela
