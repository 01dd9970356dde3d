#pragma once

#include "journal/ActivityLog.h"

#include <QDate>
#include <QStringList>

namespace kestrane {

// How the journal shows one entry: its seven columns, its picture and the day it was made.
struct JournalRow {
    QStringList columns;   // Date, Serveur, Dossier distant, Action, Fichier ou Dossier, Taille,
                           // Dossier local
    int image = 0;         // 0: none; 1 to 8 by action
    QDate day;             // invalid when the timestamp cannot be read
    double sizeBytes = -1; // what the size column stands for, for sorting; -1 when none
};

inline constexpr int kSortMarkerImage = 9;

int JournalImageOf(const QString& action);
JournalRow JournalRowOf(const LogEntry& entry);

} // namespace kestrane
