/*
 * Turns log entries into journal rows. Each row gets an image number picked from the action text,
 * the entry's day, and seven display columns. For sends, downloads and replacements, the local
 * folder is taken from the object or detail field.
 */
#include "journal/JournalRows.h"

#include "remote/RemoteNames.h"
#include "text/Formatting.h"

namespace kestrane {

int JournalImageOf(const QString& action) {
    // Matching is on the exact action text; some actions share an image, and any other text gives
    // 0.
    static const std::pair<const char16_t*, int> kImages[] = {
        {LogActionText::kSendStart, 1},    {LogActionText::kCancelled, 2},
        {u"Ajouter un dossier", 3},        {u"Effacer un dossier", 4},
        {u"Renommer un dossier", 5},       {u"Renommer un fichier", 5},
        {u"Effacer un fichier", 6},        {u"Déplacer un dossier", 7},
        {u"Déplacer un fichier", 8},       {u"Modifier un fichier", 10},
        {u"Publier une page d'index", 11}, {u"Remplacer un fichier", 11},
        {u"Télécharger un fichier", 12},
    };
    for (const auto& [text, image] : kImages) {
        if (action == QStringView(text))
            return image;
    }
    return 0;
}

JournalRow JournalRowOf(const LogEntry& entry) {
    JournalRow row;
    row.image = JournalImageOf(entry.action);
    // The first ten characters hold "dd/MM/yyyy"; a timestamp in another form gives an invalid
    // date.
    row.day = QDate::fromString(entry.timestamp.left(10), QStringLiteral("dd/MM/yyyy"));
    QString object = entry.object;
    // A single space fills the size and folder columns when the action does not provide them.
    QString size = QStringLiteral(" ");
    QString localFolder = QStringLiteral(" ");
    if (entry.action == QStringView(LogActionText::kSendStart)) {
        // Local paths are written with "/" here and with "\" by the Windows version.
        const qsizetype last =
            std::max(object.lastIndexOf(QLatin1Char('/')), object.lastIndexOf(QLatin1Char('\\')));
        // "C:\site\a.html" gives folder "C:\site" and name "a.html"; with no separator, the whole
        // text becomes the folder and the name is empty.
        localFolder = last >= 0 ? object.left(last) : object;
        object = last >= 0 ? object.mid(last + 1) : QString();
        // The size column shows the logged text itself, and sizeBytes is derived from that same
        // text.
        size = entry.detail;
        row.sizeBytes = SizeOfText(size);
    } else if (entry.action == u"Télécharger un fichier" && !entry.detail.isEmpty()) {
        // Where the file went on this computer.
        const qsizetype last = std::max(entry.detail.lastIndexOf(QLatin1Char('/')),
                                        entry.detail.lastIndexOf(QLatin1Char('\\')));
        localFolder = last >= 0 ? entry.detail.left(last) : entry.detail;
    } else if (entry.action == u"Remplacer un fichier" && !entry.detail.isEmpty()) {
        // The detail is used whole here, not split like a file path.
        localFolder = entry.detail; // where the replaced page is kept
    }
    // Names come from servers and local folders: shown so that none can pass for another.
    row.columns = {entry.timestamp,     entry.account, VisibleName(entry.folder), entry.action,
                   VisibleName(object), size,          VisibleName(localFolder)};
    return row;
}

} // namespace kestrane
