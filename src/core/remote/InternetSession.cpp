/*
 * Wraps a RemoteConnection with the calls used to test a connection, browse a site and move single
 * files. Each operation builds a job, either a ready-made task from RemoteTasks or a lambda run on
 * the worker thread, and hands it to Launch or LaunchTask, so it belongs to the given owner and
 * returns at once. Settings pass through SetSettings and take effect when the next job starts. The
 * open flag only records whether libcurl answered, and CloseInternet clears it after asking every
 * queued or running job to cancel.
 */
#include "remote/InternetSession.h"

#include "remote/RemoteTasks.h"

#include <QBuffer>
#include <curl/curl.h>

namespace kestrane {

bool InternetAvailable() {
    // Asks libcurl for its version record; a non-null answer is taken as the engine being present.
    return curl_version_info(CURLVERSION_NOW) != nullptr;
}

bool InternetSession::OpenInternet() {
    m_open = InternetAvailable();
    return m_open;
}

void InternetSession::CloseInternet() {
    // Every queued or running job is told to cancel before the flag drops; this call does not wait
    // for them.
    CancelAll();
    m_open = false;
}

void InternetSession::SetTimeouts(int connectSeconds, int stallSeconds) {
    // Only the two limits change, in a copy of the stored settings; they reach a session when the
    // next job starts.
    RemoteSettings settings = Settings();
    settings.connectTimeoutSeconds = connectSeconds;
    settings.stallTimeoutSeconds = stallSeconds;
    SetSettings(settings);
}

QString InternetSession::CurrentFtpDir() const {
    const QString folder = CurrentFolder();
    // The session reports the top as "/"; only that case maps to an empty string, so "/" gives ""
    // while "/www" comes back unchanged.
    return folder == QLatin1String("/") ? QString() : folder;
}

RemoteTask* InternetSession::Connect(const RemoteSettings& settings, QObject* owner) {
    RemoteSettings wanted = settings;
    // The timeouts come from the stored settings, not from `settings`, so limits set by
    // SetTimeouts survive a new login.
    wanted.connectTimeoutSeconds = Settings().connectTimeoutSeconds;
    wanted.stallTimeoutSeconds = Settings().stallTimeoutSeconds;
    SetSettings(wanted);
    return LaunchTask(RemoteTasks::Connect(), owner);
}

RemoteTask* InternetSession::CloseConnection(QObject* owner) {
    return LaunchTask(RemoteTasks::Disconnect(), owner);
}

RemoteTask* InternetSession::EnsureConnection(QObject* owner) {
    // Runs the same task as Connect, but the stored settings are left as they are.
    return LaunchTask(RemoteTasks::Connect(), owner);
}

RemoteTask* InternetSession::ChangeFolder(const QString& path, QObject* owner) {
    return LaunchTask(RemoteTasks::ChangeFolder(path), owner);
}

ListJob* InternetSession::ListFolder(const QString& folder, QObject* owner) {
    return Launch(new ListJob(folder), owner);
}

FileInfoJob* InternetSession::FileSize(const QString& path, QObject* owner) {
    return Launch(new FileInfoJob(path), owner);
}

RemoteTask* InternetSession::ReceiveFile(const QString& remotePath, const QString& localPath,
                                         QObject* owner, RemoteSession::LocalCopy kind,
                                         Record record) {
    return LaunchTask(
        [remotePath, localPath, kind, record](RemoteSession& session,
                                              const RemoteSession::ProgressFn& progress) {
            // A failed login ends the job with that result: nothing is downloaded and `record`
            // does not run.
            if (const RemoteResult login = session.Connect(); !login.Ok())
                return login;
            const RemoteResult result =
                session.DownloadToFile(remotePath, localPath, progress, kind);
            // An empty Record is skipped, and a failed download never reaches it.
            if (result.Ok() && record)
                record();
            return result;
        },
        owner);
}

RemoteTask* InternetSession::SendFile(const QString& localPath, const QString& remotePath,
                                      QObject* owner, Record record) {
    // The Send task is built on the calling thread and captured by value; the lambda wraps it with
    // the same login step and record step as ReceiveFile.
    return LaunchTask(
        [send = RemoteTasks::Send(localPath, remotePath),
         record](RemoteSession& session, const RemoteSession::ProgressFn& progress) {
            if (const RemoteResult login = session.Connect(); !login.Ok())
                return login;
            const RemoteResult result = send(session, progress);
            if (result.Ok() && record)
                record();
            return result;
        },
        owner);
}

ReadFileJob* InternetSession::ReadFile(const QString& remotePath, QObject* owner) {
    return Launch(new ReadFileJob(remotePath), owner);
}

RemoteTask* InternetSession::WriteFile(const QString& remotePath, const QByteArray& contents,
                                       QObject* owner) {
    return LaunchTask(
        [remotePath, contents](RemoteSession& session, const RemoteSession::ProgressFn& progress) {
            // The captured array is const inside the lambda, and QBuffer needs a non-const
            // QByteArray, so a local copy is made for it.
            QByteArray data = contents;
            QBuffer source(&data);
            source.open(QIODevice::ReadOnly);
            return session.Upload(source, data.size(), remotePath, progress,
                                  RemoteSession::kLookUpMode);
        },
        owner);
}

} // namespace kestrane
