/*
 * Converts between Windows-1251 bytes and QString through two tables that are built on first use
 * and only read afterwards. Decoding indexes an array by byte; encoding passes ASCII through and
 * looks up the rest in a hash. encodeChecked() scans the text first and then hands it to encode().
 */
#include "core/Codec.h"

#include "core/Error.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace tarvela::cp1251 {
namespace {

// Single-byte code page: one table of 256 characters, filled once from Qt's
// (ICU's) own Windows-1251 decoder, makes decoding a plain lookup.
struct Tables
{
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;

    Tables()
    {
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString s = decoder.decode(QByteArrayView(&byte, 1));
            const char16_t ch = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
            toUnicode[std::size_t(b)] = ch;
            // Only the upper half goes into the hash, because the encoders handle characters below
            // 0x80 themselves. U+FFFD marks a byte without a character and must not become
            // encodable.
            if (b >= 0x80 && ch != 0xFFFD)
                fromUnicode.insert(ch, byte);
        }
        // Without ICU the decoder is invalid and every byte came back as U+FFFD;
        // keep at least ASCII then.
        for (int b = 0; b < 0x80; ++b)
            toUnicode[std::size_t(b)] = char16_t(b);
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    const auto& table = tables().toUnicode;
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    // The cast matters where char is signed: byte 0xC0 would otherwise index at -64 instead of
    // 192. The loop must fill every position, as the string starts uninitialized.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(table[static_cast<unsigned char>(bytes[i])]);
    return out;
}

// The result is a view into the caller's bytes, not a copy, so it must not outlive them. Input
// made up of blanks alone gives an empty view.
QByteArrayView trimmed(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes[end - 1]) <= ' ')
        --end;
    return bytes.sliced(begin, end - begin);
}

QByteArray encode(QStringView text)
{
    const auto& back = tables().fromUnicode;
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch < 0x80)
            dst[i] = char(ch);
        else
            dst[i] = back.value(ch, '?');
    }
    return out;
}

QByteArray encodeChecked(QStringView text)
{
    const auto& back = tables().fromUnicode;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch < 0x80 || back.contains(ch))
            continue;
        // A character beyond the first plane is named whole, both halves of it.
        const qsizetype length =
            QChar::isHighSurrogate(ch) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())
                ? 2
                : 1;
        const QStringView character = text.sliced(i, length);
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(character[0], character[1]) : ch;
        // The code is padded to four hex digits: é gives U+00E9, while a surrogate pair gives its
        // full code, such as U+1F600.
        throw Error(QStringLiteral("Символ «%1» (U+%2) не входит в кодировку Windows-1251, в которой каталог "
                                   "хранит текст")
                        .arg(character.toString(),
                             QString::number(quint32(code), 16).toUpper().rightJustified(4, u'0')));
    }
    return encode(text);
}

} // namespace tarvela::cp1251
