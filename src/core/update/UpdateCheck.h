#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <optional>

// Whether a newer version is published: the description file and the version history fetched
// from the update server over HTTP(S), the values remembered in the settings, and when the
// start-up check runs.
namespace kestrane {

// What the description file announces (its lines 2 to 6).
struct UpdateInfo {
    QString version;
    QString date;
    QString time;
    QString address; // where the new version is downloaded from
    QString size;
};

// The description's lines 2 to 6; nothing when it has fewer than six lines, a line longer than
// `kMaxUpdateLine`, bytes that are not text, or lines that cannot be a description (a web page
// sent in its place: a version holding markup or longer than a version, a download address
// that is not http or https).
inline constexpr qsizetype kMaxUpdateLine = 64 * 1024;
std::optional<UpdateInfo> ParseUpdateDescription(const QByteArray& bytes);

// "1.0.0": major, minor and revision without leading zeros.
QString OwnVersionText();
// A different published version counts as an update, older or merely written differently.
bool IsUpdateAvailable(const QString& publishedVersion);

// The values of the last successful check ("Profil standard": LastMajVer and the others).
UpdateInfo StoredUpdateInfo();
// Writes them, then GetMajDate = `today` when the check was `complete` (a history that could
// not be fetched leaves the date, so that the next start checks again), in one write.
void StoreUpdateInfo(const UpdateInfo& info, const QDate& today, bool complete = true);
// Whether an announced download address may be handed to the desktop: http or https only.
bool IsWebAddress(const QString& address);

// The update server's scheme and host ("UpdateServerBase"); empty when none is set.
QString UpdateServerBase();

// The start-up check runs when no check has succeeded yet, when the last one is 14 days old or
// more, or when its stored date is later than tomorrow (a clock that was wrong).
bool StartupCheckDue(const QString& storedCheckDate, const QDate& today);

// Where the history is kept: data folder + "Kestrane_Update.rtf".
QString UpdateHistoryPath();

// Fetches `url` (http or https only; redirects followed within the same schemes; TLS verified)
// into memory, at most `maxBytes`. Empty `error` (French) on success; `reached` tells whether
// a server answered at all; `type` is the content type it gave.
struct Fetched {
    QByteArray data;
    QString error;
    bool reached = false;
    QString type;
};
Fetched FetchUrl(const QString& url, qint64 maxBytes, const std::atomic_bool& cancelled);

// One check on a thread of its own: the description, then the history when the announced
// version differs from ours (written whole over the previous one only once complete). The
// settings are left to the caller, on its own thread, once `finished` is emitted.
class UpdateCheckJob : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheckJob(QString serverBase, QObject* parent = nullptr);
    ~UpdateCheckJob() override; // cancels and waits

    void Start();
    void Cancel() { m_cancelled = true; }

    // Once finished: what the server announced, or nothing with the reason.
    const std::optional<UpdateInfo>& Info() const { return m_info; }
    const QString& Error() const { return m_error; }
    // A server answered (the failure is then in what it sent).
    bool Reached() const { return m_reached; }
    // Another version was announced but its history could not be fetched.
    bool HistoryMissing() const { return m_historyMissing; }

signals:
    void finished();

private:
    void Run();

    const QString m_serverBase;
    std::atomic_bool m_cancelled{false};
    QThread* m_thread = nullptr;
    std::optional<UpdateInfo> m_info;
    QString m_error;
    bool m_reached = false;
    bool m_historyMissing = false;
};

} // namespace kestrane
