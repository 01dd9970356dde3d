// The upload run from the main window, against real servers: files on the server, the list,
// the log, the clipboard and the saved throughput; a failure half-way; a cancel that leaves the
// site's previous version intact.
#include "FileBytes.h"
#include "ModalHelpers.h"
#include "Pictures.h"
#include "SendListNames.h"
#include "TestDataFolder.h"
#include "TestFtpServer.h"
#include "TestHttpServer.h"
#include "journal/ActivityLog.h"
#include "profiles/ConnectionProfile.h"
#include "remote/FtpControl.h"
#include "remote/TrustStore.h"
#include "send/EnvoiFrm.h"
#include "send/UploadJob.h"
#include "site/ListeDossier.h"
#include "site/SiteCache.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Presses "Envoyer" and waits, the event loop running, for the run to end.
void Send(EnvoiFrm& window) {
    window.findChild<QPushButton*>(u"Bouton0"_s)->click();
    QVERIFY(QTest::qWaitFor([&] { return !window.Sending(); }, 60000));
}

// Drops local paths on the send list, as a file manager does.
void DropOnList(EnvoiFrm& window, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    QWidget* list = window.findChild<QTreeView*>(u"ListFtp"_s)->viewport();
    const QPointF at(list->width() / 2.0, list->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(list, &drop);
}

// The standard profile pointed at a server of its own protocol, sending into `destination`.
void PointProfileAt(const TestFtpServer& server, const QString& destination) {
    const QString section = u"Profil standard"_s;
    WriteSetting(section, u"Protocole"_s, ProtocolKey(server.Protocol()));
    WriteSetting(section, u"Serveur"_s, server.Host());
    WriteSetting(section, u"PortFTP"_s, QString::number(server.Port()));
    WriteQuotedSetting(section, u"Login"_s, server.User());
    WriteQuotedSetting(section, u"Password"_s, EncodePassword(server.Password()));
    WriteSetting(section, u"Destination"_s, destination);
}

QStringList LoggedActions() {
    QStringList actions;
    const QList<LogEntry> entries = ReadLog();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) // oldest first
        actions.append(it->action.section(u' ', 0, 0));
    return actions;
}

} // namespace

class TestUploadRun : public QObject {
    Q_OBJECT
private:
    TestFtpServer::Pair m_servers;
    std::unique_ptr<QTemporaryDir> m_data;
    QTemporaryDir m_local;
    int m_serial = 0;

    TestFtpServer& Server() {
        QFETCH_GLOBAL(int, kind);
        return *m_servers[kind];
    }

    // The standard profile, pointed at the server, sending into a fresh folder.
    QString UseServer(const QString& subdomain = {}, const QString& destination = {}) {
        TestFtpServer& server = Server();
        const QString section = u"Profil standard"_s;
        WriteSetting(section, u"Serveur"_s, server.Host());
        WriteSetting(section, u"PortFTP"_s, QString::number(server.Port()));
        WriteQuotedSetting(section, u"Login"_s, server.User());
        WriteQuotedSetting(section, u"Password"_s, EncodePassword(server.Password()));
        WriteSetting(section, u"Publique"_s, u"http://exemple.fr"_s);
        const QString folder = u"/envoi%1"_s.arg(++m_serial);
        WriteSetting(section, u"SDomain"_s, subdomain);
        WriteSetting(section, u"Destination"_s, destination.isNull() ? folder : destination);
        const QString serverFolder = (subdomain.isEmpty() ? QString() : u"/"_s + subdomain) +
                                     (destination.isNull() ? folder : destination);
        QDir(server.RootPath()).mkpath(serverFolder.mid(1));
        server.GrantFilesToServer();
        return server.RootPath() + serverFolder;
    }

