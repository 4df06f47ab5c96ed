#pragma once

#include <QKeySequence>
#include <QList>

class QAction;
class QLabel;

// What screen readers and keyboard users need of every window of the
// program, installed once by the application object.
namespace tarvela {

// Application-wide rules:
// - a window made from a plain QWidget reports itself as a frame (the role
//   Window), as Qt's own main windows and dialogs do, not as an anonymous panel;
// - a drop-down list is named by its accessible name and its chosen item, which is its value;
//   a closed one with the keyboard focus tells its chosen item as focused when it gets the
//   focus and at each new choice, which is where a screen reader reads its value;
// - a plain frame is a panel, or a separator when it is a line (not a window's frame);
// - a list, table or tree without the keyboard focus tells no move of the
//   focus when its current item changes, and one that gets the focus tells
//   its current item as focused, so that a screen reader reads where the user is;
// - a node of a focused tree that is expanded or collapsed tells its new
//   state ("развёрнуто", "свёрнуто") as a notification;
// - a password field tells no text that is typed into it or taken out;
// - Shift+F10 and the Menu key open the context menu of the focused control,
//   in a grid or a tree over its current row, which stays where it is. The
//   platform's own context menu event for the Menu key is dropped, so the
//   menu opens once and at the same place everywhere;
// - a menu opened from the keyboard starts on its first item, which a screen
//   reader then reads as the menu opens.
void installAccessibility();

// When a screen reader hears an announcing line: as it comes on screen (with
// its window) and when it is told, or only when it is told.
enum class AnnouncedWhen
{
    ShownOrTold,
    Told
};
// Makes a line of text one whose changes a screen reader hears: it is told
// as a notification, read by its text. Before the line is first shown.
void makeAnnouncing(QLabel* line, AnnouncedWhen when = AnnouncedWhen::ShownOrTold);
// Tells a screen reader the text of an announcing line, which it reads at
// once (as a notification) wherever the user is.
void announce(QLabel* line);
// Tells a screen reader the given words as the announcing line's
// notification, in place of its text (which stays as it is on screen).
void announce(QLabel* line, const QString& words);

// Shows every key of a menu item next to its caption (a menu shows the first
// one only): its own shortcuts, or the keys given, which another control takes.
void showEveryKey(QAction* action, const QList<QKeySequence>& keys = {});

} // namespace tarvela
