#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Sizes, durations, ages and dates in the program's French words, and file-name correction.
namespace kestrane {

// The locale of numbers and dates: the system's when it is French, otherwise French (France),
// so that the French interface never mixes in another language's formats.
QLocale UiLocale();

// "0 octet", "999 octets", "0,98 Ko", "5,00 Mo", "1 000 Ko", "0,98 Go". The value is taken in
// single precision, as the thresholds (1000-based multiples of 1024) were set for.
QString FormatSize(double bytes);
QString FormatSize(qint64 bytes);
// The bytes a size written by FormatSize stands for ("521,0 Ko": 533,504), so that sizes sort
// by what they are rather than as text; -1 for a text that is no size.
double SizeOfText(const QString& text);

QString PluralS(qint64 count);

// "2 heures 5 minutes" (long form, lowered to a multiple of 5 seconds above 5 s) or "2h 5mn".
QString FormatDuration(qint64 seconds, bool shortForm);

// "Aujourd'hui", "Hier", "Il y a 1 an 2 mois", "Il y a 3 mois 1 jour", relative to `now`.
QString FormatAge(const QDateTime& when, const QDateTime& now = QDateTime::currentDateTime());

// The locale's short date, two blanks, and the time as hours and minutes.
QString FormatDateTimeShort(const QDateTime& when);

// Accented letters to plain ones, the apostrophe and blanks to "_".
QString CorrectFileName(const QString& name);

// Leading and trailing blanks (spaces only) removed.
QString TrimBlanks(const QString& text);

} // namespace kestrane
