/*
 * Computes the strings behind the site browser's file commands. Public addresses are built from
 * the profile's address, the folder below the top and a name. The clipboard and message texts
 * cover several files at once. Local names are made for working copies in the temporary folder,
 * where SafeLocalName keeps a server's name from naming another folder.
 */
#include "site/FileActions.h"

#include "app/AppPaths.h"
#include "site/FileRows.h"

#include <QDir>
#include <QUrl>

namespace kestrane {

bool IsEditableText(const QString& name) {
    const int category = FileCategoryOf(name);
    return category == FileCategory::kWebPage || category == FileCategory::kSpreadsheet ||
           category == FileCategory::kText;
}

bool HasPublicAddress(const QString& publique) {
    const QString address = publique.trimmed();
    return !address.isEmpty() && !QUrl::fromUserInput(address).host().isEmpty();
}

QString TidyPublicAddress(const QString& typed) {
    const QString address = typed.trimmed();
    // Only one slash is removed ("a//" becomes "a/"), and an address ending in "://" is left
    // whole.
    if (!address.endsWith(QLatin1Char('/')) || address.endsWith(QLatin1String("://")))
        return address;
    return address.chopped(1);
}

QString RelativeFolder(const QString& folder, const QString& basePath) {
    // Cuts by length alone, with no check that folder begins with basePath; a folder no longer
    // than basePath gives an empty string.
    return folder.mid(basePath.size());
}

QString PublicAddress(const QString& publique, const QString& relativeFolder, const QString& name) {
    return publique + relativeFolder + QLatin1Char('/') + name;
}

QString EncodedPublicAddress(const QString& publique, const QString& relativeFolder,
                             const QString& name) {
    QString path;
    for (const QChar c : relativeFolder + QLatin1Char('/') + name) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('?') || c == QLatin1Char('#') ||
            c == QLatin1Char('%') || c.unicode() < 0x20)
            path += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            path += c;
    }
    return publique + path;
}

AddressCopy AddressesToCopy(const QString& publique, const QString& relativeFolder,
                            const QStringList& names) {
    QStringList addresses;
    QStringList encoded;
    for (const QString& name : names) {
        addresses.append(PublicAddress(publique, relativeFolder, name));
        encoded.append(EncodedPublicAddress(publique, relativeFolder, name));
    }
    AddressCopy copy;
    copy.clipboard = encoded.join(QLatin1String("\r\n"));
    // With ten names, the message shows nine and "...", and the tenth not at all; with eleven, it
    // shows nine, "..." and the eleventh. Each shown address starts with a line break.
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
    // These are the only names still unusable after the replacement. Their dots become "_" and one
    // "_" is added: empty gives "_", "." gives "__", ".." gives "___".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name.replace(QLatin1Char('.'), QLatin1Char('_')).append(QLatin1Char('_'));
    return name;
}

QString WorkingCopyPath(const QString& remotePath) {
    MakeTempFolder();
    const QString folder = TempFolder();
    // A remote path with no "/" is used whole, since lastIndexOf gives -1 and the name then starts
    // at 0.
    return QDir(folder).filePath(
        SafeLocalName(remotePath.mid(remotePath.lastIndexOf(QLatin1Char('/')) + 1)));
}

} // namespace kestrane
