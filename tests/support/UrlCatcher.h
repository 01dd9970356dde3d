#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives the addresses the desktop is asked to open (QDesktopServices::setUrlHandler with
// "Open"), instead of a web browser or another program.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};
