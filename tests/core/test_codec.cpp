// The one Windows-1251 codec: what it keeps, and what the checked form refuses.
#include "core/Codec.h"
#include "core/Error.h"

#include <QTest>

using namespace tarvela;
using namespace Qt::StringLiterals;

// Covers both directions for text the code page can hold, and the error raised for text it cannot.
class TestCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkedEncodingRefusesWhatTheCodePageLacks_data()
    {
        QTest::addColumn<QString>("text");
        // The part of the error message that must name the refused character, as the character in
        // quotes and its code point.
        QTest::addColumn<QString>("named"); // empty: the text is encoded
        QTest::newRow("Cyrillic, Ё and ё") << u"Ёлка ёмкость Щит"_s << QString();
        QTest::newRow("euro sign, no-break space, dashes, quotes")
            << u"€ 1\u00A0000 – — «» № ™"_s << QString();
        QTest::newRow("Greek omega") << u"Насос Ω-3"_s << u"«Ω» (U+03A9)"_s;
        // Only the first refused character is looked for, here the alpha.
        QTest::newRow("first of several") << u"αβγ"_s << u"«α» (U+03B1)"_s;
        // The two UTF-16 halves must be reported as one code point, U+1F600.
        QTest::newRow("emoji, both halves") << u"Узел \U0001F600"_s << u"«\U0001F600» (U+1F600)"_s;
        // Half a pair cannot be shown as a character, so just its code is expected.
        QTest::newRow("lone surrogate half") << u"a"_s + QChar(0xD800) + u"b"_s << u"(U+D800)"_s;
        QTest::newRow("replacement character") << u"x\uFFFD"_s << u"«\uFFFD» (U+FFFD)"_s;
        QTest::newRow("Latin with diacritic") << u"Größe"_s << u"«ö» (U+00F6)"_s;
    }

    void checkedEncodingRefusesWhatTheCodePageLacks()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        if (named.isEmpty()) {
            const QByteArray bytes = cp1251::encodeChecked(text);
            // One byte for each UTF-16 unit, so nothing was dropped or expanded.
            QCOMPARE(bytes.size(), text.size());
            QCOMPARE(cp1251::decode(bytes), text);
            return;
        }
        try {
            cp1251::encodeChecked(text);
            // Reached if no exception came, which fails the test.
            QFAIL("encoded a character that Windows-1251 lacks");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(u"Символ "_s) && e.message().contains(named) &&
                         e.message().contains(u"Windows-1251"_s),
                     qPrintable(e.message()));
        }
        // The plain form still makes a question mark of it.
        QVERIFY(cp1251::encode(text).contains('?'));
    }
};

// No application object is created, as the codec needs no event loop or window.
QTEST_APPLESS_MAIN(TestCodec)
#include "test_codec.moc"
