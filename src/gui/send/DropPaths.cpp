#include "send/DropPaths.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace kestrane {

namespace {

QString LocalPathOfText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QDir::toNativeSeparators(QUrl(trimmed).toLocalFile());
    return QDir::toNativeSeparators(trimmed);
}

} // namespace

bool OffersPaths(const QMimeData* data) {
    return data && (data->hasUrls() || data->hasText());
}

QStringList PathsFromDrop(const QMimeData* data) {
    QStringList paths;
    if (!data)
        return paths;
    // File managers here offer the list of dragged files both as addresses and as text with
    // one address a line: the list is what names each file.
    if (data->hasUrls()) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile())
                paths.append(QDir::toNativeSeparators(url.toLocalFile()));
        }
        if (!paths.isEmpty())
            return paths;
    }
    if (data->hasText() && !data->text().trimmed().isEmpty())
        paths.append(LocalPathOfText(data->text()));
    return paths;
}

} // namespace kestrane
