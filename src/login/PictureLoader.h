#pragma once

#include <QPixmap>
#include <QString>

namespace tarvela {

// Loads a picture file by its file-name extension, without regard to letter
// case: bmp, jpg, jpeg, and ico where the image plug-in is there. Throws
// Error naming an unknown extension, or saying the file cannot be read.
QPixmap loadPicture(const QString& path);

} // namespace tarvela
