#pragma once

#include <QString>

namespace kestrane {

// The settings file's section of the program's own options, which is also the profile that
// always exists: the one place its name is written.
inline constexpr char16_t kStandardSection[] = u"Profil standard";
inline QString StandardSection() {
    return QString::fromUtf16(kStandardSection);
}

} // namespace kestrane