    QString LocalFile(const QString& name, const QByteArray& contents) {
        const QString path = m_local.filePath(u"%1/%2"_s.arg(++m_serial).arg(name));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
        return path;
    }

private slots:
    void initTestCase() {
        curl_global_init(CURL_GLOBAL_ALL);
        QString error;
        m_servers = TestFtpServer::StartBothKinds(&error);
        QVERIFY2(m_servers[0], qPrintable(error));
    }
    void initTestCase_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("pyftpdlib") << 0;
        QTest::newRow("vsftpd") << 1;
    }
    void init() {
        QFETCH_GLOBAL(int, kind);
        if (!m_servers[kind])
            QSKIP("vsftpd needs root");
        m_data = UseFreshDataFolder();
    }

    void completeRun() {
        const QString target = UseServer();
        QGuiApplication::clipboard()->setText(u"avant"_s);
        EnvoiFrm window;
        const QStringList files{LocalFile(u"un.html"_s, "<p>1</p>"),
                                LocalFile(u"deux fichiers.txt"_s, QByteArray(300000, 'd')),
                                LocalFile(u"trois.css"_s, "b{}")};
        window.AddImmediately(files);
        Send(window);

        QCOMPARE(FileBytes(target + u"/un.html"_s), QByteArray("<p>1</p>"));
        QCOMPARE(FileBytes(target + u"/deux fichiers.txt"_s).size(), 300000);
        QCOMPARE(FileBytes(target + u"/trois.css"_s), QByteArray("b{}"));
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden).size(),
                 3); // no temporary file left
        QCOMPARE(window.SendListRows()->rowCount(), 0);
        QCOMPARE(window.GetSendState(), SendState::Empty);
        QCOMPARE(LoggedActions(),
                 (QStringList{u"Début"_s, u"Fin"_s, u"Début"_s, u"Fin"_s, u"Début"_s, u"Fin"_s}));
        const LogEntry first = ReadLog().last();
        QCOMPARE(first.object, files[0]);
        QCOMPARE(first.detail, u"8 octets"_s);
        QCOMPARE(first.account, u"%1@127.0.0.1"_s.arg(Server().User()));
        const QString folder = ReadSetting(u"Profil standard"_s, u"Destination"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"http://exemple.fr%1/un.html\nhttp://exemple.fr%1/deux%20fichiers.txt\n"
                 "http://exemple.fr%1/trois.css"_s.arg(folder));
        QVERIFY(window.AddressList()[1].endsWith(
            u"/deux%20fichiers.txt"_s)); // as the browser copies it
        // Files this small and quick tell nothing of the server's pace: no rate is kept.
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"DebitStd"_s), QString());
        QCOMPARE(window.windowTitle(), NormalCaption());
        QCOMPARE(window.statusBar()->currentMessage(), u"Envoi terminé."_s);
    }

    void secondFileFails() {
        const QString target = UseServer();
        QGuiApplication::clipboard()->setText(u"avant"_s);
        EnvoiFrm window;
        const QString vanishing = LocalFile(u"b.txt"_s, "b");
        window.AddImmediately({LocalFile(u"a.txt"_s, "a"), vanishing, LocalFile(u"c.txt"_s, "c")});
        QFile::remove(vanishing);
        MessageBoxHook hook;
        Send(window);

        // The failure is told, with its reason, and the journal keeps the reason too.
        QCOMPARE(hook.Messages().size(), 1);
        QCOMPARE(hook.Messages()[0].style, 48);
        QCOMPARE(hook.Messages()[0].title, NormalCaption()); // not the progress caption
        QVERIFY2(hook.Messages()[0].text.startsWith(u"Erreur pendant l'envoi du fichier :\n\n"_s) &&
                     hook.Messages()[0].text.contains(vanishing),
                 qPrintable(hook.Messages()[0].text));
        QVERIFY(ReadLog().first().detail.contains(u"ne peut pas être lu"_s));

        QCOMPARE(SendListNames(window), u"b.txt c.txt"_s);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(window.SendListRows()->Queue().At(row).icon, SendIcon::None);
            QVERIFY(ShowsNothing(
                window.SendListRows()->index(row, 0).data(Qt::DecorationRole).value<QIcon>()));
        }
        QCOMPARE(LoggedActions(), (QStringList{u"Début"_s, u"Fin"_s, u"Début"_s, u"Erreur"_s}));
        QCOMPARE(QGuiApplication::clipboard()->text(), u"avant"_s);
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.txt"_s});
        QCOMPARE(window.GetSendState(), SendState::Files);
        QCOMPARE(window.statusBar()->currentMessage(),
                 u"Erreur ou Annulation pendant l'envoi des fichiers."_s);
    }

    void cancelKeepsThePreviousVersion() {
        const QString target = UseServer();
        QFile old(target + u"/gros.bin"_s);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("ancienne version");
        old.close();
        Server().GrantFilesToServer();

        const QString local = m_local.filePath(u"gros.bin"_s);
        QFile big(local);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.resize(qint64(4) * 1024 * 1024 * 1024);
        big.close();

        EnvoiFrm window;
        window.AddImmediately({local});
        auto* mainButton = window.findChild<QPushButton*>(u"Bouton0"_s);
        // Cancel as soon as the file's progress shows.
        bool cancelled = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!cancelled && !window.findChild<QLabel*>(u"ProgressLbl3"_s)->text().isEmpty()) {
                cancelled = true;
                QCOMPARE(mainButton->text(), u"&Annuler"_s);
                QVERIFY(window.windowTitle().startsWith(u"Kestrane - "_s));
                mainButton->click();
            }
        });
        watch.start(10);
        Send(window);
        watch.stop();
        QVERIFY(cancelled);
        QCOMPARE(FileBytes(target + u"/gros.bin"_s), QByteArray("ancienne version"));
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{u"gros.bin"_s});
        QCOMPARE(LoggedActions(), (QStringList{u"Début"_s, u"Annulation"_s}));
        QCOMPARE(SendListNames(window), u"gros.bin"_s);
        QCOMPARE(window.windowTitle(), NormalCaption());
        QCOMPARE(mainButton->text(), u"&Envoyer"_s);
    }

    // A cancel wins whenever it comes: before the connection, as a file starts, between files.
    // Nothing that was not complete reaches the site, and the window never reports a complete
    // run (status, clipboard) after a cancel.
    void cancelWinsWhenever_data() {
        QTest::addColumn<QStringList>("files"); // "gros.bin" is 200 MiB, the others a byte
        QTest::addColumn<int>("cancelAtRow");   // when that row starts; -1: at once
        QTest::addColumn<QString>("sent");      // the files on the site afterwards
        QTest::addColumn<QString>("left");      // the rows left in the list
        const QStringList bigFirst{u"gros.bin"_s, u"a.txt"_s, u"c.txt"_s};
        const QStringList bigSecond{u"a.txt"_s, u"gros.bin"_s, u"c.txt"_s};
        QTest::newRow("right after Envoyer")
            << bigFirst << -1 << QString() << u"gros.bin a.txt c.txt"_s;
        QTest::newRow("as the first file starts")
            << bigFirst << 0 << QString() << u"gros.bin a.txt c.txt"_s;
        QTest::newRow("after the first file")
            << bigSecond << 1 << u"a.txt"_s << u"gros.bin c.txt"_s;
    }
    void cancelWinsWhenever() {
        QFETCH(QStringList, files);
        QFETCH(int, cancelAtRow);
        QFETCH(QString, sent);
        QFETCH(QString, left);
        const QString target = UseServer();
        // One connection: a file is either before the cancel or after it.
        WriteSetting(u"Profil standard"_s, u"Connexions"_s, u"1"_s);
        QGuiApplication::clipboard()->setText(u"avant"_s);
        QStringList paths;
        for (const QString& name : files) {
            paths.append(LocalFile(name, "x"));
            if (name == u"gros.bin"_s)
                QFile(paths.last()).resize(qint64(200) * 1024 * 1024);
        }
        EnvoiFrm window;
        window.AddImmediately(paths);
        auto* mainButton = window.findChild<QPushButton*>(u"Bouton0"_s);
        mainButton->click();
        auto* model = window.SendListRows();
        if (cancelAtRow >= 0) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return model->Queue().At(cancelAtRow).icon != SendIcon::None ||
                           !window.Sending();
                },
                20000));
        }
        mainButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !window.Sending(); }, 20000));

        QStringList onSite = QDir(target).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(onSite.join(u' '), sent);
        QCOMPARE(SendListNames(window), left);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"avant"_s);
        QCOMPARE(window.statusBar()->currentMessage(),
                 u"Erreur ou Annulation pendant l'envoi des fichiers."_s);
        QCOMPARE(window.GetSendState(), SendState::Files);
    }

    // Three connections on a throttled server: the large first file ends after the small ones
    // behind it, yet the rows, the journal and the clipboard follow the list; a server that
    // takes one login at a time gets the same run over one connection.
    void parallelRunKeepsListOrder_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("three connections") << QStringList{u"--data-rate"_s, u"1000000"_s};
        QTest::newRow("one login allowed")
            << QStringList{u"--data-rate"_s, u"1000000"_s, u"--max-cons-per-ip"_s, u"1"_s};
    }
    void parallelRunKeepsListOrder() {
        QFETCH_GLOBAL(int, kind);
        QFETCH(QStringList, options);
        if (kind != 0)
            QSKIP("its own server: once is enough");
        TestFtpServer throttled(TestFtpServer::Kind::Pyftpdlib, options);
        QString error;
        QVERIFY2(throttled.Start(&error), qPrintable(error));
        PointProfileAt(throttled, u"/envoi"_s);
        WriteSetting(u"Profil standard"_s, u"Publique"_s, u"http://exemple.fr"_s);
        const QString target = throttled.RootPath() + u"/envoi"_s;
        QDir().mkpath(target);
        QStringList files{LocalFile(u"gros.bin"_s, QByteArray(2'500'000, 'g'))};
        for (const QString& name : {u"a.txt"_s, u"b.txt"_s, u"c.txt"_s, u"d.txt"_s})
            files.append(LocalFile(name, name.toUtf8()));
        EnvoiFrm window;
        window.AddImmediately(files);
        Send(window);

        QCOMPARE(FileBytes(target + u"/gros.bin"_s), QByteArray(2'500'000, 'g'));
        QCOMPARE(FileBytes(target + u"/d.txt"_s), QByteArray("d.txt"));
        const bool overlapped = QFileInfo(target + u"/d.txt"_s).lastModified() <
                                QFileInfo(target + u"/gros.bin"_s).lastModified();
        QCOMPARE(overlapped, options.size() == 2);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 u"http://exemple.fr/envoi/gros.bin\nhttp://exemple.fr/envoi/a.txt\n"
                 "http://exemple.fr/envoi/b.txt\nhttp://exemple.fr/envoi/c.txt\n"
                 "http://exemple.fr/envoi/d.txt"_s);
        QStringList journalled;
        const QList<LogEntry> entries = ReadLog();
        for (auto it = entries.crbegin(); it != entries.crend(); ++it)
            journalled.append(it->action.section(u' ', 0, 0) + u' ' + it->object);
        QStringList expected;
        for (const QString& file : files)
            expected << u"Début "_s + file << u"Fin "_s;
        QCOMPARE(journalled, expected);
        QCOMPARE(window.SendListRows()->rowCount(), 0);
    }

    // A cancel in the middle of a run over three connections stops them all within a second,
    // and leaves nothing incomplete under a public name nor any temporary file.
    void parallelCancel() {
        QFETCH_GLOBAL(int, kind);
        if (kind != 0)
            QSKIP("its own server: once is enough");
        TestFtpServer throttled(TestFtpServer::Kind::Pyftpdlib, {u"--data-rate"_s, u"500000"_s});
        QString error;
        QVERIFY2(throttled.Start(&error), qPrintable(error));
        PointProfileAt(throttled, u"/envoi"_s);
        const QString target = throttled.RootPath() + u"/envoi"_s;
        QDir().mkpath(target);
        QStringList files;
        for (const QString& name : {u"a.bin"_s, u"b.bin"_s, u"c.bin"_s, u"d.bin"_s, u"e.bin"_s})
            files.append(LocalFile(name, QByteArray(2'000'000, 'x')));
        EnvoiFrm window;
        window.AddImmediately(files);
        auto* mainButton = window.findChild<QPushButton*>(u"Bouton0"_s);
        mainButton->click();
        // Three files under way.
        QVERIFY(QTest::qWaitFor(
            [&] { return QDir(target).entryList(QDir::Files | QDir::Hidden).size() >= 3; }, 10000));
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        mainButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !window.Sending(); }, 20000));
        QVERIFY2(clock.elapsed() < 1500, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
        QTRY_VERIFY(QDir(target).entryList(QDir::Files | QDir::Hidden).isEmpty());
        const QStringList actions = LoggedActions();
        QCOMPARE(actions.first(), u"Début"_s);
        QCOMPARE(actions.last(), u"Annulation"_s);
        QCOMPARE(actions.count(u"Annulation"_s), 1);
        QCOMPARE(SendListNames(window), u"a.bin b.bin c.bin d.bin e.bin"_s);
    }

    // Ending the program during a send (the window destroyed while its run goes on, as when
    // the session ends) cancels the run and waits for it: nothing crashes, the log and the
    // settings stay whole, and nothing incomplete is left under a public name.
    void endingDuringASend() {
        const QString target = UseServer();
        const QString big = LocalFile(u"gros.bin"_s, QByteArray());
        QFile(big).resize(qint64(4) * 1024 * 1024 * 1024);
        auto window = std::make_unique<EnvoiFrm>();
        window->AddImmediately({big});
        window->findChild<QPushButton*>(u"Bouton0"_s)->click();
        QTest::qWait(100);
        QElapsedTimer clock;
        clock.start();
        window.reset();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(u"%1 ms"_s.arg(clock.elapsed())));
        QVERIFY(!QFile::exists(target + u"/gros.bin"_s));
        QTRY_VERIFY(QDir(target).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(SettingsReadProblem(), QString());
        QCOMPARE(ReadSetting(u"Profil standard"_s, u"Publique"_s), u"http://exemple.fr"_s);
        const QStringList actions = LoggedActions();
        QVERIFY2(actions.isEmpty() || actions == (QStringList{u"Début"_s, u"Annulation"_s}),
                 qPrintable(actions.join(u' ')));
    }

    // Behind a slow link the progress follows what the server has received (not what the
    // system's buffers took), and the rate kept for estimates is the one the server achieved;
    // files too small to time change nothing.
    void slowServerRate() {
        QFETCH_GLOBAL(int, kind);
        if (kind != 0)
            QSKIP("its own slow server: once is enough");
        if (!TestFtpServer::Available(TestFtpServer::Kind::SlowLink))
            QSKIP("a slow link needs root");
        // About 375 KB/s, as from a distant server.
        TestFtpServer slow(TestFtpServer::Kind::SlowLink, {u"3mbit"_s});
        QString error;
        QVERIFY2(slow.Start(&error), qPrintable(error));
        UploadRequest request;
        request.profile = slow.Profile();
        FtpControl control;
        control.SetSettings(SettingsOf(request.profile));
        const auto run =
            [&](const QStringList& files, qint64 total,
                const std::function<void(const RunProgress&)>& watch = {}) -> UploadOutcome {
            request.localPaths = files;
            request.totalSize = total;
            auto job = std::make_unique<UploadJob>(request);
            if (watch)
                connect(job.get(), &UploadJob::progressed, this, watch);
            control.Start(job.get());
            if (!QTest::qWaitFor([&] { return job->IsFinished(); }, 30000))
                return {};
            return job->Outcome();
        };

        const UploadOutcome tiny = run({LocalFile(u"a.txt"_s, "a"), LocalFile(u"b.txt"_s, "b")}, 2);
        QVERIFY(tiny.allSent);
        QCOMPARE(tiny.measuredRate, 0); // nothing long enough to time

        const qint64 size = 1'200'000;
        const QString big = LocalFile(u"lent.bin"_s, QByteArray(size, 'x'));
        const QString onServer = slow.RootPath() + u"/.lent.bin.kestrane-part"_s;
        qint64 worstLead = 0;
        const UploadOutcome outcome = run({big}, size, [&](const RunProgress& step) {
            if (step.file.fileBytesDone < size) // the final reply confirms the rest
                worstLead =
                    std::max(worstLead, step.file.fileBytesDone - QFileInfo(onServer).size());
        });
        QVERIFY(outcome.allSent);
        // What is shown as sent is never far ahead of what the server has written. Counting
        // what the system's buffers took put it 758 KB ahead; on a loaded machine the server
        // (a Python process) itself lags a few hundred KB behind what its socket received.
        QVERIFY2(worstLead < 500'000, qPrintable(QString::number(worstLead)));
        QVERIFY2(outcome.measuredRate > 200'000 && outcome.measuredRate < 800'000,
                 qPrintable(QString::number(outcome.measuredRate)));
    }

    void correctedNamesAndSubdomain() {
        const QString target = UseServer(u"blog"_s, u"/images"_s);
        WriteSetting(u"Profil standard"_s, u"AutoCorrect"_s, u"-1"_s);
        EnvoiFrm window;
        const QString local = LocalFile(u"Été à l'école.txt"_s, "x");
        window.AddImmediately({local});
        Send(window);
        QCOMPARE(FileBytes(target + u"/Ete_a_l_ecole.txt"_s), QByteArray("x"));
        QCOMPARE(window.AddressList(),
                 QStringList{u"http://exemple.fr/images/Ete_a_l_ecole.txt"_s});
        QCOMPARE(ReadLog().last().object, local); // the log names the file as it is here
    }

    // The browser opens over the main window without holding it in a nested loop: the main
    // window comes back when it closes (with the folder confirmed), and closing the main
    // window while the browser reads ends both cleanly.
    void browserOpensWithoutWaiting() {
        const QString root = UseServer();
        QVERIFY(QDir(root).mkpath(u"photos/2026"_s));
        EnvoiFrm window;
        window.show();
        window.BrowseSite(false);
        ListeDossier* browser = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (browser = qobject_cast<ListeDossier*>(QApplication::activeModalWidget()));
            },
            20000));
        QVERIFY(!window.findChild<QPushButton*>(u"Bouton0"_s)->isEnabled());
        QPointer<ListeDossier> watched(browser);
        auto* ok = browser->findChild<QAbstractButton*>(u"Bouton0"_s);
        QVERIFY(QTest::qWaitFor([&] { return ok->isEnabled(); }, 20000));
        ok->click(); // the top folder
        QTRY_VERIFY(!watched);
        QTRY_VERIFY(window.findChild<QPushButton*>(u"Bouton0"_s)->isEnabled());

        window.BrowseSite(false);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (browser = qobject_cast<ListeDossier*>(QApplication::activeModalWidget()));
            },
            20000));
        watched = browser;
        window.close(); // while it may still be reading
        QVERIFY(!watched);
    }

    // FTP over TLS with a certificate the system cannot vouch for: the run stops before the
    // login, asks, and once the certificate is trusted starts again and sends its three files,
    // one replacing a file online.
    void trustedCertificateRunsAgain() {
        QFETCH_GLOBAL(int, kind);
        if (!m_servers[kind] || m_servers[kind]->GetKind() != TestFtpServer::Kind::Vsftpd)
            QSKIP("once, beside vsftpd");
        TestFtpServer secure(TestFtpServer::Kind::Vsftpd, {u"--tls"_s, u"explicit"_s});
        QString error;
        QVERIFY2(secure.Start(&error), qPrintable(error));
        const QString section = u"Profil standard"_s;
        PointProfileAt(secure, u"/"_s);
        QVERIFY(WriteFileBytes(secure.RootPath() + u"/deux.html"_s, "ancienne"));
        secure.GrantFilesToServer();
        EnvoiFrm window;
        window.AddImmediately({LocalFile(u"chiffre.txt"_s, "secret du fichier"),
                               LocalFile(u"deux.html"_s, "nouvelle"),
                               LocalFile(u"trois.css"_s, "b{}")});
        MessageBoxHook hook;
        hook.SetNextAnswer(MsgResult::kYes);
        Send(window);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(secure.RootPath() + u"/trois.css"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Sending(), 20000);
        QCOMPARE(FileBytes(secure.RootPath() + u"/chiffre.txt"_s), QByteArray("secret du fichier"));
        QCOMPARE(FileBytes(secure.RootPath() + u"/deux.html"_s), QByteArray("nouvelle"));
        QCOMPARE(QDir(secure.RootPath()).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QCOMPARE(hook.Messages().size(), 1);
        QVERIFY(hook.Messages()[0].style & MsgStyle::kTrustButtons);
        QVERIFY(QFile::exists(TrustFilePath()));
        WriteSetting(section, u"Protocole"_s, u"FTP"_s);
    }

    // SFTP: an unknown host key stops the run before the login and asks. Refused, nothing
    // reaches the server, which never heard of the user; trusted once, the run sends its three
    // files (one replacing a file) and asks again next time; trusted for good, it asks no
    // more; a key that changed is refused with the warning.
    void sftpRunAndItsHostKey() {
        QFETCH_GLOBAL(int, kind);
        if (!m_servers[kind] || m_servers[kind]->GetKind() != TestFtpServer::Kind::Vsftpd)
            QSKIP("once, beside vsftpd");
        TestFtpServer sshd(TestFtpServer::Kind::Sshd);
        QString error;
        QVERIFY2(sshd.Start(&error), qPrintable(error));
        const QString section = u"Profil standard"_s;
        PointProfileAt(sshd, u"/www"_s);
        const QString www = sshd.RootPath() + u"/www"_s;
        QVERIFY(WriteFileBytes(www + u"/deux.html"_s, "ancienne"));
        sshd.GrantFilesToServer();
        const auto run = [&](int answer, int serial) -> std::unique_ptr<MessageBoxHook> {
            EnvoiFrm window;
            window.AddImmediately(
                {LocalFile(u"un.html"_s, "un "_ba + QByteArray::number(serial)),
                 LocalFile(u"deux.html"_s, "deux"_ba + QByteArray::number(serial)),
                 LocalFile(u"trois.css"_s, "b{}")});
            auto hook = std::make_unique<MessageBoxHook>();
            hook->SetNextAnswer(answer);
            Send(window);
            // A key trusted just now starts the run again.
            QTest::qWait(100);
            if (!QTest::qWaitFor([&] { return !window.Sending(); }, 60000))
                qWarning("the run did not end");
            return hook;
        };
        const auto asked = [](const MessageBoxHook& hook) {
            return hook.Messages().size() == 1 &&
                   (hook.Messages()[0].style & MsgStyle::kTrustButtons) &&
                   hook.Messages()[0].text.contains(u"clé d'hôte SSH"_s);
        };

        const qsizetype logFrom = sshd.ProtocolLog().size();
        auto hook = run(MsgResult::kCancel, 1);
        QVERIFY(asked(*hook));
        QVERIFY(hook->Messages()[0].text.contains(sshd.HostKeyFingerprint()));
        QCOMPARE(FileBytes(www + u"/deux.html"_s), QByteArray("ancienne"));
        QVERIFY(ReadLog().isEmpty());
        QTest::qWait(200);
        const QString log = sshd.ProtocolLog().mid(logFrom);
        QVERIFY2(!log.contains(sshd.User()) && !log.contains(u"Failed"_s), qPrintable(log));

        hook = run(MsgResult::kNo, 2); // this once
        QVERIFY(asked(*hook));
        QCOMPARE(FileBytes(www + u"/deux.html"_s), QByteArray("deux2"));
        QCOMPARE(FileBytes(www + u"/un.html"_s), QByteArray("un 2"));
        QCOMPARE(QDir(www).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QCOMPARE(LoggedActions(),
                 (QStringList{u"Début"_s, u"Fin"_s, u"Début"_s, u"Fin"_s, u"Début"_s, u"Fin"_s}));
        QVERIFY(!QFile::exists(KnownHostsPath()));

        ForgetThisRunsTrust();          // as if the program started again
        hook = run(MsgResult::kYes, 3); // for good
        QVERIFY(asked(*hook));
        QCOMPARE(FileBytes(www + u"/deux.html"_s), QByteArray("deux3"));
        ForgetThisRunsTrust();
        hook = run(MsgResult::kCancel, 4);
        QVERIFY2(hook->Messages().isEmpty(), qPrintable(hook->Messages().value(0).text));
        QCOMPARE(FileBytes(www + u"/deux.html"_s), QByteArray("deux4"));

        // Another key for that server in the file: a changed key.
        QVERIFY(WriteFileBytes(
            KnownHostsPath(),
            u"[127.0.0.1]:%1 ssh-ed25519 "_s.arg(sshd.Port()).toLatin1() +
                "AAAAC3NzaC1lZDI1NTE5AAAAIE0DjFlHSx+bbJZsmWX8xkoTu1rFUJ9jOaPbO8UgkIzR\n"));
        hook = run(MsgResult::kCancel, 5);
        QVERIFY(asked(*hook));
        QVERIFY2(hook->Messages()[0].text.startsWith(u"ATTENTION"_s),
                 qPrintable(hook->Messages()[0].text));
        QCOMPARE(FileBytes(www + u"/deux.html"_s), QByteArray("deux4"));
        WriteSetting(section, u"Protocole"_s, u"FTP"_s);
    }

    // A folder dropped on the list arrives whole below the destination: the same layout and
    // contents, its hidden files and links to folders left out, each missing folder made once
    // before its files and journalled, the memorised tree and the addresses following; dropped
    // again, its files replace those online safely and no folder is made twice.
    void droppedFolderArrivesWhole() {
        const QString target = UseServer();
        const QString folder = ReadSetting(u"Profil standard"_s, u"Destination"_s);
        const QString site = m_local.filePath(u"arbre%1/site"_s.arg(++m_serial));
        const QMap<QString, QByteArray> files{{u"index.html"_s, "<h1>accueil</h1>"},
                                              {u"css/style.css"_s, "body{}"},
                                              {u"css/img/logo 1.png"_s, Pattern(70000)}};
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QVERIFY(WriteFileBytes(site + u'/' + it.key(), it.value()));
        QVERIFY(WriteFileBytes(site + u"/.git/config"_s, "caché"));
        QVERIFY(WriteFileBytes(site + u"/css/.brouillon.css"_s, "caché"));
        QVERIFY(QFile::link(site + u"/css"_s, site + u"/lien"_s));

        EnvoiFrm window;
        QVERIFY(WriteFileBytes(SiteCachePath(CurrentProfile()), "1\r\n/Site\r\n"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50); // the window's first activation is over
        DropOnList(window, {site});
        QCOMPARE(window.SendListRows()->rowCount(), 3);
        QCOMPARE(window.SendListRows()->index(2, 0).data().toString(),
                 u"site/css/img/logo 1.png"_s);
        MessageBoxHook hook;
        Send(window);
        QVERIFY2(hook.Messages().isEmpty(), qPrintable(hook.Messages().value(0).text));
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QCOMPARE(FileBytes(target + u"/site/"_s + it.key()), it.value());
        QVERIFY(!QFileInfo::exists(target + u"/site/.git"_s));
        QVERIFY(!QFileInfo::exists(target + u"/site/lien"_s));
        QVERIFY(!QFileInfo::exists(target + u"/site/css/.brouillon.css"_s));
        QCOMPARE(LoggedActions().mid(0, 3),
                 (QStringList{u"Ajouter"_s, u"Début"_s, u"Fin"_s})); // the folder, then its file
        QStringList made;
        for (const LogEntry& entry : ReadLog()) {
            if (entry.action == u"Ajouter un dossier"_s)
                made.prepend(entry.folder + u'/' + entry.object);
        }
        QCOMPARE(made, (QStringList{folder + u"/site"_s, folder + u"/site/css"_s,
                                    folder + u"/site/css/img"_s}));
        const QByteArray cache = FileBytes(SiteCachePath(CurrentProfile()));
        QVERIFY2(cache.contains((u"/Site"_s + folder + u"/site/css/img\r\n"_s).toUtf8()),
                 cache.data());
        QCOMPARE(QGuiApplication::clipboard()->text().split(u'\n'),
                 (QStringList{u"http://exemple.fr%1/site/index.html"_s.arg(folder),
                              u"http://exemple.fr%1/site/css/style.css"_s.arg(folder),
                              u"http://exemple.fr%1/site/css/img/logo%201.png"_s.arg(folder)}));

        QVERIFY(WriteFileBytes(site + u"/css/style.css"_s, "body{color:red}"));
        const qsizetype logged = ReadLog().size();
        DropOnList(window, {site});
        Send(window);
        QCOMPARE(FileBytes(target + u"/site/css/style.css"_s), QByteArray("body{color:red}"));
        QCOMPARE(QDir(target + u"/site/css"_s).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"style.css"_s});
        QCOMPARE(ReadLog().size(), logged + 6); // the files only
    }

    // A folder of more than a thousand files is added only once the person said yes.
    void largeFolderIsAskedFirst() {
        QFETCH_GLOBAL(int, kind);
        if (kind != 0)
            QSKIP("no server needed: once");
        const QString folder = m_local.filePath(u"grand%1"_s.arg(++m_serial));
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i <= EnvoiFrm::kFolderFilesAsked; ++i)
            QVERIFY(WriteFileBytes(folder + u"/f%1.txt"_s.arg(i), "x"));
        EnvoiFrm window;
        for (const int answer : {MsgResult::kNo, MsgResult::kYes}) {
            MessageBoxHook hook;
            hook.SetNextAnswer(answer);
            DropOnList(window, {folder});
            QCOMPARE(hook.Messages().size(), 1);
            QVERIFY2(hook.Messages()[0].text.contains(u"1\u202f001 fichiers"_s) ||
                         hook.Messages()[0].text.contains(u"1 001 fichiers"_s) ||
                         hook.Messages()[0].text.contains(u"1\u00a0001 fichiers"_s),
                     qPrintable(hook.Messages()[0].text));
            QCOMPARE(window.SendListRows()->rowCount(),
                     answer == MsgResult::kYes ? EnvoiFrm::kFolderFilesAsked + 1 : 0);
        }
    }

    // With the profile's check, the run asks each public address once its files are sent, and
    // tells those that do not answer 200 with the size sent: a missing page, a stale copy.
    void publicAddressesChecked() {
        QFETCH_GLOBAL(int, kind);
        if (kind != 0)
            QSKIP("once, beside pyftpdlib");
        const QString target = UseServer();
        const QString folder = ReadSetting(u"Profil standard"_s, u"Destination"_s);
        TestHttpServer web;
        QString error;
        QVERIFY2(web.Start(&error), qPrintable(error));
        WriteSetting(u"Profil standard"_s, u"Publique"_s, web.BaseUrl());
        WriteSetting(u"Profil standard"_s, u"VerifierAdresses"_s, u"-1"_s);
        // The web server shows the site's a.txt, an old b.txt, and no c.txt.
        const QString shown = web.RootPath() + folder;
        QVERIFY(QDir().mkpath(shown));
        QVERIFY(QFile::link(target + u"/a.txt"_s, shown + u"/a.txt"_s));
        QVERIFY(WriteFileBytes(shown + u"/b.txt"_s, "ancien"));

        EnvoiFrm window;
        window.AddImmediately({LocalFile(u"a.txt"_s, "aaaa"), LocalFile(u"b.txt"_s, "bbbbbbbbbb"),
                               LocalFile(u"c.txt"_s, "c")});
        MessageBoxHook hook;
        Send(window);
        QCOMPARE(hook.Messages().size(), 1);
        const QString text = hook.Messages()[0].text;
        QVERIFY2(text.startsWith(u"2 adresses publiques ne répondent pas comme prévu :"_s),
                 qPrintable(text));
        QVERIFY2(text.contains(web.BaseUrl() + folder +
                               u"/b.txt : taille de 6 octets au lieu de "
                               "10 octets"_s),
                 qPrintable(text));
        QVERIFY(text.contains(web.BaseUrl() + folder + u"/c.txt : répond 404"_s));
        QVERIFY(!text.contains(u"/a.txt"_s));

        QVERIFY(QFile::remove(shown + u"/b.txt"_s));
        QVERIFY(QFile::link(target + u"/b.txt"_s, shown + u"/b.txt"_s));
        QVERIFY(QFile::link(target + u"/c.txt"_s, shown + u"/c.txt"_s));
        window.AddImmediately({LocalFile(u"a.txt"_s, "aaaa")});
        Send(window);
        QCOMPARE(hook.Messages().size(), 1);
        QCOMPARE(window.statusBar()->currentMessage(),
                 u"Envoi terminé ; adresses publiques vérifiées."_s);
    }

    // A replaced file keeps its permissions: a script stays executable, a private file private.
    void replacedFilesKeepTheirPermissions() {
        const QString target = UseServer();
        const QMap<QString, QFile::Permissions> kept{
            {u"script.cgi"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadGroup | QFile::ExeGroup},
            {u"secret.txt"_s, QFile::ReadOwner | QFile::WriteOwner}};
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            QVERIFY(WriteFileBytes(target + u'/' + it.key(), "ancien"));
            QVERIFY(QFile::setPermissions(target + u'/' + it.key(), it.value()));
        }
        Server().GrantFilesToServer();
        EnvoiFrm window;
        window.AddImmediately({LocalFile(u"script.cgi"_s, "#!/bin/sh"),
                               LocalFile(u"secret.txt"_s, "mot secret"),
                               LocalFile(u"nouveau.html"_s, "<p>")});
        MessageBoxHook hook;
        Send(window);
        QVERIFY2(hook.Messages().isEmpty(), qPrintable(hook.Messages().value(0).text));
        QCOMPARE(FileBytes(target + u"/secret.txt"_s), QByteArray("mot secret"));
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            const QFile::Permissions unix = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            QCOMPARE(QFileInfo(target + u'/' + it.key()).permissions() & unix, it.value());
        }
    }

    void refusedConnection() {
        UseServer();
        WriteQuotedSetting(u"Profil standard"_s, u"Password"_s, EncodePassword(u"faux"_s));
        EnvoiFrm window;
        window.AddImmediately({LocalFile(u"a.txt"_s, "a")});
        MessageBoxHook hook;
        Send(window);
        QCOMPARE(hook.Messages().size(), 1);
        QVERIFY(hook.Messages()[0].text.startsWith(u"Connection au site impossible:\n\n530"_s));
        QCOMPARE(hook.Messages()[0].style, 48);
        QCOMPARE(hook.Messages()[0].title, u"Connexion au Site - 127.0.0.1"_s);
        // The exchange comes with it, for "Copier le détail", without the password.
        const QString detail = hook.Messages()[0].detail;
        QVERIFY2(detail.contains(u"> PASS ****"_s) && detail.contains(u"< 530"_s),
                 qPrintable(detail));
        QVERIFY(!detail.contains(u"faux"_s));
        QCOMPARE(SendListNames(window), u"a.txt"_s);
        QVERIFY(ReadLog().isEmpty());
    }
};

QTEST_MAIN(TestUploadRun)
#include "tst_uploadrun.moc"
