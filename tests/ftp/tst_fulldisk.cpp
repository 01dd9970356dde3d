// Every file the program writes whole, on a disk that is full: the settings, the journal, the
// site cache, a working copy, a kept download, the index page and the update history. Below
// and above the 16 KiB that a buffered writer holds back until its last flush, the old bytes
// survive, nothing is left beside them, and the failure is told. The disk is a small tmpfs
// mounted by the test (root is needed, as for the vsftpd tests).
#include "FileBytes.h"
#include "TestFtpServer.h"
#include "TestHttpServer.h"
#include "app/AppPaths.h"
#include "journal/ActivityLog.h"
#include "remote/RemoteSession.h"
#include "remote/ftp/FtpTransport.h"
#include "settings/AtomicFile.h"
#include "settings/Settings.h"
#include "site/IndexPage.h"
#include "site/SiteCache.h"
#include "update/UpdateCheck.h"

#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// A tmpfs of its own, filled up to its last byte.
class FullDisk {
public:
    // Mounts a 1 MiB tmpfs over the temporary folder, which needs root. On failure the errno text
    // goes to error.
    bool Mount(QString* error) {
        if (!m_dir.isValid())
            return false;
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=1m") !=
            0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_mounted = true;
        return true;
    }
    // The destructor body runs before m_dir is destroyed, so the lazy detach unmount happens
    // before QTemporaryDir removes the folder.
    ~FullDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // Takes every free byte.
    void Fill() {
        const int fd = ::open(QFile::encodeName(Path(u"filler"_s)).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), block.size()) > 0) {
        }
        const char byte = 'f';
        while (::write(fd, &byte, 1) > 0) {
        }
        ::close(fd);
    }
    // Lists hidden files named .kestrane-* in the disk's top folder and in its Temp folder.
    QStringList Leftovers() const {
        return QDir(m_dir.path()).entryList({u".kestrane-*"_s}, QDir::Files | QDir::Hidden) +
               QDir(m_dir.path() + u"/Temp"_s)
                   .entryList({u".kestrane-*"_s}, QDir::Files | QDir::Hidden);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// One value per writer checked; each row picks one.
enum class Writer { Settings, Journal, SiteCache, WorkingCopy, Download, IndexPage, History };

// Written before the disk is filled; every row must read these exact bytes back afterwards.
const QByteArray kOld = "les anciens octets\r\n";

} // namespace

// Lets Writer travel in QTest data columns and be read with QFETCH.
Q_DECLARE_METATYPE(Writer)

class TestFullDisk : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFtpServer> m_ftp;
    std::unique_ptr<TestHttpServer> m_http;

