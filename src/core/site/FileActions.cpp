#include "site/FileActions.h"

#include "app/AppPaths.h"
#include "site/FileRows.h"

#include <QDir>

namespace kestrane {

bool IsEditableText(const QString& name) {
    const int category = FileCategoryOf(name);
    return category == FileCategory::kWebPage || category == FileCategory::kSpreadsheet ||
           category == FileCategory::kText;
}

bool HasPublicAddress(const QString& publique) {
    return !publique.isEmpty() && publique != QLatin1String("http://");
}

QString RelativeFolder(const QString& folder, const QString& basePath) {
    return folder.mid(basePath.size());
}

QString PublicAddress(const QString& publique, const QString& relativeFolder, const QString& name) {
    return publique + relativeFolder + QLatin1Char('/') + name;
}

AddressCopy AddressesToCopy(const QStringList& addresses) {
    AddressCopy copy;
    copy.clipboard = addresses.join(QLatin1String("\r\n"));
    copy.clipboard.replace(QLatin1Char(' '), QLatin1String("%20"));
    for (qsizetype i = 0; i < addresses.size() && i < 9; ++i)
        copy.shown += QLatin1Char('\n') + addresses[i];
    if (addresses.size() >= 10)
        copy.shown += QLatin1String("\n...");
    if (addresses.size() > 10)
        copy.shown += QLatin1Char('\n') + addresses.last();
    return copy;
}

QString SafeLocalName(const QString& remoteName) {
    QString name;
    name.reserve(remoteName.size());
    for (const QChar c : remoteName) {
        const bool unsafe = c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('/') ||
                            c == QLatin1Char('\\');
        name += unsafe ? QLatin1Char('_') : c;
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name.replace(QLatin1Char('.'), QLatin1Char('_')).append(QLatin1Char('_'));
    return name;
}

QString WorkingCopyPath(const QString& remotePath) {
    const QString folder = TempFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(
        SafeLocalName(remotePath.mid(remotePath.lastIndexOf(QLatin1Char('/')) + 1)));
}

} // namespace kestrane
