// The synchronisation window as a person uses it, against a real server: opened from the main
// window's "Connexion" menu, the local folder typed, "Comparer", the plan read, the deletion box
// ticked, "Synchroniser" and the count confirmed. Only the right files move, and a deletion
// happens only once confirmed.
#include "FileBytes.h"
#include "TestDataFolder.h"
#include "TestFtpServer.h"
#include "journal/ActivityLog.h"
#include "scrambling/PasswordCodec.h"
#include "send/EnvoiFrm.h"
#include "settings/Settings.h"
#include "sync/SyncFrm.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <curl/curl.h>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

void Put(const QString& path, const QByteArray& bytes, const QDateTime& when) {
    QVERIFY(WriteFileBytes(path, bytes));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// The groups of the plan as the window shows them: their titles, then their files.
QStringList PlanRows(const SyncFrm& window) {
    QStringList rows;
    const auto* tree = window.findChild<QTreeWidget*>(u"PlanTree"_s);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = tree->topLevelItem(i);
        rows.append(group->text(0));
        for (int j = 0; j < group->childCount(); ++j)
            rows.append(u"  "_s + group->child(j)->text(0));
    }
    return rows;
}

void Click(SyncFrm& window, const QString& button) {
    auto* pushed = window.findChild<QPushButton*>(button);
    QVERIFY(pushed->isEnabled());
    QTest::mouseClick(pushed, Qt::LeftButton);
}

// Waits for the comparison or the run to end, the event loop running.
void WaitIdle(const SyncFrm& window) {
    QVERIFY(QTest::qWaitFor([&] { return !window.IsRunning(); }, 60000));
}

QString Status(const SyncFrm& window) {
    return window.findChild<QLabel*>(u"StatusLbl"_s)->text();
}

} // namespace

class TestSyncFrm : public QObject {
    Q_OBJECT
private:
    TestFtpServer m_server{TestFtpServer::Kind::Pyftpdlib};
    std::unique_ptr<QTemporaryDir> m_data;
    QTemporaryDir m_local;
    QString m_localTree;  // "Mes pages"
    QString m_onlineTree; // the server's folder on disk

    // Opens the window from the main window's menu and types the local folder.
    SyncFrm* OpenFrom(EnvoiFrm& main) {
        QAction* item = main.findChild<QAction*>(u"MenuC4"_s);
        if (!item || item->text() != u"&Synchroniser un dossier..."_s)
            return nullptr;
        item->trigger();
        auto* window = main.findChild<SyncFrm*>();
        if (!window || window->findChild<QLineEdit*>(u"DistantTxt"_s)->text() != u"/www/mon site"_s)
            return nullptr;
        QLineEdit* local = window->findChild<QLineEdit*>(u"LocalTxt"_s);
        local->setFocus();
        QTest::keyClicks(local, m_localTree);
        return window;
    }

private slots:
    void initTestCase() {
        curl_global_init(CURL_GLOBAL_ALL);
        QString error;
        QVERIFY2(m_server.Start(&error), qPrintable(error));
    }
    // A small tree, with accents and blanks in its names: one new file, one changed here, one
    // newer on the server and one only there.
    void init() {
        m_data = UseFreshDataFolder();
        const QString section = u"Profil standard"_s;
        WriteSetting(section, u"Serveur"_s, m_server.Host());
        WriteSetting(section, u"PortFTP"_s, QString::number(m_server.Port()));
        WriteQuotedSetting(section, u"Login"_s, m_server.User());
        WriteQuotedSetting(section, u"Password"_s, EncodePassword(m_server.Password()));
        WriteSetting(section, u"Destination"_s, u"/www/mon site"_s);
        m_localTree = m_local.filePath(
            u"Mes pages %1"_s.arg(QLatin1StringView(QTest::currentTestFunction())));
        m_onlineTree = m_server.RootPath() + u"/www/mon site"_s;
        QDir(m_onlineTree).removeRecursively();
        const QDateTime now = QDateTime::currentDateTime();
        Put(m_localTree + u"/nouveau été.html"_s, "nouveau", now);
        Put(m_localTree + u"/css/modifié.css"_s, "b{color:red}", now);
        Put(m_onlineTree + u"/css/modifié.css"_s, "b{}", now.addDays(-1));
        Put(m_localTree + u"/vieux.txt"_s, "ancien", now.addDays(-2));
        Put(m_onlineTree + u"/vieux.txt"_s, "plus récent", now.addDays(-1));
        Put(m_onlineTree + u"/seul sur le site.txt"_s, "seul", now);
        m_server.GrantFilesToServer();
    }

