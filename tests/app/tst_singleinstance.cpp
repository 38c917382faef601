#include "app/SingleInstance.h"
#include "common/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#include <pwd.h>
#include <unistd.h>

// The client's starts, as a person makes them: real processes of the built program, each with
// the user's runtime directory of the test.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> runtime;
    std::unique_ptr<QTemporaryDir> home;

    QString socketPath() const { return runtime->filePath(QStringLiteral("orvane.socket")); }

    // Started with the test's runtime directory, or, given `workingFolder`, from that folder in a
    // session that names no runtime directory at all.
    std::unique_ptr<QProcess> startClient(const QString &workingFolder = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (workingFolder.isEmpty()) {
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
        } else {
            environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            environment.remove(QStringLiteral("XDG_DATA_HOME"));
            // Qt's own stand-in for the runtime directory is then unusable: another user's
            // folder, or one left open to others, under a temporary directory of the test.
            environment.insert(QStringLiteral("TMPDIR"), runtime->path());
            process->setWorkingDirectory(workingFolder);
        }
        environment.insert(QStringLiteral("HOME"), home->path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(ORVANE_APP_PATH), QStringList());
        return process;
    }

    // A copy that runs and listens; the socket file appears once it has claimed the lock.
    std::unique_ptr<QProcess> startRunningClient()
    {
        auto process = startClient();
        [&] {
            QVERIFY(process->waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath()) || process->state() != QProcess::Running, 60000);
            QCOMPARE(process->state(), QProcess::Running);
        }();
        return process;
    }

    static void finish(QProcess &process)
    {
        // The event loop keeps running meanwhile, for a guard of this test that is asked.
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 60000);
    }

private Q_SLOTS:
    void init()
    {
        runtime = std::make_unique<QTemporaryDir>();
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(runtime->isValid() && home->isValid());
    }

    void secondStartLeavesOneProcess()
    {
        auto first = startRunningClient();
        auto second = startClient();
        QVERIFY(second->waitForStarted());
        finish(*second);
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(QFileInfo::exists(socketPath()));
        first->kill();
        first->waitForFinished();
    }

    // The running copy is asked to raise its window, and a crashed copy's lock and socket file
    // stand in nobody's way.
    void laterStartRaisesTheRunningCopy_data()
    {
        QTest::addColumn<bool>("crashedCopyFirst");
        QTest::newRow("clean runtime directory") << false;
        QTest::newRow("left by a crashed copy") << true;
    }

    void laterStartRaisesTheRunningCopy()
    {
        QFETCH(bool, crashedCopyFirst);
        if (crashedCopyFirst) {
            auto crashed = startRunningClient();
            crashed->kill();
            crashed->waitForFinished();
            QVERIFY(QFileInfo::exists(socketPath()));
        }

        SingleInstance running(runtime->path());
        QVERIFY(running.claim());
        QVERIFY(running.isPrimary());
        QSignalSpy raised(&running, &SingleInstance::raiseRequested);
        auto later = startClient();
        QVERIFY(later->waitForStarted());
        finish(*later);
        QCOMPARE(later->exitCode(), 0);
        QCOMPARE(raised.count(), 1);
    }

    // Two guards of one process, as two threads: the second neither runs nor waits longer than
    // the answer takes.
    void guardWithinOneProcess()
    {
        SingleInstance first(runtime->path());
        QVERIFY(first.claim());
        QSignalSpy raised(&first, &SingleInstance::raiseRequested);
        const QString directory = runtime->path();
        std::future<bool> second = std::async(std::launch::async, [directory] {
            SingleInstance guard(directory);
            return guard.claim(60000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(second.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 60000);
        QVERIFY(!second.get());
        QCOMPARE(raised.count(), 1);
    }

    // Without a runtime directory the guard goes to a private folder of the user's own, the same
    // whichever folder the client is started from.
    void withoutRuntimeDirectoryOneProcess()
    {
        QDir(runtime->path())
            .mkdir(QStringLiteral("runtime-") + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name));
        for (const QFileInfo &made : QDir(runtime->path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::setPermissions(made.filePath(), QFileDevice::Permissions(0x7755));
        QTemporaryDir firstFolder;
        QTemporaryDir secondFolder;
        const QString folder = home->filePath(QStringLiteral(".local/share/local.qovi/orvane/run"));
        const QString socket = QDir(folder).filePath(QStringLiteral("orvane.socket"));

        auto first = startClient(firstFolder.path());
        QVERIFY(first->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket) || first->state() != QProcess::Running, 60000);
        QCOMPARE(first->state(), QProcess::Running);
        auto second = startClient(secondFolder.path());
        QVERIFY(second->waitForStarted());
        finish(*second);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(SingleInstance::isPrivateFolder(folder));
        QVERIFY(QDir(firstFolder.path()).isEmpty());
        QVERIFY(QDir(secondFolder.path()).isEmpty());
        first->kill();
        first->waitForFinished();
    }

    void releasedGuardLetsTheNextRun()
    {
        {
            SingleInstance first(runtime->path());
            QVERIFY(first.claim());
        }
        QVERIFY(!QFileInfo::exists(socketPath()));
        SingleInstance next(runtime->path());
        QVERIFY(next.claim());
        QVERIFY(next.isPrimary());

        // Where no lock can be made at all, the client still starts, unguarded.
        SingleInstance unguarded(runtime->filePath(QStringLiteral("missing")));
        QVERIFY(unguarded.claim());
        QVERIFY(!unguarded.isPrimary());
    }
};

ORVANE_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
