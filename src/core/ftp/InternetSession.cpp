/*
 * Wraps FTP operations as tasks that run against an FtpSession off the caller's thread. Each
 * method builds the work and hands it to LaunchTask or Launch with an owner object, then returns
 * the task or job for the caller to follow. Connection settings are stored through SetSettings
 * before a connect, and SetTimeouts changes only the two time limits. Transfers log in first, run
 * the operation, and call an optional record callback only when it succeeds.
 */
#include "ftp/InternetSession.h"

#include "ftp/FtpTasks.h"

#include <QBuffer>
#include <curl/curl.h>

namespace kestrane {

// The engine counts as available as soon as libcurl returns its version information; no network is
// contacted.
bool InternetAvailable() {
    return curl_version_info(CURLVERSION_NOW) != nullptr;
}

bool InternetSession::OpenInternet() {
    m_open = InternetAvailable();
    return m_open;
}

// Pending tasks are cancelled before the session is marked closed.
void InternetSession::CloseInternet() {
    CancelAll();
    m_open = false;
}

// Read-modify-write, so every other stored setting is kept as it is.
void InternetSession::SetTimeouts(int connectSeconds, int stallSeconds) {
    FtpSettings settings = Settings();
    settings.connectTimeoutSeconds = connectSeconds;
    settings.stallTimeoutSeconds = stallSeconds;
    SetSettings(settings);
}

QString InternetSession::CurrentFtpDir() const {
    const QString folder = CurrentFolder();
    // The root gives an empty string, while any other folder such as "/www" is returned as it is.
    return folder == QLatin1String("/") ? QString() : folder;
}

FtpTask* InternetSession::Connect(const FtpSettings& settings, QObject* owner) {
    FtpSettings wanted = settings;
    // The profile's own time limits are replaced by the stored ones, so values set through
    // SetTimeouts survive a new connection.
    wanted.connectTimeoutSeconds = Settings().connectTimeoutSeconds;
    wanted.stallTimeoutSeconds = Settings().stallTimeoutSeconds;
    SetSettings(wanted);
    return LaunchTask(FtpTasks::Connect(), owner);
}

FtpTask* InternetSession::CloseConnection(QObject* owner) {
    return LaunchTask(FtpTasks::Disconnect(), owner);
}

// Runs the same work as Connect, but with the settings already stored.
FtpTask* InternetSession::EnsureConnection(QObject* owner) {
    return LaunchTask(FtpTasks::Connect(), owner);
}

FtpTask* InternetSession::ChangeFolder(const QString& path, QObject* owner) {
    return LaunchTask(FtpTasks::ChangeFolder(path), owner);
}

ListJob* InternetSession::ListFolder(const QString& folder, QObject* owner) {
    return Launch(new ListJob(folder), owner);
}

FileInfoJob* InternetSession::FileSize(const QString& path, QObject* owner) {
    return Launch(new FileInfoJob(path), owner);
}

FtpTask* InternetSession::ReceiveFile(const QString& remotePath, const QString& localPath,
                                      QObject* owner, FtpSession::LocalCopy kind, Record record) {
    return LaunchTask(
        [remotePath, localPath, kind, record](FtpSession& session,
                                              const FtpSession::ProgressFn& progress) {
            // A failed login is returned as the task's result; the download is not tried and
            // record is not called.
            if (const FtpResult login = session.Connect(); !login.Ok())
                return login;
            const FtpResult result = session.DownloadToFile(remotePath, localPath, progress, kind);
            // The record callback runs only after a successful transfer, never after a failure.
            if (result.Ok() && record)
                record();
            return result;
        },
        owner);
}

FtpTask* InternetSession::SendFile(const QString& localPath, const QString& remotePath,
                                   QObject* owner, Record record) {
    return LaunchTask(
        [send = FtpTasks::Send(localPath, remotePath),
         record](FtpSession& session, const FtpSession::ProgressFn& progress) {
            if (const FtpResult login = session.Connect(); !login.Ok())
                return login;
            // Send captures both paths once, when SendFile is called.
            const FtpResult result = send(session, progress);
            if (result.Ok() && record)
                record();
            return result;
        },
        owner);
}

ReadFileJob* InternetSession::ReadFile(const QString& remotePath, QObject* owner) {
    return Launch(new ReadFileJob(remotePath), owner);
}

FtpTask* InternetSession::WriteFile(const QString& remotePath, const QByteArray& contents,
                                    QObject* owner) {
    return LaunchTask(
        [remotePath, contents](FtpSession& session, const FtpSession::ProgressFn& progress) {
            // The captured contents are const inside the lambda, and QBuffer needs a non-const
            // array, so the bytes are copied first; their size is given as the upload's length.
            QByteArray data = contents;
            QBuffer source(&data);
            source.open(QIODevice::ReadOnly);
            return session.Upload(source, data.size(), remotePath, progress);
        },
        owner);
}

} // namespace kestrane
