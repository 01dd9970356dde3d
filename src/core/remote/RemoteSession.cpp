/*
 * Holds what every protocol's session shares: the name checks before a command, the swap of the
 * cancel token that wakes blocking waits, shields that bound how long clean-up may run after a
 * cancel, and progress helpers. Begin is the gate each operation passes first; RemoteJob::Execute
 * installs its job's token before Run and a default token after it.
 */
#include "remote/RemoteSession.h"

#include "remote/RemoteNames.h"

namespace kestrane {

namespace {

// The name goes on its own line between guillemets through VisibleName, so a CR or direction mark
// in it is shown rather than acted on.
RemoteResult NameRefused(RemoteError error, const QString& name) {
    return Failure(error, FrenchErrorText(error) + QStringLiteral("\n« ") + VisibleName(name) +
                              QStringLiteral(" »"));
}

} // namespace

RemoteSession::RemoteSession(RemoteSettings settings) : m_settings(std::move(settings)) {
    // The password and key passphrase are the secrets the transcript masks.
    m_transcript.SetSecrets({m_settings.password, m_settings.keyPassphrase});
    UseCancelToken(CancelToken());
}

RemoteSession::~RemoteSession() {
    StopWaking();
}

void RemoteSession::StopWaking() {
    std::lock_guard<std::mutex> locker(m_tokenLock);
    m_token.SetWaker(this, {});
}

void RemoteSession::UseCancelToken(const CancelToken& token) {
    std::lock_guard<std::mutex> locker(m_tokenLock);
    // The old token's waker for this session is removed first, so cancelling the previous job's
    // token no longer wakes this session; the lock keeps CurrentCancelToken from reading a token
    // mid-swap.
    m_token.SetWaker(this, {});
    m_token = token;
    // A cancel wakes the wait in progress, which then sees it.
    m_token.SetWaker(this, [this] { Wake(); });
}

CancelToken RemoteSession::CurrentCancelToken() const {
    std::lock_guard<std::mutex> locker(m_tokenLock);
    return m_token;
}

RemoteSession::Shield::Shield(RemoteSession& session, int budgetMs)
    : m_session(session), m_wasShielded(session.m_shielded),
      m_previousDeadline(session.m_shieldDeadline) {
    m_session.m_shielded = true;
    QDeadlineTimer deadline =
        budgetMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(budgetMs);
    // An unlimited budget reports a negative remaining time, so a shield opened after a cancel
    // with no budget is cut to kAfterCancelMs.
    if (m_session.Cancelled() && deadline.remainingTime() < 0)
        deadline = QDeadlineTimer(kAfterCancelMs);
    // A nested shield never outlasts the one around it: the sooner deadline is kept.
    if (m_wasShielded && m_previousDeadline.deadline() < deadline.deadline())
        deadline = m_previousDeadline;
    m_session.m_shieldDeadline = deadline;
}

RemoteSession::Shield::~Shield() {
    m_session.m_shielded = m_wasShielded;
    // An outer shield gets back the sooner of its own deadline and the one left here; leaving the
    // outermost lifts the limit.
    m_session.m_shieldDeadline = m_wasShielded
                                     ? std::min(m_previousDeadline, m_session.m_shieldDeadline)
                                     : QDeadlineTimer(QDeadlineTimer::Forever);
}

RemoteResult RemoteSession::Begin(std::initializer_list<QStringView> names, NameUse use) {
    for (const QStringView name : names) {
        // CR, LF and NUL are refused for every use; other control characters only when the name
        // goes into an address. Names are checked before the cancel, so an unsafe name reports
        // UnsafeName even on a cancelled job.
        if (!IsCommandSafe(name))
            return NameRefused(RemoteError::UnsafeName, name.toString());
        if (use == NameUse::InAddress && !IsAddressSafe(name))
            return NameRefused(RemoteError::UnusableName, name.toString());
    }
    // A cancelled job starts nothing more (its clean-up excepted).
    if (MustStop())
        return Failure(RemoteError::Cancelled);
    return IsConnected() ? RemoteResult{} : Connect();
}

void RemoteSession::ReportWhole(const ProgressFn& progress, qint64 size, qint64 bytesPerSecond) {
    // Nothing is reported without a callback or for a size of 0 or less.
    if (!progress || size <= 0)
        return;
    TransferProgress whole;
    whole.fileSize = size;
    whole.fileBytesDone = size;
    whole.percent = 100;
    whole.callBytesDone = size;
    whole.bytesPerSecond = bytesPerSecond;
    progress(whole);
}

RemoteSession::ProgressFn RemoteSession::WithKnownSize(const ProgressFn& progress,
                                                       qint64 knownSize) {
    if (!progress)
        return {};
    return [progress, knownSize](const TransferProgress& step) {
        TransferProgress known = step;
        // The known size fills in only what the engine lacked: knownSize 2000 with 500 bytes done
        // gives percent 25.
        if (known.fileSize <= 0 && knownSize > 0) {
            known.fileSize = knownSize;
            known.percent = static_cast<int>(known.fileBytesDone * 100 / knownSize);
        }
        progress(known);
    };
}

} // namespace kestrane
