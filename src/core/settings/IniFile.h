#pragma once

#include "settings/IniDocument.h"

#include <QString>
#include <functional>
#include <sys/types.h>

namespace kestrane {

// An INI file on disk, parsed once per change: the document is kept with what the file looked
// like when it was read (device, inode, size, time), and the file is read again only when that
// changed, so that another program's edit is still seen at the next read. Every change is
// written at once, whole, to a temporary file that then replaces the old one. A file that exists
// but cannot be read or decoded is never written: changes then live in memory only, and
// `Problem` says why.
class IniFile {
public:
    explicit IniFile(QString path) : m_path(std::move(path)) {}

    const QString& Path() const { return m_path; }

    // The document as the file holds it, with the changes that could not be written.
    const IniDocument& Document();
    // Applies a change and writes the file. False when it was not written (`error` says why, in
    // French); the change is kept in memory all the same.
    bool Change(const std::function<void(IniDocument&)>& change, QString* error = nullptr);
    // Why the file cannot be read, in French; empty when it can or does not exist.
    const QString& Problem() const { return m_problem; }

private:
    struct Identity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    Identity Identify() const;
    void Refresh();

    QString m_path;
    IniDocument m_doc;
    Identity m_identity;
    bool m_loaded = false;
    QString m_problem;
};

} // namespace kestrane
