#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

// The program's pictures, painted in code: the main window's toolbar and
// information menu, and the login button of the login dialog.
namespace tarvela::pictures {

// A door with a green arrow going in, at a size of 32 or less.
QPixmap loginPicture(int size = 32);

// Toolbar pictures, 32 x 32, in button order: 0 login, 1 statistics, 2 information.
QList<QPixmap> toolbarOn();
// The same pictures in their disabled look.
QList<QPixmap> toolbarOff();
// Information menu pictures, 16 x 16: 0 tip of the day, 1 about.
QList<QPixmap> infoMenu();

// The disabled look of a picture: grey and faded, its shape kept.
QPixmap disabledLook(const QPixmap& picture);
// An icon with an explicit enabled and disabled look.
QIcon twoLookIcon(const QPixmap& on, const QPixmap& off);

} // namespace tarvela::pictures
