/*
 * Gathers small writes into blocks and passes them to a SafeFile, which commit() completes. An
 * Error from the file is kept as a stored failure: later writes return -1 at once, and commit()
 * throws it again.
 */
#include "export/ExportFile.h"

#include "core/Error.h"

#include <QFile>

namespace tarvela {

namespace {

constexpr qsizetype blockSize = 256 * 1024;

} // namespace

ExportFile::ExportFile(const QString& fileName) : m_file(fileName)
{
    m_block.reserve(blockSize);
    open(QIODevice::WriteOnly);
}

ExportFile::~ExportFile() = default;

qint64 ExportFile::readData(char*, qint64)
{
    return -1;
}

void ExportFile::store(QByteArrayView bytes)
{
    try {
        // Writers learn of trouble from the return value of write(), so the exception is stopped
        // here and remembered.
        m_file.write(bytes);
    } catch (const Error& e) {
        m_failure = e.message();
        setErrorString(e.message());
    }
}

void ExportFile::flushBlock()
{
    if (m_block.isEmpty())
        return;
    store(m_block);
    // Unlike clear(), this keeps the reserved memory for the next block.
    m_block.resize(0);
}

qint64 ExportFile::writeData(const char* data, qint64 size)
{
    if (m_failure)
        return -1;
    // Writers that gather blocks of their own (the CSV text, the copied
    // workbook) are passed through; small writes (the PDF writer's) are gathered.
    if (m_block.isEmpty() && size >= blockSize) {
        store(QByteArrayView(data, size));
    } else {
        m_block.append(data, size);
        if (m_block.size() >= blockSize)
            flushBlock();
    }
    return m_failure ? -1 : size;
}

void ExportFile::copyFrom(const QString& fileName)
{
    QFile source(fileName);
    if (!source.open(QIODevice::ReadOnly))
        m_file.fail(source.errorString());
    QByteArray chunk(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(chunk.data(), chunk.size());
        if (n < 0)
            m_file.fail(source.errorString());
        if (n == 0)
            break;
        if (write(chunk.constData(), n) != n)
            throw Error(errorString());
    }
}

void ExportFile::fail(const QString& reason)
{
    m_file.fail(reason);
}

void ExportFile::commit()
{
    // Comes before the test of m_failure because writing the last block can itself fail.
    flushBlock();
    if (m_failure)
        throw Error(*m_failure);
    close();
    m_file.commit();
}

} // namespace tarvela
