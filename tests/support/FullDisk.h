#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <optional>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// Real ways for a write to fail: out of room, or on a read-only file system.
//
// SmallFileSystem: a tmpfs of a few KiB mounted on a temporary folder (root
// only, where the sandbox allows mounting); fill() takes all of its room,
// makeReadOnly() mounts it again read-only.
//
// FileSizeLimit: the process may write files up to a size only (RLIMIT_FSIZE,
// with SIGXFSZ ignored), so a write beyond it fails with EFBIG, as a full
// disk's does. It needs no rights and holds for the lifetime of the object.

class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kibibytes = 64)
    {
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0777";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                            options.constData()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // Why the file system is not there, for QSKIP.
    static const char* whyMissing()
    {
        return "mounting a small tmpfs needs root rights and a sandbox that allows it";
    }
    bool isMounted() const { return m_mounted; }
    // Mounts the file system again, read-only: what is on it stays, nothing more can be written.
    bool makeReadOnly() const
    {
        return m_mounted && ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr,
                                    MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    // Takes every free block with a file of its own, then gives back about
    // leave bytes (whole pages), so that a write can start and run out of room
    // at its end.
    void fill(qint64 leave = 0) const
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // The last partial block too.
        while (filler.write("x", 1) == 1) {
        }
        if (leave > 0)
            filler.resize(qMax<qint64>(0, filler.size() - leave));
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
    void (*m_oldHandler)(int) = SIG_DFL;
};
