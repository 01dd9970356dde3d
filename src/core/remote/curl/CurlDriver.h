#pragma once

#include "remote/RemoteSession.h"
#include "remote/curl/AcknowledgedBytes.h"
#include "remote/curl/TlsPeer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <mutex>

namespace kestrane {

// libcurl under a transport: one easy handle driven by a multi handle (which keeps the
// connection between operations), the wait on its sockets, progress and throughput, what the
// server acknowledged of a send, the watch on a send the server no longer takes, a cancel or a
// shield's deadline that ends an operation, and the transcript of what libcurl says. The
// transport sets what is particular to its protocol (`Request::configure`) and reads the
// replies (`onHeaderLine`).
class CurlDriver {
public:
    using ProgressFn = RemoteSession::ProgressFn;
    using WriteFn = RemoteSession::WriteFn;

    // What one libcurl operation does.
    struct Request {
        QByteArray url;
        bool nobody = false;
        QStringList quote; // commands run before the operation
        QByteArray customRequest;
        bool listing = false; // a listing: a trickle counts as a stall
        QIODevice* upload = nullptr;
        qint64 uploadSize = 0;
        bool append = false;   // the upload adds to the end of the remote file (APPE)
        qint64 resumeFrom = 0; // a download starts at this byte (REST)
        WriteFn write;
        ProgressFn progress;
        bool fileTime = false;
        // A send on a data connection of its own (FTP), whose acknowledged bytes are watched;
        // SFTP sends inside the session's one connection, whose queue says nothing of the file.
        bool watchSend = true;
        // The protocol's own options, set after the common ones.
        std::function<void(CURL*)> configure;

        // Out.
        bool dataStarted = false;
        curl_off_t contentLength = -1;
        curl_off_t remoteTime = -1;
        QString entryPath; // the folder the server put the login in (FTP)
        long responseCode = 0;

        // While it runs.
        CurlDriver* driver = nullptr;
        qint64 handed = 0;   // bytes of the upload given to the library
        bool paused = false; // the upload waits for the server to take what it was handed
    };

    CurlDriver(RemoteSession& session, const RemoteSettings& settings, Transcript& transcript);
    ~CurlDriver();
    CurlDriver(const CurlDriver&) = delete;
    CurlDriver& operator=(const CurlDriver&) = delete;

    // Runs the operation; libcurl's code, or the driver's own when it ended it (a cancel: 42,
    // a stall or a shield's deadline: 28).
    int Perform(Request& request);
    // Closes the connection libcurl keeps, so that the next operation connects afresh.
    void DropConnection();
    // Ends the wait in progress (from any thread).
    void Wake();
    // The certificate the TLS server showed in the last connection, and why it was refused
    // (`code`: the operation's libcurl code); empty without TLS.
    PeerIdentity PeerSeen(int code) const;
    // The throughput measured last.
    qint64 Rate() const { return m_rate; }
    // libcurl's own words on the last failure, and what it noted lately (English, for the
    // transport to read and the transcript to keep).
    QString LastError() const { return QString::fromUtf8(m_errorText); }
    const QStringList& RecentNotes() const { return m_recentNotes; }

    // The lines of the control connection's replies, as they come.
    std::function<void(const QString& line)> onHeaderLine;

    // libcurl callbacks.
    void OnHeaderLine(const QString& line);
    int OnProgress(qint64 total, qint64 done);
    void OnSocketOpened(int socket);
    bool OnSocketClosing(int socket);
    qint64 ConfirmedUpload(qint64 written);
    bool SendStalled();
    qint64 SendRoom(qint64 handed) const;
    void OnDebug(curl_infotype type, const char* data, size_t size);

private:
    void Prepare(const Request& request);
    void WaitForActivity(bool sendPaused);
    qint64 Pace() const;
    qint64 SendWindow() const;

    RemoteSession& m_session;
    const RemoteSettings& m_settings;
    char m_errorText[CURL_ERROR_SIZE] = {};
    QStringList m_recentNotes;
    Transcript& m_transcript;
    QByteArray m_user;
    QByteArray m_password;
    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    std::mutex m_multiLock; // a wake-up must not meet the multi handle being replaced
    int m_idleRounds = 0;
    // How long waits for the server lasted lately; short ones make the next wait watch first.
    static constexpr qint64 kWatchWhenAnswersWithinNs = 1'000'000;
    static constexpr qint64 kWatchForNs = 150'000;
    // A safety bound on one wait; libcurl's own timer is normally sooner, and a cancel wakes it.
    static constexpr long kLongestWaitMs = 1000;
    qint64 m_recentWaitNs = 0;

    ProgressFn m_progress;
    QElapsedTimer m_progressClock;
    qint64 m_progressShownAt = -1;
    qint64 m_rateBytes = 0;
    qint64 m_rateAt = 0;
    qint64 m_rate = 0;
    bool m_paceMeasured = false;
    bool m_tracking = false; // a send is in progress: its data connection is watched
    AcknowledgedBytes m_acknowledged;
    std::unique_ptr<TlsPeerCheck> m_tls; // with TLS only
    qint64 m_written = 0;                // bytes of it written to the data connection
    qint64 m_confirmed = 0;              // bytes of it the server has acknowledged
    QElapsedTimer m_activity;            // since the server last showed it was working on the send
    bool m_sendStalled = false;
};

} // namespace kestrane
