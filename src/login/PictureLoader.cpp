#include "login/PictureLoader.h"

#include "core/Error.h"

#include <QFileInfo>
#include <QImageReader>

namespace tarvela {

QPixmap loadPicture(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    QByteArray format;
    if (extension == u"bmp")
        format = "bmp";
    else if (extension == u"jpg" || extension == u"jpeg")
        format = "jpeg";
    else if (extension == u"ico" && QImageReader::supportedImageFormats().contains("ico"))
        format = "ico";
    else
        throw Error(QStringLiteral("Unknown picture file extension (.%1)").arg(QFileInfo(path).suffix()));

    QImageReader reader(path, format);
    const QImage image = reader.read();
    if (image.isNull())
        throw Error(QStringLiteral("Cannot read the picture file \"%1\": %2").arg(path, reader.errorString()));
    return QPixmap::fromImage(image);
}

} // namespace tarvela
