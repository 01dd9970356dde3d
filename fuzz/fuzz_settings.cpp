// The settings reader and writer: any file content is read without crashing; what is read
// survives being written and read again; a value set is read back.
#include "settings/IniDocument.h"
#include "text/TextEncoding.h"

#include <cstdint>
#include <cstdlib>

using namespace kestrane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniDocument doc = IniDocument::Parse(DecodeFileText(bytes));
    const QStringList sections = doc.SectionNames();

    // A round trip through the text keeps every section and what its keys hold.
    const QStringList keys{QStringLiteral("k"), QStringLiteral("Serveur"), QStringLiteral("a")};
    IniDocument again = IniDocument::Parse(doc.Serialize());
    if (again.SectionNames() != sections)
        abort();
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            if (again.Value(section, key) != doc.Value(section, key))
                abort();
        }
    }

    // A value written to a section named by the input is read back as written.
    const QString section = sections.isEmpty() ? QStringLiteral("S") : sections.last();
    const QString value = QString::fromLatin1(bytes.left(40)).remove(QLatin1Char('"')).simplified();
    if (!value.isEmpty() && !section.contains(QLatin1Char(']'))) {
        doc.SetValue(section, QStringLiteral("Nouveau"), value);
        const IniDocument written = IniDocument::Parse(doc.Serialize());
        if (written.Value(section, QStringLiteral("Nouveau")) != value)
            abort();
    }
    return 0;
}
