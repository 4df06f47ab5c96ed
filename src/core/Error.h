#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

namespace tarvela {

// The one exception type of the program. Database errors carry the client
// library's rendering of the server status; file errors the platform's text.
class Error : public std::exception
{
public:
    explicit Error(QString message);
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An error raised by the database layer (connection, statement, dataset). It
// keeps the server's error codes, so that a caller can tell one fault from
// another without reading the text.
class DatabaseError : public Error
{
public:
    explicit DatabaseError(QString message, QList<qint64> codes = {});
    const QList<qint64>& codes() const noexcept { return m_codes; }
    bool hasCode(qint64 code) const noexcept { return m_codes.contains(code); }

private:
    QList<qint64> m_codes;
};

} // namespace tarvela
