#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace tarvela {

// A file written whole or not at all. The content goes to a temporary file
// beside the target, unbuffered, so that a full disk shows at the write that
// hits it; commit() checks every write, flushes the file to the disk and only
// then puts it in place of the old one. On any failure, and when the object
// goes without a commit, the temporary file is removed and the old file stays
// as it was. Failures throw Error with the caller's message, in which %1 is
// the file's name as the user knows it and %2 the cause (fileFailureCause).
class SafeFile
{
public:
    explicit SafeFile(const QString& fileName, QString failureMessage = defaultFailureMessage());
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    static QString defaultFailureMessage();

    void write(QByteArrayView bytes);
    void commit();
    // Drops what was written; the old file stays.
    void discard();

    // The file's name for messages: absolute, with native separators.
    static QString shownName(const QString& fileName);
    [[noreturn]] void fail(const QString& reason);

private:
    QString m_fileName;
    QString m_failureMessage;
    QSaveFile m_file;
    bool m_done = false;
};

// The cause of a failed file operation from the system's text of it (as Qt
// reports it): in the user's words, the system's text following, for the
// causes the user can act on (a full disk, a read-only file system, a missing
// right or folder, ...); any other foreign text after words that say it is
// the system's. It ends with the system's text, so that the error display
// closes it with a full stop.
QString fileFailureCause(const QString& systemText);

// Writes bytes to a file through SafeFile.
void writeFileSafely(const QString& fileName, QByteArrayView bytes,
                     const QString& failureMessage = SafeFile::defaultFailureMessage());

} // namespace tarvela
