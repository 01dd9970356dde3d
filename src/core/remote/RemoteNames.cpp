#include "remote/RemoteNames.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace kestrane {

bool IsCommandSafe(QStringView text) {
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    }
    return true;
}

bool IsAddressSafe(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

namespace {

// Characters that change how the text around them reads without showing themselves: direction
// marks, embeddings, overrides and isolates ("rtl\u202Egpj.exe" reads "rtlexe.jpg").
bool IsDirectionControl(char16_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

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
        else if ((code >= 0x80 && code <= 0x9F) || IsDirectionControl(code))
            shown.append(
                QStringLiteral("[U+%1]").arg(int(code), 4, 16, QLatin1Char('0')).toUpper());
        else
            shown.append(c);
    }
    return shown;
}

bool IsPort(qint64 number) {
    return number >= 0 && number <= kHighestPort;
}

QString PortRefusal(qint64 number) {
    return QStringLiteral("Le port FTP %1 n'est pas valable : un port va de 0 à %2 (0 pour le "
                          "port habituel).")
        .arg(number)
        .arg(kHighestPort);
}

QString HiddenBeside(const QString& path, QStringView suffix) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    QString hidden = QLatin1Char('.') + name + suffix.toString();
    // Servers refuse names longer than 255 bytes: a long name is cut, and a digest of the whole
    // keeps two long names that begin alike apart (and the same name gets the same one).
    if (hidden.toUtf8().size() > kMaxNameBytes) {
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
        const QString tail = QLatin1Char('~') + digest + suffix.toString();
        QString start = name;
        while (!start.isEmpty() &&
               (QLatin1Char('.') + start + tail).toUtf8().size() > kMaxNameBytes)
            start.chop(start.size() > 1 && start.back().isLowSurrogate() ? 2 : 1);
        hidden = QLatin1Char('.') + start + tail;
    }
    return path.left(slash + 1) + hidden;
}

QString WithoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QString ResolveRemotePath(const QString& current, const QString& path) {
    QString absolute =
        path.startsWith(QLatin1Char('/'))
            ? path
            : (current == QLatin1String("/") ? QString() : current) + QLatin1Char('/') + path;
    static const QRegularExpression repeated(QStringLiteral("/{2,}"));
    absolute.replace(repeated, QStringLiteral("/"));
    return WithoutTrailingSlash(absolute);
}

} // namespace kestrane