private slots:
    // Without root no tmpfs can be mounted, so the whole class is skipped.
    void initTestCase() {
        if (::geteuid() != 0)
            QSKIP("mounting a small disk needs root");
        curl_global_init(CURL_GLOBAL_ALL);
        QString error;
        m_ftp = std::make_unique<TestFtpServer>(TestFtpServer::Kind::Pyftpdlib);
        QVERIFY2(m_ftp->Start(&error), qPrintable(error));
        m_http = std::make_unique<TestHttpServer>();
        QVERIFY2(m_http->Start(&error), qPrintable(error));
    }
    void cleanupTestCase() { curl_global_cleanup(); }

    // Seven writers at two sizes make 14 rows: 3 KiB is below the 16 KiB held back, 40 KiB above
    // it.
    void oldBytesSurviveAndTheFailureIsTold_data() {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<int>("size");
        const QList<std::pair<const char*, Writer>> writers{
            {"settings", Writer::Settings},      {"journal", Writer::Journal},
            {"site cache", Writer::SiteCache},   {"working copy", Writer::WorkingCopy},
            {"kept download", Writer::Download}, {"index page", Writer::IndexPage},
            {"update history", Writer::History}};
        for (const auto& [name, writer] : writers) {
            QTest::addRow("%s, 3 KiB", name) << writer << 3 * 1024;
            QTest::addRow("%s, 40 KiB", name) << writer << 40 * 1024;
        }
    }
    void oldBytesSurviveAndTheFailureIsTold() {
        QFETCH(Writer, writer);
        QFETCH(int, size);
        FullDisk disk;
        QString error;
        QVERIFY2(disk.Mount(&error), qPrintable(u"tmpfs: "_s + error));
        // KESTRANE_HOME is set before InitAppPaths, so SettingsPath, LogPath, TempFolder and
        // UpdateHistoryPath used below point into the small disk.
        qputenv("KESTRANE_HOME", disk.Path(QString()).toUtf8());
        InitAppPaths();
        const QByteArray bulk(size, 'n');

        QString target;
        // The target and any server-side source are prepared before Fill, while there is still
        // room.
        switch (writer) {
        case Writer::Settings:
            target = SettingsPath();
            break;
        case Writer::Journal:
            target = LogPath();
            break;
        case Writer::SiteCache:
            target = disk.Path(u"moi@ftp.exemple.fr.sit"_s);
            break;
        case Writer::WorkingCopy:
        case Writer::IndexPage:
            MakeTempFolder();
            target = TempFolder() + u"/index.html"_s;
            break;
        case Writer::Download:
            target = disk.Path(u"rapport.pdf"_s);
            WriteFileBytes(m_ftp->RootPath() + u"/rapport.pdf"_s, bulk);
            break;
        case Writer::History:
            target = UpdateHistoryPath();
            WriteFileBytes(m_http->RootPath() + u"/UpDate/Kestrane.log"_s,
                           "Kestrane\r\n9.9.9\r\n06/12/2026\r\n15:53\r\nhttp://exemple.fr/k\r\n"
                           "1 Mo\r\n");
            WriteFileBytes(m_http->RootPath() + u"/UpDate/Kestrane_Update.rtf"_s,
                           "{\\rtf1 " + bulk + "}");
            break;
        }
        QVERIFY(WriteFileBytes(target, kOld));
        disk.Fill();

        QStringList told;
        switch (writer) {
        case Writer::Settings: {
            // The handler collects messages into told; it is reset afterwards so no later row
            // reports into a list that no longer exists.
            SetSaveFailureHandler([&told](const QString& message) { told.append(message); });
            WriteSetting(u"Profil standard"_s, u"Long"_s, QString::fromLatin1(bulk));
            SetSaveFailureHandler({});
            break;
        }
        case Writer::Journal: {
            SetLogFailureHandler([&told](const QString& message) { told.append(message); });
            LogAction(u"moi"_s, u"/www"_s, u"Ajouter un dossier"_s, QString::fromLatin1(bulk),
                      QString());
            SetLogFailureHandler({});
            break;
        }
        case Writer::SiteCache: {
            SiteTree tree;
            // Entries of about 40 bytes each: 3 KiB gives i from 0 to 76, 77 folders, and 40 KiB
            // gives 1024.
            for (int i = 0; i * 40 < size; ++i)
                tree.AddFlat(u"/Site/dossier-%1-%2"_s.arg(i).arg(QString(24, u'x')));
            if (!WriteSiteCache(target, u"/Site"_s, QString(), tree, &error))
                told.append(error);
            break;
        }
        case Writer::WorkingCopy:
            if (!ReplaceFileWhole(target, bulk, &error))
                told.append(error);
            break;
        case Writer::Download: {
            // Downloading onto the full disk must fail as LocalFile; its message is the failure
            // that is told.
            FtpTransport session(m_ftp->Settings());
            const RemoteResult result = session.DownloadToFile(u"/rapport.pdf"_s, target, {});
            QCOMPARE(result.error, RemoteError::LocalFile);
            told.append(result.message);
            break;
        }
        case Writer::IndexPage: {
            IndexPageInput input;
            // About 300 bytes per row: 3 KiB gives 11 rows and 40 KiB gives 137.
            for (int i = 0; i * 300 < size; ++i)
                input.rows.append({u"fichier-%1.txt"_s.arg(i), u"1 Ko"_s, QDateTime()});
            input.folderPath = u"/www"_s;
            if (WriteIndexPage(input, &error).isEmpty())
                told.append(error);
            break;
        }
        case Writer::History: {
            UpdateCheckJob job(m_http->BaseUrl());
            QSignalSpy done(&job, &UpdateCheckJob::finished);
            job.Start();
            QVERIFY(done.wait(20000));
            // The update check tells its failure only through HistoryMissing, recorded here as
            // "history".
            if (job.HistoryMissing())
                told.append(u"history"_s);
            break;
        }
        }
        // Exactly one report, naming the full disk (or "history"). The target keeps kOld, and no
        // .kestrane-* file remains beside it.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0] == u"history"_s || told[0].contains(u"le disque est plein"_s),
                 qPrintable(told[0]));
        QCOMPARE(FileBytes(target), kOld);
        QCOMPARE(disk.Leftovers(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
