/*
 * Builds error objects whose UTF-8 copy, converted from the stored message, backs what().
 */
#include "core/Error.h"

namespace tarvela {

Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

DatabaseError::DatabaseError(QString message, QList<qint64> codes)
    : Error(std::move(message)), m_codes(std::move(codes))
{
}

} // namespace tarvela
