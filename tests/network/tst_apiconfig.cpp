/*
 * Checks APIConfig::serviceUrlRefusal against a table of base URLs. The function returns a refusal
 * text, or nothing when the URL is accepted. The rows expect https to pass for any host, and plain
 * http to pass only for a loopback address or localhost in any letter case. The tests then check
 * that a refusal names the URL and its reason, and that the build's own configured address passes.
 */
#include "common/TestMain.h"
#include "network/APIConfig.h"

#include <QTest>

// The start-up rule for the service base URL: the tokens leave this machine only over TLS.
class TestAPIConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serviceUrlRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");

        // Accepted rows come first and refused rows after. Each row pairs a URL with whether it
        // must pass.
        QTest::newRow("https, any host") << "https://study.example.edu/api/v1" << true;
        QTest::newRow("https, an address") << "https://203.0.113.7:8443/api/v1" << true;
        QTest::newRow("https, upper case") << "HTTPS://Study.Example.edu/api/v1" << true;
        QTest::newRow("http, 127.0.0.1") << "http://127.0.0.1:8765/api/v1" << true;
        QTest::newRow("http, elsewhere in 127/8") << "http://127.8.9.10/api/v1" << true;
        QTest::newRow("http, ::1") << "http://[::1]:8765/api/v1" << true;
        QTest::newRow("http, localhost") << "http://localhost:8765/api/v1" << true;
        QTest::newRow("http, LocalHost") << "http://LocalHost/api/v1" << true;

        QTest::newRow("http, a real host") << "http://study.example.edu/api/v1" << false;
        QTest::newRow("http, a private address") << "http://10.0.0.1/api/v1" << false;
        QTest::newRow("http, 128.0.0.1") << "http://128.0.0.1/api/v1" << false;
        QTest::newRow("http, another IPv6 address") << "http://[2001:db8::1]/api/v1" << false;
        QTest::newRow("http, unspecified address") << "http://0.0.0.0/api/v1" << false;
        // The look-alike rows start with loopback text but name another host, either as a longer
        // host name or with the loopback part before an @ as user information, so they must be
        // refused.
        QTest::newRow("http, a loopback look-alike") << "http://127.0.0.1.example.edu/api/v1" << false;
        QTest::newRow("http, a localhost look-alike") << "http://localhost.example.edu/api/v1" << false;
        QTest::newRow("http, loopback as user information") << "http://127.0.0.1@study.example.edu/api/v1" << false;
        QTest::newRow("another scheme") << "ftp://study.example.edu/api/v1" << false;
        // Only http and https are accepted, so ws is refused even to loopback.
        QTest::newRow("ws to loopback") << "ws://127.0.0.1/api/v1" << false;
        QTest::newRow("no host") << "http:///api/v1" << false;
        QTest::newRow("relative") << "api/v1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void serviceUrlRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        const std::optional<QString> refusal = APIConfig::serviceUrlRefusal(QUrl(url));
        // The check passes when has_value() differs from accepted: an accepted row wants no
        // refusal, and a refused row wants one. On a mismatch the message is the refusal text, or
        // "accepted" when a URL passed that should not have.
        QVERIFY2(refusal.has_value() != accepted, qPrintable(refusal.value_or(QStringLiteral("accepted"))));
    }

    // A refusal says why, and names the address, so whoever made the build can fix it.
    void refusalSaysWhy()
    {
        const auto refusal = APIConfig::serviceUrlRefusal(QUrl(QStringLiteral("http://study.example.edu/api/v1")));
        QVERIFY(refusal);
        QVERIFY2(refusal->contains(u"http://study.example.edu/api/v1"), qPrintable(*refusal));
        QVERIFY2(refusal->contains(u"in the clear"), qPrintable(*refusal));
    }

    // This build's own address (the bundled local service by default) passes the rule.
    void thisBuildStarts() { QCOMPARE(APIConfig::baseUrlRefusal(), std::nullopt); }
};

ORVANE_TEST_GUILESS_MAIN(TestAPIConfig)
#include "tst_apiconfig.moc"
