/*
 * Maps each option to its key in the standard section and reads or writes it through the generic
 * settings functions. Booleans are stored as -1 and 0 and the rate as an integer; texts and
 * folders are stored as they are.
 */
#include "settings/Options.h"

#include "settings/Settings.h"
#include "settings/StandardSection.h"

namespace kestrane {

QString OptionKey(Option option) {
    switch (option) {
    case Option::AvantPlan:
        return QStringLiteral("AvantPlan");
    case Option::MaskPref:
        return QStringLiteral("MaskPref");
    case Option::AutoFtp:
        return QStringLiteral("AutoFtp");
    case Option::AutoCorrect:
        return QStringLiteral("AutoCorrect");
    case Option::AutoClose:
        return QStringLiteral("AutoClose");
    case Option::CopyClip:
        return QStringLiteral("CopyClip");
    case Option::CryptagePW:
        return QStringLiteral("CryptagePW");
    case Option::InfoBulles:
        return QStringLiteral("InfoBulles");
    case Option::AffDetailProfil:
        return QStringLiteral("AffDetailProfil");
    case Option::AutoCloseDL:
        return QStringLiteral("AutoCloseDL");
    }
    return QString();
}

QString OptionKey(FolderOption option) {
    return option == FolderOption::Upload ? QStringLiteral("DossierUL")
                                          : QStringLiteral("DossierDL");
}

OptionValues OptionValues::Read() {
    OptionValues values;
    // Relies on the Option values running from 0 to kOptionCount - 1, with AutoCloseDL last.
    for (int i = 0; i < kOptionCount; ++i)
        values.Set(static_cast<Option>(i), ReadOption(static_cast<Option>(i)));
    return values;
}

bool ReadOption(Option option) {
    // A missing or non-numeric value reads as 0, so every option is off until written; "1" turns
    // on every option except AvantPlan.
    const qint64 value = ReadIntSetting(StandardSection(), OptionKey(option));
    // The window stays on top only for exactly -1, as the program always read it.
    return option == Option::AvantPlan ? value == -1 : value != 0;
}

void WriteOption(Option option, bool value) {
    WriteBoolSetting(StandardSection(), OptionKey(option), value);
}

qint64 ReadStandardRate() {
    return ReadIntSetting(StandardSection(), QStringLiteral("DebitStd"));
}

void WriteStandardRate(qint64 bytesPerSecond) {
    // A rate of zero or less is not written, so the last positive rate stays stored.
    if (bytesPerSecond > 0)
        WriteIntSetting(StandardSection(), QStringLiteral("DebitStd"), bytesPerSecond);
}

QString ReadTextOption(TextOption option) {
    // Indexed by the TextOption value, so this table must keep the enum's order: UpdateCheckDate,
    // the fourth value, reads "GetMajDate".
    static const char16_t* const kKeys[] = {u"ProgramWebAddress", u"ProgramEmail",
                                            u"IndexImageBase", u"GetMajDate"};
    return ReadSetting(StandardSection(), QString::fromUtf16(kKeys[static_cast<int>(option)]));
}

QString ReadFolderOption(FolderOption option) {
    return ReadSetting(StandardSection(), OptionKey(option));
}

void WriteFolderOption(FolderOption option, const QString& folder) {
    // An empty folder removes the key, as WriteSetting does with every empty value.
    WriteSetting(StandardSection(), OptionKey(option), folder);
}

} // namespace kestrane
