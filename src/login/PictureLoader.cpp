#include "login/PictureLoader.h"

#include "core/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

    const auto cannotRead = [&path](const QString& why) {
        return Error(QStringLiteral("Cannot read the picture file \"%1\": %2").arg(path, why));
    };
    // Only a regular file is read. Opening without waiting and looking at what
    // was opened keeps a FIFO (whose opening waits for a writer, and whose
    // reading for data) or a device from holding up the program.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw cannotRead(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw cannotRead(QStringLiteral("Not a regular file"));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw cannotRead(file.errorString());
    }
    QImageReader reader(&file, format);
    const QImage image = reader.read();
    if (image.isNull())
        throw cannotRead(reader.errorString());
    return QPixmap::fromImage(image);
}

} // namespace tarvela
