/*
 * A RemoteSession for protocols this build cannot handle. It reports no capabilities and is never
 * connected. Every operation fails with a Protocol error carrying the reason given at
 * construction, so callers see the same failure whichever operation they try.
 */
#pragma once

#include "remote/RemoteSession.h"

namespace kestrane {

// A session for a protocol this build cannot speak: every operation fails with `why`, before
// anything is sent anywhere. Never a fall-back to another protocol.
class UnavailableSession : public RemoteSession {
public:
    // The settings still go to the base class, so the session keeps them.
    UnavailableSession(RemoteSettings settings, QString why)
        : RemoteSession(std::move(settings)), m_why(std::move(why)) {}

    // Empty capabilities: nothing can be offered.
    RemoteCapabilities Capabilities() const override { return {}; }
    RemoteResult Connect() override { return Refusal(); }
    bool IsConnected() const override { return false; }
    void Disconnect() override {}
    // There is no server to ask, so the root is reported.
    QString HomePath() const override { return QStringLiteral("/"); }
    QString CurrentFolder() const override { return QStringLiteral("/"); }
    RemoteResult ChangeFolder(const QString&) override { return Refusal(); }
    RemoteResult List(const QString&, RemoteEntries&, EmptyListing) override { return Refusal(); }
    RemoteResult IsFolder(const QString&) override { return Refusal(); }
    RemoteResult MakeFolder(const QString&) override { return Refusal(); }
    RemoteResult RemoveFolder(const QString&) override { return Refusal(); }
    RemoteResult DeleteFile(const QString&) override { return Refusal(); }
    RemoteResult Rename(const QString&, const QString&) override { return Refusal(); }
    RemoteResult FileInfo(const QString&, qint64&, QDateTime&) override { return Refusal(); }
    // `sent` tells the caller that no byte went out; a null pointer is allowed.
    RemoteResult Store(QIODevice&, qint64, const QString&, const ProgressFn&, bool* sent) override {
        if (sent)
            *sent = false;
        return Refusal();
    }
    RemoteResult Retrieve(const QString&, const WriteFn&, const ProgressFn&, qint64) override {
        return Refusal();
    }
    // No server, so no reply to show.
    QString LastResponse() const override { return {}; }

private:
    // The same error for every call, with the constructor's reason as its text.
    RemoteResult Refusal() const { return Failure(RemoteError::Protocol, m_why); }
    QString m_why;
};

} // namespace kestrane
