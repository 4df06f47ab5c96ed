#include "core/SafeFile.h"

#include "core/Error.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace tarvela {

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
    throw Error(m_failureMessage.arg(shownName(m_fileName), reason));
}

void SafeFile::write(QByteArrayView bytes)
{
    if (m_done)
        fail(u"файл уже закрыт"_s);
    if (m_file.write(bytes.data(), bytes.size()) != bytes.size())
        fail(m_file.errorString());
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
        throw Error(m_failureMessage.arg(shownName(m_fileName), m_file.errorString()));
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
