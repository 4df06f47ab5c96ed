/*
 * Builds the program's exceptions, recovers a catalogue exception's name and words from server
 * text, and holds back the first failure of a series of steps until the caller asks for it.
 */
#include "core/Error.h"

#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

namespace tarvela {

// m_utf8 is made from the member, since the parameter has already been moved from; this relies on
// m_message being declared first.
Error::Error(QString message, QString details)
    : m_message(std::move(message)), m_details(std::move(details)), m_utf8(m_message.toUtf8())
{
}

DatabaseError::DatabaseError(QString message, QList<qint64> codes, QString details)
    : Error(std::move(message), std::move(details)), m_codes(std::move(codes))
{
}

std::optional<CatalogueException> catalogueException(const QString& serverMessage)
{
    static const QRegularExpression header(u"^exception \\d+$"_s);
    static const QRegularExpression name(u"^-([A-Za-z_][A-Za-z0-9_$]*)$"_s);
    static const QRegularExpression place(u"^-?At (procedure|trigger|block)\\b"_s);
    const QStringList lines = serverMessage.split(u'\n');
    // Needs a header line and a name line after it. For example, "exception 7", "-E_BUSY",
    // "-Busy", "-At procedure P" gives the name E_BUSY and the text "Busy": the place line ends
    // the text.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!header.match(lines[i].trimmed()).hasMatch())
            continue;
        const QRegularExpressionMatch named = name.match(lines[i + 1].trimmed());
        if (!named.hasMatch())
            continue;
        QStringList text = lines.first(i);
        for (qsizetype j = i + 2; j < lines.size(); ++j) {
            const QString line = lines[j].trimmed();
            if (!line.startsWith(u'-') || place.match(line).hasMatch())
                break;
            text.append(line.mid(1));
        }
        return CatalogueException{named.captured(1), text.join(u'\n').trimmed()};
    }
    return std::nullopt;
}

void FirstFailure::run(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        if (!m_first)
            m_first = std::current_exception();
    }
}

void FirstFailure::rethrow()
{
    // Emptied before the throw, so a second call throws nothing and the object can be used again.
    if (m_first)
        std::rethrow_exception(std::exchange(m_first, nullptr));
}

} // namespace tarvela
