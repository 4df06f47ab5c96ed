#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace tarvela {

// The one exception type of the program. Database errors carry the client
// library's rendering of the server status; file errors the platform's text.
// The details, when there are any, are what the message was made from (the
// server's own lines), for the part of the error box that the user opens.
class Error : public std::exception
{
public:
    explicit Error(QString message, QString details = {});
    const QString& message() const noexcept { return m_message; }
    const QString& details() const noexcept { return m_details; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_details;
    QByteArray m_utf8;
};

// An error raised by the database layer (connection, statement, dataset). It
// keeps the server's error codes, so that a caller can tell one fault from
// another without reading the text.
class DatabaseError : public Error
{
public:
    explicit DatabaseError(QString message, QList<qint64> codes = {}, QString details = {});
    const QList<qint64>& codes() const noexcept { return m_codes; }
    bool hasCode(qint64 code) const noexcept { return m_codes.contains(code); }

private:
    QList<qint64> m_codes;
};

// An exception of the catalogue's own (a procedure's or a trigger's), as the
// client library renders it: "exception N", "-NAME", "-its text", then the
// lines of where it was raised.
struct CatalogueException
{
    QString name;
    // The exception's text, without the lines of where it was raised; a text
    // that the error message had in front of the exception (an explanation
    // of the program's) stays in front of it.
    QString text;
};
std::optional<CatalogueException> catalogueException(const QString& serverMessage);

// Runs steps that must all run even when one of them fails; the first
// failure goes on once the last step has run.
class FirstFailure
{
public:
    void run(const std::function<void()>& step);
    // Throws the first failure, if there was one.
    void rethrow();
    // The first failure, for a caller that reports it and goes on; null when none.
    std::exception_ptr take() { return std::exchange(m_first, nullptr); }
    bool failed() const { return bool(m_first); }

private:
    std::exception_ptr m_first;
};

} // namespace tarvela
