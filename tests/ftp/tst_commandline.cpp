// The command line for scripts, run as a script runs it: the program itself, without a display,
// against a real server. Exit statuses tell success, a usage error, a refused login and a failed
// send apart; its lines when standard error is no terminal say what became of each file; the
// journal is kept; nothing secret is printed.
#include "FileBytes.h"
#include "TestDataFolder.h"
#include "TestFtpServer.h"
#include "journal/ActivityLog.h"
#include "scrambling/PasswordCodec.h"
#include "settings/Settings.h"

#include <QProcess>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

struct Ran {
    int status = -1;
    QString out;
    QString err;
};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;
    TestFtpServer m_server{TestFtpServer::Kind::Pyftpdlib};
    QTemporaryDir m_local;

    Ran Run(const QStringList& arguments) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.remove(u"QT_QPA_PLATFORM"_s);
        environment.insert(u"KESTRANE_HOME"_s, m_data->path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KESTRANE_PROGRAM), arguments);
        Ran ran;
        if (!program.waitForFinished(60000))
            return ran;
        ran.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        ran.out = QString::fromUtf8(program.readAllStandardOutput());
        ran.err = QString::fromUtf8(program.readAllStandardError());
        return ran;
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_server.Start(&error), qPrintable(error));
    }
    void init() {
        m_data = UseFreshDataFolder();
        const QString section = u"Mon site"_s;
        WriteSetting(section, u"Serveur"_s, m_server.Host());
        WriteSetting(section, u"PortFTP"_s, QString::number(m_server.Port()));
        WriteQuotedSetting(section, u"Login"_s, m_server.User());
        WriteQuotedSetting(section, u"Password"_s, EncodePassword(m_server.Password()));
        WriteSetting(section, u"Destination"_s, u"/www"_s);
        WriteSetting(section, u"Publique"_s, u"http://exemple.fr"_s);
        QDir(m_server.RootPath()).mkpath(u"www"_s);
    }

    void sendsFilesAndFolders() {
        const QString page = m_local.filePath(u"page.html"_s);
        QVERIFY(WriteFileBytes(page, "<p>page</p>"));
        QVERIFY(WriteFileBytes(m_local.filePath(u"site/css/style.css"_s), "b{}"));
        QVERIFY(QDir(m_server.RootPath()).mkpath(u"www/neuf"_s));
        const Ran ran = Run({u"--profil"_s, u"mon site"_s, u"--envoyer"_s, page,
                             m_local.filePath(u"site"_s), u"--dossier"_s, u"/www/neuf"_s});
        QVERIFY2(ran.status == 0, qPrintable(ran.err));
        const QString root = m_server.RootPath() + u"/www/neuf"_s;
        QCOMPARE(FileBytes(root + u"/page.html"_s), QByteArray("<p>page</p>"));
        QCOMPARE(FileBytes(root + u"/site/css/style.css"_s), QByteArray("b{}"));
        // Not a terminal: one line per file, then the count.
        QCOMPARE(ran.err.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{u"envoyé : "_s + page,
                              u"envoyé : "_s + m_local.filePath(u"site/css/style.css"_s),
                              u"2 fichiers envoyés."_s}));
        QVERIFY(!ran.err.contains(m_server.Password()) && !ran.out.contains(m_server.Password()));
        QStringList actions;
        for (const LogEntry& entry : ReadLog())
            actions.prepend(entry.action.section(u' ', 0, 0));
        QCOMPARE(actions, (QStringList{u"Début"_s, u"Fin"_s, u"Ajouter"_s, u"Ajouter"_s, u"Début"_s,
                                       u"Fin"_s}));
        QCOMPARE(ReadSetting(u"Mon site"_s, u"Destination"_s), u"/www"_s); // not changed
    }

    // A synchronisation on a small tree: one new file, one changed here, one newer on the server
    // and one only there. The plan comes first; only the right files move; nothing is deleted
    // without --supprimer; a second synchronisation has nothing to send.
    void synchronises() {
        const QString local = m_local.filePath(u"sync"_s);
        const QString online = m_server.RootPath() + u"/www/sync"_s;
        const QDateTime now = QDateTime::currentDateTime();
        const auto put = [](const QString& path, const QByteArray& bytes, const QDateTime& when) {
            QVERIFY(WriteFileBytes(path, bytes));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        };
        put(local + u"/nouveau.html"_s, "nouveau", now);
        put(local + u"/css/modifie.css"_s, "b{color:red}", now);
        put(online + u"/css/modifie.css"_s, "b{}", now.addDays(-1));
        put(local + u"/plus récent.txt"_s, "ancien", now.addDays(-1));
        put(online + u"/plus récent.txt"_s, "refait sur le site", now);
        put(local + u"/pareil.txt"_s, "pareil", now.addSecs(-3600));
        put(online + u"/pareil.txt"_s, "pareil", now);
        put(online + u"/seul sur le site.txt"_s, "seul", now);
        const QStringList sync{u"--profil"_s, u"Mon site"_s, u"--synchroniser"_s, local,
                               u"/www/sync"_s};

        Ran ran = Run(sync + QStringList{u"--simulation"_s});
        QVERIFY2(ran.status == 0, qPrintable(ran.err));
        QVERIFY2(ran.out.startsWith(u"À envoyer : 2 fichiers (19 octets) ; plus récents sur le "
                                    "site : 1 ; seulement sur le site : 1 ; identiques : 1\n"_s),
                 qPrintable(ran.out));
        QVERIFY(ran.out.contains(u"à envoyer : css/modifie.css\n"_s));
        QVERIFY(!QFile::exists(online + u"/nouveau.html"_s));

        ran = Run(sync);
        QVERIFY2(ran.status == 0, qPrintable(ran.err));
        QCOMPARE(FileBytes(online + u"/nouveau.html"_s), QByteArray("nouveau"));
        QCOMPARE(FileBytes(online + u"/css/modifie.css"_s), QByteArray("b{color:red}"));
        QCOMPARE(FileBytes(online + u"/plus récent.txt"_s), QByteArray("refait sur le site"));
        QVERIFY(QFile::exists(online + u"/seul sur le site.txt"_s));

        ran = Run(sync + QStringList{u"--supprimer"_s});
        QVERIFY2(ran.status == 0, qPrintable(ran.err));
        QVERIFY2(ran.out.startsWith(u"À envoyer : 0 fichier (0 octet)"_s), qPrintable(ran.out));
        QVERIFY(!QFile::exists(online + u"/seul sur le site.txt"_s));
        QCOMPARE(ReadLog().first().action, u"Effacer un fichier"_s);
        QCOMPARE(ReadLog().first().object, u"seul sur le site.txt"_s);
    }

    // A server without MLSD whose clock runs three hours ahead: its listing's times mean
    // something only once the profile's time zone corrects them. The file changed here an hour
    // after the server's copy is to send; read as if the server were on UTC, the server's copy
    // would look two hours newer and stay.
    void timeZoneOfAShiftedServer_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("plan");
        QTest::newRow("told")
            << u"3"_s << u"À envoyer : 1 fichier (7 octets) ; plus récents sur le site : 0"_s;
        QTest::newRow("not told")
            << u"0"_s << u"À envoyer : 0 fichier (0 octet) ; plus récents sur le site : 1"_s;
    }
    void timeZoneOfAShiftedServer() {
        QFETCH(QString, zone);
        QFETCH(QString, plan);
        TestFtpServer shifted(TestFtpServer::Kind::Pyftpdlib, {u"--clock-offset-hours"_s, u"3"_s});
        QString error;
        QVERIFY2(shifted.Start(&error), qPrintable(error));
        const QString section = u"Mon site"_s;
        WriteSetting(section, u"PortFTP"_s, QString::number(shifted.Port()));
        WriteQuotedSetting(section, u"Login"_s, shifted.User());
        WriteQuotedSetting(section, u"Password"_s, EncodePassword(shifted.Password()));
        WriteSetting(section, u"FuseauHoraire"_s, zone);
        const QString local = m_local.filePath(u"fuseau"_s);
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(WriteFileBytes(local + u"/page.html"_s, "nouveau"));
        QVERIFY(WriteFileBytes(shifted.RootPath() + u"/page.html"_s, "ancien contenu"));
        for (const auto& [path, when] :
             {std::pair{local + u"/page.html"_s, now.addSecs(-3600)},
              std::pair{shifted.RootPath() + u"/page.html"_s, now.addSecs(-7200)}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
        }
        const Ran ran = Run(
            {u"--profil"_s, u"Mon site"_s, u"--synchroniser"_s, local, u"/"_s, u"--simulation"_s});
        QVERIFY2(ran.status == 0, qPrintable(ran.err));
        QVERIFY2(ran.out.startsWith(plan), qPrintable(ran.out));
    }

    // A settings file the window never opened holds its password plain, as written by hand:
    // the command line logs in with it, and scrambles it in the file as the window would.
    void plainPasswordOfAFileNeverOpened() {
        WriteSetting(u"Profil standard"_s, u"CryptagePW"_s, QString());
        WriteQuotedSetting(u"Mon site"_s, u"Password"_s, m_server.Password());
        const QString page = m_local.filePath(u"clair.html"_s);
        QVERIFY(WriteFileBytes(page, "<p>clair</p>"));
        const Ran ran = Run({u"--profil"_s, u"Mon site"_s, u"--envoyer"_s, page});
        QVERIFY2(ran.status == 0, qPrintable(ran.err));
        QCOMPARE(FileBytes(m_server.RootPath() + u"/www/clair.html"_s), QByteArray("<p>clair</p>"));
        QVERIFY(!SettingsFileBytes().contains(m_server.Password().toUtf8()));
        QCOMPARE(ReadSetting(u"Mon site"_s, u"Password"_s), EncodePassword(m_server.Password()));
    }

    void exitStatuses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("password"); // null: the profile's own
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("told");
        const QString file = m_local.filePath(u"a.txt"_s);
        QTest::newRow("help") << QStringList{u"--aide"_s} << QString() << 0 << QString();
        // No option: the window, which needs a display.
        QTest::newRow("window without a display")
            << QStringList{file} << QString() << 2 << u"aucun affichage n'est disponible"_s;
        QTest::newRow("bad option") << QStringList{u"--envoyez"_s, file} << QString() << 2
                                    << u"Option inconnue : --envoyez"_s;
        QTest::newRow("no profile")
            << QStringList{u"--envoyer"_s, file} << QString() << 2 << u"--profil NOM"_s;
        QTest::newRow("unknown profile")
            << QStringList{u"--profil"_s, u"autre"_s, u"--envoyer"_s, file} << QString() << 2
            << u"Le profil « autre » n'existe pas."_s;
        QTest::newRow("missing file")
            << QStringList{u"--profil"_s, u"Mon site"_s, u"--envoyer"_s, file + u"x"_s} << QString()
            << 2 << u"n'est ni un fichier ni un dossier"_s;
        QTest::newRow("wrong password")
            << QStringList{u"--profil"_s, u"Mon site"_s, u"--envoyer"_s, file} << u"faux-Secret"_s
            << 3 << u"Connexion au site impossible : 530"_s;
        // A script has nobody to ask a password that the profile does not keep.
        QTest::newRow("no password kept")
            << QStringList{u"--profil"_s, u"Mon site"_s, u"--envoyer"_s, file} << u""_s << 3
            << u"ne garde pas de mot de passe"_s;
        QTest::newRow("folder refused by the server")
            << QStringList{u"--profil"_s, u"Mon site"_s,  u"--envoyer"_s,
                           file,          u"--dossier"_s, u"/absent/ici"_s}
            << QString() << 4 << u"Erreur pendant l'envoi"_s;
    }
    void exitStatuses() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, told);
        QVERIFY(WriteFileBytes(m_local.filePath(u"a.txt"_s), "a"));
        if (!password.isNull())
            WriteQuotedSetting(u"Mon site"_s, u"Password"_s, EncodePassword(password));
        const Ran ran = Run(arguments);
        QCOMPARE(ran.status, status);
        QVERIFY2(ran.err.contains(told), qPrintable(ran.err));
        QVERIFY(!ran.err.contains(u"faux-Secret"_s));
        if (status == 0)
            QVERIFY(ran.out.contains(u"--envoyer"_s));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
