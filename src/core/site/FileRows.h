#pragma once

#include "remote/RemoteJobs.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The file list of the site browser: each file's category (its icon), the type filter, the
// "Ko" sizes and the totals line.
namespace kestrane {

// Icon categories of the site browser: 1 top folder and 2 folder (tree only), then files.
namespace FileCategory {
inline constexpr int kTopFolder = 1;
inline constexpr int kFolder = 2;
inline constexpr int kOther = 3;
inline constexpr int kProgram = 4;
inline constexpr int kZip = 5;
inline constexpr int kWordDocument = 6;
inline constexpr int kWebPage = 7;
inline constexpr int kDatabase = 8;
inline constexpr int kPdf = 9;
inline constexpr int kSpreadsheet = 10;
inline constexpr int kText = 11;
inline constexpr int kImage = 12;
inline constexpr int kOtherArchive = 13;
inline constexpr int kSound = 14;
} // namespace FileCategory

// The category of a file from its extension (the text after the last ".", any case).
int FileCategoryOf(const QString& name);

// The type filters, by option index: 0 all, 1 images and sounds, 2 web pages, 3 archives,
// 4 texts, 5 programs, 6 data.
inline constexpr int kFilterCount = 7;
bool PassesFilter(int category, int filter);

// "2 560 Ko": bytes / 1024 without remainder, but 1 for a non-empty file under 1024 bytes,
// grouped with the locale's thousands separator.
QString FormatKo(qint64 bytes);
// The Ko figure that `FormatKo` shows.
qint64 KoOf(qint64 bytes);
// "Total : 4 fichier(s)  -  Taille: 2 562 Ko", the total rounded to the nearest Ko.
QString FileTotalsText(qint64 count, double totalBytes);
// "Total : 12 dossier(s)".
QString FolderCountText(qint64 folders);

// One row of the list.
struct FileRow {
    QString name;
    qint64 size = 0;
    QDateTime date;
    int category = FileCategory::kOther;
};

// The files (not the folders) of a listing that pass the filter, in listing order, and the
// total of their sizes.
QList<FileRow> FileRowsOf(const QList<FolderEntry>& contents, int filter, double* total = nullptr);

} // namespace kestrane
