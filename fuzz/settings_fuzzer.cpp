// Any bytes as a settings file: reading never crashes, saving what was read
// from a saved file gives the same bytes, and a flag written into any file
// reads back after saving.
#include "core/Codec.h"
#include "core/Error.h"
#include "settings/SettingsFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace tarvela;
using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& a, const QByteArray& b = {})
{
    std::fprintf(stderr, "settings_fuzzer: %s\n--- first (%lld bytes):\n%s\n--- second (%lld bytes):\n%s\n",
                 what, static_cast<long long>(a.size()), a.toHex(' ').constData(),
                 static_cast<long long>(b.size()), b.toHex(' ').constData());
    std::abort();
}

// Writes a flag into a copy of the saved file and reads it back from the saved copy.
void checkFlagWrite(const QByteArray& saved, const QString& section, const QString& key)
{
    const SettingsFile before = SettingsFile::parse(saved);
    for (const bool value : {true, false}) {
        SettingsFile copy = SettingsFile::parse(saved);
        try {
            copy.WriteFlag(section, key, value);
        } catch (const Error&) {
            return; // a name that the file cannot hold is refused, which is fine
        }
        const QByteArray written = copy.serialize();
        const SettingsFile reread = SettingsFile::parse(written);
        if (reread.ReadFlag(section, key, !value) != value)
            fail("the flag written does not read back", cp1251::encode(section) + '|' + cp1251::encode(key),
                 written);
        if (SettingsFile::parse(written).serialize() != written)
            fail("a file with a written flag does not save the same", written,
                 SettingsFile::parse(written).serialize());
        // What was not written keeps its value.
        if (section.compare(u"Tips"_s, Qt::CaseInsensitive) != 0 ||
            key.compare(u"Number"_s, Qt::CaseInsensitive) != 0) {
            if (reread.ReadNumber(u"Tips"_s, u"Number"_s, -7) !=
                before.ReadNumber(u"Tips"_s, u"Number"_s, -7))
                fail("writing a flag changed another value", saved, written);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    const SettingsFile first = SettingsFile::parse(input);
    // Every read of the program, on whatever came in.
    (void)first.ReadFlag(u"Tips"_s, u"IsAutoShow"_s, false);
    (void)first.ReadNumber(u"Tips"_s, u"Number"_s, 0);
    (void)first.ReadText(u"Tip01"_s, u"Text"_s, u"N/A"_s);
    (void)first.ReadText(u"Profiles"_s, u"Folder"_s, u"N/A"_s);

    const QByteArray saved = first.serialize();
    const QByteArray savedAgain = SettingsFile::parse(saved).serialize();
    if (savedAgain != saved)
        fail("saving a saved file changes it", saved, savedAgain);

    // The program's one write.
    checkFlagWrite(saved, u"Tips"_s, u"IsAutoShow"_s);
    // Names from the input itself: its first line, split at the first "=".
    QByteArray line = input.left(64);
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype eq = line.indexOf('=');
    checkFlagWrite(saved, cp1251::decode(eq < 0 ? line : line.left(eq)),
                   eq < 0 ? u"IsAutoShow"_s : cp1251::decode(line.mid(eq + 1)));
    return 0;
}
