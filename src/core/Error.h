#pragma once

#include <QByteArray>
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

// An error raised by the database layer (connection, statement, dataset).
class DatabaseError : public Error
{
public:
    using Error::Error;
};

} // namespace tarvela
