#include "common/Await.h"
#include "common/TestMain.h"
#include "model/AccountRecords.h"
#include "network/TokenStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

// Runs twice: inside a private Secret Service session (the keyring holds the tokens) and with no
// session bus at all (the tokens stay in memory for the run, and nothing reaches the disk).
class TestTokenStore : public QObject
{
    Q_OBJECT

    static std::optional<QString> access() { return await(TokenStore::accessToken()); }
    static std::optional<QString> refresh() { return await(TokenStore::refreshToken()); }

private Q_SLOTS:
    void init()
    {
        TokenStore::setBackend(makeSystemTokenBackend());
        await(TokenStore::clear());
    }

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
        QVERIFY(!access());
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
};

ORVANE_TEST_GUILESS_MAIN(TestTokenStore)
#include "tst_tokenstore.moc"
