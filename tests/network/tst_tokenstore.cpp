#include "common/Await.h"
#include "common/NetworkMetaTypes.h"
#include "common/NoticeLog.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "model/AccountRecords.h"
#include "network/APIClient.h"
#include "network/PushRegistrationCoordinator.h"
#include "network/Session.h"
#include "network/TokenStore.h"
#include "support/AppBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

// Runs twice: inside a private Secret Service session (the keyring holds the tokens) and with no
// session bus at all (the tokens stay in memory for the run, and nothing reaches the disk).
class TestTokenStore : public QObject
{
    Q_OBJECT

    static std::optional<QString> access() { return await(TokenStore::accessToken()); }
    static std::optional<QString> refresh() { return await(TokenStore::refreshToken()); }
    static bool keyring() { return qEnvironmentVariableIsSet("ORVANE_EXPECT_KEYRING"); }

    // The next start of the app: a new store that reads what the keyring holds.
    static void restart() { TokenStore::setBackend(makeSystemTokenBackend()); }

    // What the keyring itself holds, read past the store's memory.
    static bool keyringHoldsTokens()
    {
        const auto backend = makeSystemTokenBackend();
        const std::optional<QByteArray> access = await(backend->read(TokenStore::accessAccount));
        const std::optional<QByteArray> refresh = await(backend->read(TokenStore::refreshAccount));
        return access || refresh;
    }

    std::unique_ptr<StudyService> service;

    StudyService &startedService()
    {
        if (!service) {
            service = std::make_unique<StudyService>();
            // Settings of the tests' own, in the private home of this run.
            QCoreApplication::setOrganizationName(QStringLiteral("orvane-tests"));
            QCoreApplication::setApplicationName(QStringLiteral("tst_tokenstore"));
        }
        service->reset();
        return *service;
    }

private Q_SLOTS:
    void init()
    {
        TokenStore::setBackend(makeSystemTokenBackend());
        await(TokenStore::clear());
    }

    void cleanupTestCase() { service.reset(); }

    void readWriteAndClear()
    {
        QVERIFY(!access());
        QVERIFY(!await(TokenStore::hasStoredTokens()));

        AuthTokens tokens;
        tokens.accessToken = QStringLiteral("oat_first");
        tokens.refreshToken = QStringLiteral("ort_first");
        await(TokenStore::save(tokens));
        QCOMPARE(access(), std::optional<QString>(QStringLiteral("oat_first")));
        QCOMPARE(refresh(), std::optional<QString>(QStringLiteral("ort_first")));
        QCOMPARE(TokenStore::backend()->isPersistent(), qEnvironmentVariableIsSet("ORVANE_EXPECT_KEYRING"));

        // A write replaces; a write without a value only deletes.
        await(TokenStore::write(TokenStore::accessAccount, QStringLiteral("oat_second")));
        QCOMPARE(access(), std::optional<QString>(QStringLiteral("oat_second")));
        await(TokenStore::write(TokenStore::accessAccount, std::nullopt));
        QVERIFY(!access());
        QVERIFY(await(TokenStore::hasStoredTokens())); // the refresh token alone counts

        await(TokenStore::clear());
        QVERIFY(!access());
        QVERIFY(!refresh());
        QVERIFY(!await(TokenStore::hasStoredTokens()));
    }

    void bytesThatAreNotUtf8ReadAsNoToken()
    {
        const auto backend = TokenStore::backend();
        const QByteArray bytes("\xff\xfe\x80", 3);
        await(backend->write(TokenStore::accessAccount, bytes));
        TokenStore::setBackend(backend); // a new run over the same store reads the bytes
        QVERIFY(!access());
    }

    // Tokens are served from memory within a run; the next start reads them from the keyring.
    void theKeyringIsTheStoreOfRecord()
    {
        AuthTokens tokens;
        tokens.accessToken = QStringLiteral("oat_kept");
        tokens.refreshToken = QStringLiteral("ort_kept");
        await(TokenStore::save(tokens));
        QCOMPARE(keyringHoldsTokens(), keyring());
        restart();
        QCOMPARE(access().has_value(), keyring());
        QCOMPARE(await(TokenStore::hasStoredTokens()), keyring());
    }

