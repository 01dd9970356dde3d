#pragma once

#include "profiles/ConnectionProfile.h"
#include "remote/RemoteSession.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <memory>

// A real FTP server on 127.0.0.1 serving a fresh temporary folder to one user with a password,
// started by a test and stopped when the object goes away.
class TestFtpServer {
public:
    // Hostile: a scripted server that misbehaves on purpose (tests/fixtures/hostile_ftp_server.py;
    // its mode goes in `options`); it serves no folder and takes any login. SlowLink: pyftpdlib
    // behind a network link limited to the rate given in `options` (needs root).
    // Sshd: OpenSSH's sshd speaking SFTP only, with a host key of its own and a key for the
    // user besides the password (needs root).
    enum class Kind { Pyftpdlib, Vsftpd, Hostile, SlowLink, Sshd };

    // `options` go to the fixture script: for pyftpdlib (tests/fixtures/pyftpd_server.py)
    // stricter permissions, refused renames, replies sent late; for vsftpd "--tls explicit" or
    // "--tls implicit", FTP over TLS with a self-signed certificate made for another name.
    explicit TestFtpServer(Kind kind, QStringList options = {});
    ~TestFtpServer();
    TestFtpServer(const TestFtpServer&) = delete;
    TestFtpServer& operator=(const TestFtpServer&) = delete;

    static QString KindName(Kind kind);
    // Whether this machine can run that kind (vsftpd needs root).
    static bool Available(Kind kind);
    // Starts one server of each kind, pyftpdlib first; empty with `error` set on failure. A
    // kind this machine cannot run is left out (null), and the rows using it are skipped.
    using Pair = std::array<std::unique_ptr<TestFtpServer>, 2>;
    static Pair StartBothKinds(QString* error);

    // Starts the server and waits until it listens. On failure returns false with the reason.
    bool Start(QString* error = nullptr);
    void Stop();

    Kind GetKind() const { return m_kind; }
    QString Host() const { return m_host; }
    quint16 Port() const { return m_port; }
    QString User() const;
    QString Password() const;
    // The local folder the server serves as the user's root.
    QString RootPath() const;
    // "ftp://127.0.0.1:PORT/" followed by `path`.
    QString Url(const QString& path = {}) const;
    // The protocol the options make it speak.
    kestrane::RemoteProtocol Protocol() const;
    // With TLS: the SHA-256 fingerprint of its certificate ("AA:BB:…"), and the server's
    // protocol log (every command it received).
    QString CertificateFingerprint() const { return m_certificate; }
    // With sshd: its host key's fingerprint as OpenSSH prints it ("SHA256:…"), and the user's
    // private key (no passphrase).
    QString HostKeyFingerprint() const { return m_hostKey; }
    QString UserKeyPath() const { return m_userKey; }
    QString ProtocolLog() const;
    // What logs in to this server, for the engine and for a connection profile.
    kestrane::RemoteSettings Settings() const;
    kestrane::ConnectionProfile Profile() const;

    // Files a test put into the root by hand become the server user's, so that the server may
    // change and delete them (vsftpd serves as a system user; pyftpdlib needs nothing).
    void GrantFilesToServer();

private:
    Kind m_kind;
    QString m_user;
    QStringList m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_certificate;
    QString m_hostKey;
    QString m_userKey;
    QString m_logPath;
    QString m_host = QStringLiteral("127.0.0.1");
};
