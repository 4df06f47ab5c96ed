#include "core/SafeFile.h"

#include "core/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tarvela {

namespace {

// The causes a user can act on, in the user's words, by the system's error code.
struct Cause
{
    int code;
    const char16_t* words;
    // Qt's own text for the code, where Qt has one instead of the system's.
    const char* qtText;
};

constexpr Cause causes[] = {
    {ENOSPC, u"на диске не осталось свободного места", "No space left on device"},
    {EDQUOT, u"исчерпана дисковая квота пользователя", nullptr},
    {EFBIG, u"файл больше, чем системе разрешено записать", nullptr},
    {EROFS, u"диск или папка доступны только для чтения", nullptr},
    {EACCES, u"нет прав на запись в эту папку или в этот файл", "Permission denied"},
    {EPERM, u"система не разрешает эту операцию", nullptr},
    {EIO, u"ошибка ввода-вывода: диск не отвечает или повреждён", nullptr},
    {ENOENT, u"нет такой папки", "No such file or directory"},
    {ENOTDIR, u"часть пути не является папкой", nullptr},
    {EISDIR, u"под этим именем уже есть папка", nullptr},
    {ENAMETOOLONG, u"слишком длинное имя файла", nullptr},
    {EMFILE, u"открыто слишком много файлов", "Too many open files"},
    {ENFILE, u"в системе открыто слишком много файлов", nullptr},
};

bool hasCyrillic(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// Whether the folder of a file lies on a file system mounted read-only.
bool onReadOnlyFileSystem(const QString& fileName)
{
    struct statvfs info
    {
    };
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    return ::statvfs(folder.constData(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

} // namespace

QString fileFailureCause(const QString& systemText)
{
    const QString text = systemText.trimmed();
    for (const Cause& cause : causes) {
        QStringList known{QString::fromLocal8Bit(std::strerror(cause.code)).trimmed()};
        if (cause.qtText)
            known << QString::fromLatin1(cause.qtText)
                  << QCoreApplication::translate("QIODevice", cause.qtText);
        if (known.contains(text, Qt::CaseInsensitive))
            return u"%1; сообщение системы: %2"_s.arg(QString::fromUtf16(cause.words), text);
    }
    // Qt's own texts of its file classes come translated; a text of the system in another language follows
    // the words that say it comes from the system.
    if (text.isEmpty() || hasCyrillic(text))
        return text;
    return u"сообщение системы: %1"_s.arg(text);
}

SafeFile::SafeFile(const QString& fileName, QString failureMessage)
    : m_fileName(fileName), m_failureMessage(std::move(failureMessage)), m_file(fileName)
{
    // No direct-write fallback: writing over the old file in place could leave half of it.
    m_file.setDirectWriteFallback(false);
    // Unbuffered: a write that the disk refuses fails at once and is remembered
    // by the save file, instead of failing later in a flush whose error the
    // commit does not look at.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_done = true;
        fail(m_file.errorString());
    }
}

SafeFile::~SafeFile()
{
    if (!m_done)
        m_file.cancelWriting();
}

QString SafeFile::defaultFailureMessage()
{
    return u"Не удалось записать файл \"%1\": %2"_s;
}

QString SafeFile::shownName(const QString& fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

void SafeFile::fail(const QString& reason)
{
    if (!m_done) {
        m_file.cancelWriting();
        m_done = true;
    }
    // A file system mounted read-only is the cause, whatever the system names: an existing file there
    // is "protected", a new one cannot be made.
    const QString cause = fileFailureCause(
        onReadOnlyFileSystem(m_fileName) ? QString::fromLocal8Bit(std::strerror(EROFS)) : reason);
    throw Error(m_failureMessage.arg(shownName(m_fileName), cause));
}

void SafeFile::write(QByteArrayView bytes)
{
    if (m_done)
        fail(u"файл уже закрыт"_s);
    // A write that the disk takes only in part reports no error; the next one,
    // for the rest, fails with the system's cause.
    while (!bytes.isEmpty()) {
        const qint64 written = m_file.write(bytes.data(), bytes.size());
        if (written <= 0)
            fail(m_file.errorString());
        bytes = bytes.sliced(written);
    }
}

void SafeFile::commit()
{
    if (m_done)
        fail(u"файл уже закрыт"_s);
    if (m_file.error() != QFileDevice::NoError)
        fail(m_file.errorString());
    // The data must be on the disk before the new file takes the old one's
    // place; a file system that reports a full disk only now says so here.
    if (!m_file.flush())
        fail(m_file.errorString());
    if (::fsync(m_file.handle()) != 0 && errno != EINVAL)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_done = true;
    if (!m_file.commit())
        throw Error(m_failureMessage.arg(shownName(m_fileName), fileFailureCause(m_file.errorString())));
}

void SafeFile::discard()
{
    if (!m_done) {
        m_file.cancelWriting();
        m_done = true;
    }
}

void writeFileSafely(const QString& fileName, QByteArrayView bytes, const QString& failureMessage)
{
    SafeFile file(fileName, failureMessage);
    file.write(bytes);
    file.commit();
}

} // namespace tarvela
