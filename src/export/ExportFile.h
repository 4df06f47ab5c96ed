#pragma once

#include "core/SafeFile.h"

#include <QByteArray>
#include <QIODevice>

#include <optional>

namespace tarvela {

// The file an export writes, as a device for the writers (the PDF writer
// among them): what they write is gathered into blocks and passed to the one
// safe file write, so the file is complete on the disk after commit() or the
// old file is left as it was. A write that fails returns -1 with the message
// (naming the file) as the device's error string; commit() then throws it.
// Without a commit nothing of the export is kept.
class ExportFile : public QIODevice
{
public:
    explicit ExportFile(const QString& fileName);
    ~ExportFile() override;

    bool isSequential() const override { return true; }
    void commit();
    // Copies a file that another writer made (whole) into this one.
    void copyFrom(const QString& fileName);
    // Drops the file and throws Error with the reason, naming the file.
    [[noreturn]] void fail(const QString& reason);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void store(QByteArrayView bytes);
    void flushBlock();

    SafeFile m_file;
    QByteArray m_block;
    std::optional<QString> m_failure;
};

} // namespace tarvela
