// One instance per data folder: later starts of the real program hand their command line to
// the running one and end at once.
#include "SendListNames.h"
#include "SingleInstance.h"
#include "TestDataFolder.h"
#include "send/EnvoiFrm.h"
#include "send/SendListModel.h"

#include <QLocalServer>
#include <QtTest>

using namespace kestrane;
using namespace Qt::StringLiterals;

namespace {

// Starts the program as a later start would and waits for it to end, this process's event
// loop running meanwhile as the running instance's would; its exit code, or -1 when it did not
// end by itself (it would then have become a second running instance).
int StartProgram(const QStringList& arguments) {
    QProcess program;
    program.start(QStringLiteral(KESTRANE_BINARY), arguments);
    if (!QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 10000)) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    return program.exitCode();
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_data;
    QTemporaryDir m_files;

private slots:
    void init() { m_data = UseFreshDataFolder(); }

    void laterStartsHandTheirFileOver() {
        SingleInstance instance(DataFolder());
        QVERIFY(instance.Claim({}));
        EnvoiFrm window;
        window.SetCompletionInterval(1500);
        connect(&instance, &SingleInstance::handOverReceived, &window, &EnvoiFrm::ReceiveHandOver);
        window.show();
        QSignalSpy completions(window.SendListRows(), &QAbstractItemModel::dataChanged);

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(StartProgram({MakeFile(m_files, u"un.txt"_s, 100)}), 0);
        // A path with a blank given unquoted is taken whole.
        QCOMPARE(StartProgram(MakeFile(m_files, u"deux fichiers.txt"_s, 100).split(u' ')), 0);
        // Files dropped together on the launcher come as one argument each.
        QCOMPARE(StartProgram({MakeFile(m_files, u"trois.txt"_s, 100),
                               MakeFile(m_files, u"quatre.txt"_s, 100)}),
                 0);
        QCOMPARE(StartProgram({m_files.filePath(u"absent.txt"_s)}), 0); // not a file: dropped
        QCOMPARE(StartProgram({m_files.path()}), 0); // a folder: its files, listed already
        QCOMPARE(StartProgram({}), 0);               // only brings the window forward
        const qint64 startsTook = clock.elapsed();

        QTRY_COMPARE(SendListNames(window), u"un.txt deux fichiers.txt trois.txt quatre.txt"_s);
        QTRY_COMPARE_WITH_TIMEOUT(completions.count(), 1, 5000);
        if (startsTook < 1500) // the starts came faster than the completion interval
            QCOMPARE(completions.count(), 1);
        QCOMPARE(window.SendListRows()->Queue().TotalSize(), qint64(400));
        QTest::qWait(300);
        QCOMPARE(completions.count(), 1);
    }

    void staleSocketDoesNotStopTheNextStart() {
        SingleInstance crashed(DataFolder());
        // What a crashed instance leaves: the socket's file, with nobody listening on it.
        QFile leftover(QDir::temp().filePath(crashed.ServerName()));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        SingleInstance next(DataFolder());
        QVERIFY(next.Claim({}));
        QSignalSpy received(&next, &SingleInstance::handOverReceived);
        QCOMPARE(StartProgram({u"/nulle/part"_s}), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received[0][0].toString(), u"/nulle/part"_s);
    }

    // The socket lives where only this user can reach it: the session's runtime folder when it
    // is private, never a folder others may write to. A socket under the old, predictable name
    // in the shared temporary folder (another user squatting it) receives nothing.
    void socketIsInAPrivateFolder() {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        QTemporaryDir privateRuntime;
        QFile::setPermissions(privateRuntime.path(), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", privateRuntime.path().toUtf8());
        SingleInstance inRuntime(DataFolder());
        QCOMPARE(QFileInfo(inRuntime.ServerName()).absolutePath(), privateRuntime.path());

        QTemporaryDir shared;
        QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777));
        qputenv("XDG_RUNTIME_DIR", shared.path().toUtf8());
        SingleInstance elsewhere(DataFolder());
        const QFileInfo folder(QFileInfo(elsewhere.ServerName()).absolutePath());
        QVERIFY(folder.absoluteFilePath() != shared.path());
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                         QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        QLocalServer squatter;
        QLocalServer::removeServer(QFileInfo(elsewhere.ServerName()).fileName());
        QVERIFY(squatter.listen(QFileInfo(elsewhere.ServerName()).fileName()));
        QSignalSpy squatted(&squatter, &QLocalServer::newConnection);
        QVERIFY(elsewhere.Claim({u"/mes/fichiers/secret.txt"_s}));
        QTest::qWait(100);
        QCOMPARE(squatted.count(), 0);
        if (runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
    }

    void otherDataFolderIsAnotherInstance() {
        SingleInstance first(DataFolder());
        QVERIFY(first.Claim({}));
        QTemporaryDir elsewhere;
        SingleInstance second(elsewhere.path());
        QVERIFY(second.ServerName() != first.ServerName());
        QVERIFY(second.Claim({}));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
