/*
 * Prepares names that come from servers or local folders: it rejects text that would break an FTP
 * command line, shows control characters as visible symbols, and builds hidden names next to a
 * file.
 */
#include "ftp/RemoteNames.h"

namespace kestrane {

bool IsCommandSafe(QStringView text) {
    for (const QChar c : text) {
        // A CR, LF or NUL could end the command early or start another one.
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    }
    return true;
}

QString VisibleName(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // The "control pictures" block has a symbol for each of the 32 first codes.
        if (code < 0x20)
            shown.append(QChar(char16_t(0x2400 + code)));
        else if (code == 0x7F)
            shown.append(QChar(char16_t(0x2421)));
        else
            shown.append(c);
    }
    return shown;
}

QString HiddenBeside(const QString& path, QStringView suffix) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "dir/page.html" with suffix ".tmp" gives "dir/.page.html.tmp"; with no slash lastIndexOf is
    // -1, so "page" gives ".page.tmp".
    return path.left(slash + 1) + QLatin1Char('.') + path.mid(slash + 1) + suffix.toString();
}

} // namespace kestrane
