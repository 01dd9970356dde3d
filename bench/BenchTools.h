#pragma once

// Small helpers shared by the benchmarks.
#include "TestFtpServer.h"

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace bench {

inline qint64 Median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

// How long a peer program took, in milliseconds; -1 when it failed.
inline qint64 TimeProcess(const QString& program, const QStringList& arguments) {
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return clock.elapsed();
}

// How long lftp took to run `commands` logged in to `server` (passive, no retry); -1 when it
// failed.
inline qint64 TimeLftp(const TestFtpServer& server, const QString& commands) {
    return TimeProcess(QStringLiteral("lftp"),
                       {QStringLiteral("-u"), server.User() + QLatin1Char(',') + server.Password(),
                        QStringLiteral("-p"), QString::number(server.Port()), QStringLiteral("-e"),
                        QStringLiteral("set ftp:passive-mode on; set net:max-retries 1; ") +
                            commands + QStringLiteral("; quit"),
                        server.Host()});
}

} // namespace bench
