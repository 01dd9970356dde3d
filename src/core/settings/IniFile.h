#pragma once

#include "settings/IniDocument.h"

#include <QString>

namespace kestrane {

// An INI file on disk. Every call reads the file afresh and every change is written at once,
// whole, to a temporary file that then replaces the old one, so that a crash never leaves a
// half-written file. A missing file reads as empty.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString& Path() const { return m_path; }

    IniDocument Load() const;
    // False when the file system refused the write; the file is then unchanged.
    bool Save(const IniDocument& doc) const;

private:
    QString m_path;
};

} // namespace kestrane
