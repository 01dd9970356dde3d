#include "settings/IniFile.h"

#include "settings/TextEncoding.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace kestrane {

IniDocument IniFile::Load() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IniDocument::Parse(DecodeFileText(file.readAll()));
}

bool IniFile::Save(const IniDocument& doc) const {
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "cannot write" << m_path << file.errorString();
        return false;
    }
    file.write(doc.Serialize().toUtf8());
    if (!file.commit()) {
        qWarning() << "cannot write" << m_path << file.errorString();
        return false;
    }
    return true;
}

} // namespace kestrane