    void planThenRunWithDeletion() {
        EnvoiFrm main;
        main.show();
        SyncFrm* window = OpenFrom(main);
        QVERIFY(window);
        Click(*window, u"ComparerBtn"_s);
        WaitIdle(*window);
        QCOMPARE(PlanRows(*window),
                 (QStringList{u"À envoyer : 2 fichiers (19 octets)"_s, u"  nouveau été.html"_s,
                              u"  css/modifié.css"_s,
                              u"Plus récents sur le site (laissés tels quels) : 1 fichier"_s,
                              u"  vieux.txt"_s, u"Seulement sur le site : 1 fichier"_s,
                              u"  seul sur le site.txt"_s}));
        // Nothing has moved yet.
        QCOMPARE(FileBytes(m_onlineTree + u"/css/modifié.css"_s), QByteArray("b{}"));

        QTest::mouseClick(window->findChild<QCheckBox*>(u"SupprChk"_s), Qt::LeftButton);
        MessageBoxHook answers;
        answers.SetNextAnswer(MsgResult::kYes);
        Click(*window, u"SyncBtn"_s);
        WaitIdle(*window); // the run, then the comparison that follows it
        QVERIFY(QTest::qWaitFor([&] { return !window->IsRunning(); }, 60000));
        QCOMPARE(answers.Messages().size(), 1);
        QVERIFY2(answers.Messages()[0].text.startsWith(u"1 fichier seulement sur le site"_s),
                 qPrintable(answers.Messages()[0].text));

        QCOMPARE(FileBytes(m_onlineTree + u"/nouveau été.html"_s), QByteArray("nouveau"));
        QCOMPARE(FileBytes(m_onlineTree + u"/css/modifié.css"_s), QByteArray("b{color:red}"));
        QCOMPARE(FileBytes(m_onlineTree + u"/vieux.txt"_s), QByteArray("plus récent"));
        QVERIFY(!QFileInfo::exists(m_onlineTree + u"/seul sur le site.txt"_s));
        QStringList actions;
        for (const LogEntry& entry : ReadLog())
            actions.prepend(entry.action);
        QCOMPARE(actions.last(), u"Effacer un fichier"_s);
        QCOMPARE(actions.count(QString::fromUtf16(LogActionText::kSendEnd)), 2);

        // Compared again once done: only the file newer on the server is left.
        QVERIFY2(Status(*window).startsWith(u"Synchronisation terminée : 2 fichiers envoyés, "
                                            "1 fichier effacé."_s),
                 qPrintable(Status(*window)));
        QCOMPARE(PlanRows(*window).first(), u"À envoyer : 0 fichier (0 octet)"_s);
        QVERIFY(!window->findChild<QPushButton*>(u"SyncBtn"_s)->isEnabled());
        window->close();
    }

    // "Non" to the count: nothing is sent and nothing deleted; without the box ticked, the files
    // only on the site stay.
    void deletionOnlyOnceConfirmed() {
        EnvoiFrm main;
        main.show();
        SyncFrm* window = OpenFrom(main);
        QVERIFY(window);
        Click(*window, u"ComparerBtn"_s);
        WaitIdle(*window);
        QTest::mouseClick(window->findChild<QCheckBox*>(u"SupprChk"_s), Qt::LeftButton);
        MessageBoxHook answers;
        answers.SetNextAnswer(MsgResult::kNo);
        Click(*window, u"SyncBtn"_s);
        QTest::qWait(200);
        QVERIFY(!window->IsRunning());
        QVERIFY(!QFileInfo::exists(m_onlineTree + u"/nouveau été.html"_s));
        QVERIFY(QFileInfo::exists(m_onlineTree + u"/seul sur le site.txt"_s));

        QTest::mouseClick(window->findChild<QCheckBox*>(u"SupprChk"_s), Qt::LeftButton);
        Click(*window, u"SyncBtn"_s);
        WaitIdle(*window);
        QVERIFY(QTest::qWaitFor([&] { return !window->IsRunning(); }, 60000));
        QCOMPARE(answers.Messages().size(), 1); // no question without the box
        QCOMPARE(FileBytes(m_onlineTree + u"/nouveau été.html"_s), QByteArray("nouveau"));
        QVERIFY(QFileInfo::exists(m_onlineTree + u"/seul sur le site.txt"_s));
        QCOMPARE(PlanRows(*window).last(), u"  seul sur le site.txt"_s);
        // Nothing left to do unless the box is ticked again.
        auto* synchronise = window->findChild<QPushButton*>(u"SyncBtn"_s);
        QVERIFY(!synchronise->isEnabled());
        QTest::mouseClick(window->findChild<QCheckBox*>(u"SupprChk"_s), Qt::LeftButton);
        QVERIFY(synchronise->isEnabled());
        window->close();
    }
};

QTEST_MAIN(TestSyncFrm)
#include "tst_syncfrm.moc"
