#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The one converter between Windows-1251 bytes (files, database text) and QString.
namespace tarvela::cp1251 {

QString decode(QByteArrayView bytes);
// Text without the blanks and control characters around it (the padding of
// fixed-length database text among them).
QByteArrayView trimmed(QByteArrayView bytes);
// Characters that Windows-1251 cannot hold become '?'.
QByteArray encode(QStringView text);
// For text that is stored: a character that Windows-1251 cannot hold is
// refused with an Error naming the first one, instead of becoming '?'.
QByteArray encodeChecked(QStringView text);

} // namespace tarvela::cp1251
