#include "settings/IniFile.h"

#include "settings/AtomicFile.h"
#include "settings/TextEncoding.h"

#include <QFile>

namespace kestrane {

IniDocument IniFile::Load() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IniDocument::Parse(DecodeFileText(file.readAll()));
}

bool IniFile::Save(const IniDocument& doc) const {
    return ReplaceFileWhole(m_path, doc.Serialize().toUtf8());
}

} // namespace kestrane
