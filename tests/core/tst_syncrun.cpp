// Where a synchronisation's files go and which addresses they get: the site folder is a path on
// the server, below the profile's subdomain folder or not; and what the plan read of the
// server's folders reaches the run, so that it does not read them again.
#include "send/UploadRules.h"
#include "sync/SyncRun.h"

#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

class TestSyncRun : public QObject {
    Q_OBJECT
private slots:
    void siteFolderOnTheServer_data() {
        QTest::addColumn<QString>("subdomain");
        QTest::addColumn<QString>("siteFolder");
        QTest::addColumn<QString>("serverPath");
        QTest::addColumn<QString>("address");
        QTest::newRow("no subdomain") << QString() << u"/www/blog"_s << u"/www/blog/css/a.css"_s
                                      << u"http://exemple.fr/www/blog/css/a.css"_s;
        QTest::newRow("account's top")
            << QString() << u"/"_s << u"/css/a.css"_s << u"http://exemple.fr/css/a.css"_s;
        QTest::newRow("below the subdomain")
            << u"blog"_s << u"/blog/2026"_s << u"/blog/2026/css/a.css"_s
            << u"http://exemple.fr/2026/css/a.css"_s;
        QTest::newRow("the subdomain's top")
            << u"blog"_s << u"/blog"_s << u"/blog/css/a.css"_s << u"http://exemple.fr/css/a.css"_s;
        QTest::newRow("beside the subdomain")
            << u"blog"_s << u"/blogue/x"_s << u"/blogue/x/css/a.css"_s
            << u"http://exemple.fr/blogue/x/css/a.css"_s;
    }
    void siteFolderOnTheServer() {
        QFETCH(QString, subdomain);
        QFETCH(QString, siteFolder);
        QFETCH(QString, serverPath);
        QFETCH(QString, address);
        SyncTarget target;
        target.profile.subdomain = subdomain;
        target.profile.destination = u"/ailleurs"_s; // the profile's own: not the site folder
        target.profile.publicAddress = u"http://exemple.fr"_s;
        target.remoteFolder = siteFolder;
        SyncPlan plan;
        plan.toSend.append({u"css/a.css"_s, 3, QDateTime::currentDateTime(), u"/tmp/a.css"_s});
        const UploadRequest request = SyncUploadRequest(target, plan);
        QCOMPARE(request.subfolders, QStringList{u"css"_s});
        // As the server reads the path the run sends to ("//" is "/"; the top is "/").
        QCOMPARE(QDir::cleanPath(u"/"_s + RemotePathFor(request.profile, u"css/a.css"_s)),
                 serverPath);
        QCOMPARE(PublicAddressFor(request.profile, u"css/a.css"_s), address);
    }

    void modesReadByThePlanReachTheRun() {
        SyncTarget target;
        target.remoteFolder = u"/www/"_s;
        SyncPlan plan;
        plan.serverModes.insert(QString(), {{u"index.html"_s, 0644}});
        plan.serverModes.insert(u"cgi"_s, {{u"run.sh"_s, 0755}});
        const UploadRequest request = SyncUploadRequest(target, plan);
        QCOMPARE(request.knownModes.value(u"/www"_s).value(u"index.html"_s), 0644);
        QCOMPARE(request.knownModes.value(u"/www/cgi"_s).value(u"run.sh"_s), 0755);
        QCOMPARE(request.knownFolders, QSet<QString>{u"cgi"_s});
        target.remoteFolder = u"/"_s;
        QVERIFY(SyncUploadRequest(target, plan).knownModes.contains(QString()));
    }
};

QTEST_GUILESS_MAIN(TestSyncRun)
#include "tst_syncrun.moc"
