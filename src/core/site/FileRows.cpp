/*
 * Classifies a listing's files by extension, keeps those that pass a type filter, and formats
 * their sizes and totals for the site browser. FileRowsOf ties these together: FileCategoryOf
 * gives each row's category, PassesFilter decides whether it is kept, and the total covers only
 * kept rows.
 */
#include "site/FileRows.h"

#include "text/Formatting.h"
#include "text/PathHelpers.h"

#include <QHash>
#include <cmath>

namespace kestrane {

namespace {

QString Grouped(qint64 value) {
    QLocale locale = UiLocale();
    // The UI locale may omit group separators; resetting the options turns them back on, so 2560
    // shows with the locale's thousands separator.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(value);
}

} // namespace

int FileCategoryOf(const QString& name) {
    using namespace FileCategory;
    static const QHash<QString, int> categories = {
        {QStringLiteral("exe"), kProgram},      {QStringLiteral("zip"), kZip},
        {QStringLiteral("doc"), kWordDocument}, {QStringLiteral("htm"), kWebPage},
        {QStringLiteral("html"), kWebPage},     {QStringLiteral("php"), kWebPage},
        {QStringLiteral("php3"), kWebPage},     {QStringLiteral("php4"), kWebPage},
        {QStringLiteral("js"), kWebPage},       {QStringLiteral("mdb"), kDatabase},
        {QStringLiteral("pdf"), kPdf},          {QStringLiteral("xls"), kSpreadsheet},
        {QStringLiteral("csv"), kSpreadsheet},  {QStringLiteral("txt"), kText},
        {QStringLiteral("dat"), kText},         {QStringLiteral("css"), kText},
        {QStringLiteral("log"), kText},         {QStringLiteral("gif"), kImage},
        {QStringLiteral("jpg"), kImage},        {QStringLiteral("jpeg"), kImage},
        {QStringLiteral("tif"), kImage},        {QStringLiteral("tiff"), kImage},
        {QStringLiteral("bmp"), kImage},        {QStringLiteral("ico"), kImage},
        {QStringLiteral("png"), kImage},        {QStringLiteral("rar"), kOtherArchive},
        {QStringLiteral("tar"), kOtherArchive}, {QStringLiteral("arj"), kOtherArchive},
        {QStringLiteral("lzh"), kOtherArchive}, {QStringLiteral("wav"), kSound},
        {QStringLiteral("mp3"), kSound},        {QStringLiteral("wma"), kSound},
        {QStringLiteral("mid"), kSound}};
    // The extension is lowercased, so "HTM" and "htm" meet the same entry; any extension not
    // listed gives kOther.
    return categories.value(FileExtension(name).toLower(), kOther);
}

bool PassesFilter(int category, int filter) {
    using namespace FileCategory;
    switch (filter) {
    case 1:
        return category == kImage || category == kSound;
    case 2:
        return category == kWebPage;
    case 3:
        return category == kZip || category == kOtherArchive;
    case 4:
        return category == kWordDocument || category == kPdf || category == kText;
    case 5:
        return category == kProgram;
    case 6:
        return category == kDatabase || category == kSpreadsheet;
    // Filter 0 and any index outside 1 to 6 let every category through, the folder categories
    // included.
    default:
        return true;
    }
}

qint64 KoOf(qint64 bytes) {
    // 0 bytes stays 0 Ko and 1 to 1023 bytes give 1. Above that the remainder is dropped: 2047
    // gives 1 and 2048 gives 2.
    return bytes > 0 && bytes < 1024 ? 1 : bytes / 1024;
}

QString FormatKo(qint64 bytes) {
    return Grouped(KoOf(bytes)) + QStringLiteral(" Ko");
}

QString FileTotalsText(qint64 count, double totalBytes) {
    return QStringLiteral("Total : %1 fichier(s)  -  Taille: %2 Ko")
        .arg(count)
        .arg(Grouped(qint64(std::llround(totalBytes / 1024.0))));
}

QString FolderCountText(qint64 folders) {
    return QStringLiteral("Total : %1 dossier(s)").arg(folders);
}

QList<FileRow> FileRowsOf(const QList<FolderEntry>& contents, int filter, double* total) {
    QList<FileRow> rows;
    double sum = 0;
    for (const FolderEntry& entry : contents) {
        // Entries whose kind is not 0 never become rows and never count in the total.
        if (entry.kind != 0)
            continue;
        const int category = FileCategoryOf(entry.name);
        if (!PassesFilter(category, filter))
            continue;
        rows.append({entry.name, entry.size, entry.date, category});
        // Summed as a double, and only for rows that passed the filter.
        sum += double(entry.size);
    }
    if (total)
        *total = sum;
    return rows;
}

} // namespace kestrane