    // A refresh still running when the student signs out answers afterwards: what it brings
    // must not be stored, neither for this run nor for the next start.
    void refreshAnsweringAfterSignOutStoresNothing()
    {
        StudyService &study = startedService();
        PushRegistrationCoordinator::shared().setDeviceToken(std::nullopt);
        Session session;
        NoticeLog notices(session);
        await(session.completeSignIn(decodeJson<AuthTokens>(study.issueTokens())));
        study.expireAccessTokens();
        // The refresh is held until the sign-out has ended, however long the keyring takes; the
        // sign-out's own requests fail at once (a flaky network), so the service's session, and
        // with it the refresh, stays valid.
        study.hold("POST", "auth/refresh", "refresh");
        study.fault({{"method", "DELETE"}, {"path", "/api/v1/push/devices/*"}, {"drop", true}});
        study.fault({{"method", "POST"}, {"path", "/api/v1/auth/logout"}, {"drop", true}});
        QSignalSpy expired(&AppBus::instance(), &AppBus::sessionExpired);

        auto call = APIClient::shared().send<OrvaneUser>(Endpoint{QStringLiteral("me")});
        QTRY_COMPARE(study.heldCount("refresh"), 1);
        session.signOut();
        // The keyring over D-Bus may take its time on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(session.phase(), Session::Phase::signedOut(), 30000);
        QVERIFY(!call.isReady()); // the refresh has not answered yet
        QVERIFY(!await(TokenStore::hasStoredTokens()));
        study.release("refresh");

        // The call belonged to the account that signed out: it ends as cancelled, not as an
        // expiry a screen would show.
        bool cancelled = false;
        try {
            await(std::move(call));
        } catch (const OperationCancelled &) {
            cancelled = true;
        } catch (const std::exception &) {
        }
        QVERIFY(cancelled);
        QTest::qWait(20); // an expiry would be delivered queued
        QVERIFY(!await(TokenStore::hasStoredTokens()));
        QCOMPARE(expired.count(), 0); // a sign-out is no expiry
        // Without a keyring the sign-in may have said so; nothing may say the session expired.
        QVERIFY(!notices.contains(QStringLiteral("登录状态已过期，请重新登录。")));

        restart();
        QVERIFY(!keyringHoldsTokens());
        Session next;
        await(next.bootstrap());
        QCOMPARE(next.phase(), Session::Phase::signedOut());
    }

    void nothingReachesTheDisk()
    {
        AuthTokens tokens;
        tokens.accessToken = QStringLiteral("oat_never_on_disk_7f3a");
        tokens.refreshToken = QStringLiteral("ort_never_on_disk_7f3a");
        await(TokenStore::save(tokens));
        QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.size() > (1 << 20) || !file.open(QIODevice::ReadOnly))
                continue;
            QVERIFY2(!file.readAll().contains("never_on_disk_7f3a"), qPrintable(file.fileName()));
        }
    }

    // Last: in the keyring run it locks the keyring for good. With no keyring at all, or with
    // one that refuses the write (locked; here no unlock prompt can show, as when one is
    // dismissed), the sign-in lives on in memory and the student is told once.
    void keyringThatCannotKeepTheTokensIsToldOnce()
    {
        if (keyring()) {
            QProcess lock;
            lock.start(QStringLiteral("dbus-send"),
                       {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                        QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                        QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                        QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login")});
            QVERIFY(lock.waitForFinished(20'000));
            QCOMPARE(lock.exitCode(), 0);
        }
        restart();
        Session session;
        NoticeLog notices(session);
        QSignalSpy told(&TokenStore::notifier(), &TokenStoreNotifier::keyringUnavailable);
        AuthTokens tokens;
        tokens.accessToken = QStringLiteral("oat_memory");
        tokens.refreshToken = QStringLiteral("ort_memory");
        await(session.completeSignIn(tokens));
        QCOMPARE(notices.texts(), std::vector<QString>{Session::keyringUnavailableText});
        QCOMPARE(access(), std::optional<QString>(QStringLiteral("oat_memory"))); // usable for this run
        QVERIFY(!TokenStore::backend()->isPersistent());

        tokens.accessToken = QStringLiteral("oat_memory_2");
        await(session.completeSignIn(tokens));
        await(TokenStore::write(TokenStore::accessAccount, QStringLiteral("oat_memory_3")));
        QCOMPARE(told.count(), 1); // once, not per save
        QCOMPARE(access(), std::optional<QString>(QStringLiteral("oat_memory_3")));

        restart();
        QVERIFY(!await(TokenStore::hasStoredTokens()));
    }
};

ORVANE_TEST_GUILESS_MAIN(TestTokenStore)
#include "tst_tokenstore.moc"
