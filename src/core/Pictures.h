#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

#include <functional>

// The program's pictures, painted in code: the main window's toolbar and
// information menu, and the login button of the login dialog. Each is drawn
// for a device pixel ratio (its size stays in device-independent pixels), so
// that a screen of twice the density gets a picture drawn at twice the
// pixels rather than one stretched.
namespace tarvela::pictures {

// The ratios an icon holds its pictures at: ordinary and double-density screens.
inline constexpr qreal iconRatios[] = {1.0, 2.0};

// A door with a green arrow going in, at a size of 32 or less.
QPixmap loginPicture(int size = 32, qreal ratio = 1.0);

// Toolbar pictures, 32 x 32, in button order: 0 login, 1 statistics, 2 information.
QPixmap toolbarPicture(int index, qreal ratio = 1.0);
QList<QPixmap> toolbarOn(qreal ratio = 1.0);
// The same pictures in their disabled look.
QList<QPixmap> toolbarOff(qreal ratio = 1.0);
// Information menu pictures, 16 x 16: 0 tip of the day, 1 about.
QPixmap infoMenuPicture(int index, qreal ratio = 1.0);
QList<QPixmap> infoMenu(qreal ratio = 1.0);

// The disabled look of a picture: grey and faded, its shape kept.
QPixmap disabledLook(const QPixmap& picture);
QList<QPixmap> disabledLooks(const QList<QPixmap>& pictures);

// A PNG picture of the program's resources (Qt's own among them), read as
// the PNG it is: a reader left to find the format out loads every image
// format plug-in of the system to ask each whether the file is theirs.
QPixmap resourcePng(const QString& path);

// The icons below draw their pictures when they are first painted or asked
// for a pixmap, not when they are made: a window builds at once and draws
// only what it shows.

// An icon of a picture drawn at each of iconRatios.
QIcon sharpIcon(const std::function<QPixmap(qreal ratio)>& draw);
// An icon of a picture drawn at each of iconRatios with an explicit disabled
// look: the disabledLook of the picture of the same ratio.
QIcon twoLookIcon(const std::function<QPixmap(qreal ratio)>& on);

} // namespace tarvela::pictures
