#include "common/TestMain.h"
#include "design/Avatar.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "network/APIConfig.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture host on the loopback interface: answers each path as its route says and remembers
// every request it saw, headers included.
class PictureServer
{
public:
    struct Route
    {
        int status = 200;
        QByteArray body;
        QByteArray location; // for redirects
        bool hold = false;   // answer only on release()
    };

    PictureServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path); }
    void route(const QByteArray &path, Route route) { m_routes[path] = std::move(route); }
    QList<QByteArray> paths() const { return m_paths; }
    QList<QByteArray> heads() const { return m_heads; }
    void release()
    {
        for (const auto &[socket, path] : std::as_const(m_held)) {
            if (socket)
                answer(socket, m_routes.value(path));
        }
        m_held.clear();
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer->left(end);
            buffer->clear();
            const QByteArray path = head.split(' ').value(1);
            m_paths.append(path);
            m_heads.append(head.toLower());
            const Route route = m_routes.value(path, Route{404, "missing", {}, false});
            if (route.hold)
                m_held.append({QPointer<QTcpSocket>(socket), path});
            else
                answer(socket, route);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    static void answer(QTcpSocket *socket, const Route &route)
    {
        QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
        if (!route.location.isEmpty())
            response += "Location: " + route.location + "\r\n";
        response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n";
        response += route.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QByteArray, Route> m_routes;
    QList<QByteArray> m_paths;
    QList<QByteArray> m_heads;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

// Records what the avatar asks of the network before passing it on.
class RecordingNetwork : public QNetworkAccessManager
{
public:
    QList<QNetworkRequest> requests;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        requests.append(request);
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};

std::unique_ptr<Avatar> shownAvatar(const std::optional<QString> &address, QNetworkAccessManager *network)
{
    auto avatar = std::make_unique<Avatar>(QStringLiteral("同"), address, Organic::sage200, Organic::sage800, 40);
    avatar->setNetworkAccessManager(network);
    avatar->show();
    return avatar;
}

} // namespace

class TestAvatar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.port() != 0);
        // The local study service is where pictures come from in this build.
        APIConfig::overrideBaseUrlForTesting(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(m_server.port())));
        m_server.route("/a.png", {200, pngBytes(), {}, false});
        m_server.route("/b.png", {200, pngBytes(), {}, false});
        m_server.route("/text", {200, "not a picture", {}, false});
        m_server.route("/gone", {404, "", {}, false});
        m_server.route("/elsewhere",
                       {302, "", "http://localhost:" + QByteArray::number(m_server.port()) + "/b.png", false});
        m_server.route("/same-host", {302, "", "/b.png", false});
        m_server.route("/slow", {200, pngBytes(), {}, true});
    }

    void safeAddress_data()
    {
        QTest::addColumn<QString>("serviceHost");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::addColumn<bool>("accepted");

        const QString real = QStringLiteral("study.example.edu");
        auto add = [&](const char *name, const QString &host, std::optional<QString> address, bool accepted) {
            QTest::newRow(name) << host << address << accepted;
        };
        add("https on the service host", real, QStringLiteral("https://study.example.edu/avatars/a.png"), true);
        add("capitals in scheme and host", real, QStringLiteral("HTTPS://Study.Example.EDU/a.png"), true);
        add("a port plays no part", real, QStringLiteral("https://study.example.edu:8443/a.png"), true);
        add("http on a real host", real, QStringLiteral("http://study.example.edu/a.png"), false);
        add("subdomain", real, QStringLiteral("https://cdn.study.example.edu/a.png"), false);
        add("service host as a prefix", real, QStringLiteral("https://study.example.edu.evil.test/a.png"), false);
        add("service host as a suffix", real, QStringLiteral("https://evilstudy.example.edu/a.png"), false);
        add("service host as user info", real, QStringLiteral("https://study.example.edu@evil.test/a.png"), false);
        add("other host", real, QStringLiteral("https://evil.test/a.png"), false);
        add("other scheme", real, QStringLiteral("ftp://study.example.edu/a.png"), false);
        add("relative", real, QStringLiteral("/avatars/a.png"), false);
        add("no host", real, QStringLiteral("https:///a.png"), false);
        add("unparseable", real, QStringLiteral("https://study.example.edu:99999/a.png"), false);
        add("not an address", real, QStringLiteral("头像"), false);
        add("empty", real, QString(), false);
        add("absent", real, std::nullopt, false);
        add("http on the loopback service", QStringLiteral("127.0.0.1"), QStringLiteral("http://127.0.0.1:8765/a.png"),
            true);
        add("https on the loopback service", QStringLiteral("127.0.0.1"), QStringLiteral("https://127.0.0.1/a.png"),
            true);
        add("another loopback name", QStringLiteral("127.0.0.1"), QStringLiteral("http://localhost/a.png"), false);
        add("IPv6 loopback", QStringLiteral("::1"), QStringLiteral("http://[::1]:8765/a.png"), true);
    }

    void safeAddress()
    {
        QFETCH(QString, serviceHost);
        QFETCH(std::optional<QString>, address);
        QFETCH(bool, accepted);
        QCOMPARE(Avatar::safeAvatarURL(address, serviceHost).has_value(), accepted);
    }

    void acceptedAddressKeepsPathAndQuery()
    {
        const auto url = Avatar::safeAvatarURL(QStringLiteral("HTTPS://Study.Example.EDU/Avatars/A.PNG?Sig=Ab"),
                                               QStringLiteral("study.example.edu"));
        QVERIFY(url);
        QCOMPARE(url->path(), QStringLiteral("/Avatars/A.PNG"));
        QCOMPARE(url->query(), QStringLiteral("Sig=Ab"));
    }

    void accessibleNames_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("named") << std::optional<QString>(QStringLiteral("同学甲")) << QStringLiteral("同学甲的头像");
        QTest::newRow("unnamed") << std::optional<QString>() << QStringLiteral("用户头像");
        QTest::newRow("markup stays text")
            << std::optional<QString>(QStringLiteral("<b>甲</b>")) << QStringLiteral("<b>甲</b>的头像");
    }

    void accessibleNames()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, label);
        Avatar avatar(QStringLiteral("甲"), std::nullopt, Organic::sage200, Organic::sage800, 40, false, name);
        QCOMPARE(avatar.accessibleName(), label);
    }

    void initialsShrinkThenCut()
    {
        Avatar fits(QStringLiteral("AB"), std::nullopt, Organic::sage200, Organic::sage800, 40);
        QCOMPARE(OrganicFont::designSize(fits.initialsFont()), 40 * 0.32);
        QCOMPARE(fits.displayedInitials(), QStringLiteral("AB"));

        // Wider than the circle: shrink, but never below 0.7 of the size, then cut on one line.
        const QString many = QStringLiteral("WWWWWWWWWW");
        Avatar cut(many, std::nullopt, Organic::sage200, Organic::sage800, 24);
        QVERIFY(qAbs(OrganicFont::designSize(cut.initialsFont()) - 24 * 0.32 * 0.7) < 1e-9);
        QVERIFY(cut.displayedInitials() != many);
        QVERIFY(!cut.displayedInitials().contains(u'\n'));
        QVERIFY(QFontMetricsF(cut.initialsFont()).horizontalAdvance(cut.displayedInitials()) <= 24);
    }

    void onlineDot()
    {
        Avatar avatar(QStringLiteral("甲"), std::nullopt, Organic::sage200, Organic::sage800, 40, true);
        const QRectF dot = avatar.dotRect();
        QCOMPARE(dot.width(), 40 * 0.28);
        QCOMPARE(dot.right(), 41.0); // 1 point past the corner
        QCOMPARE(dot.bottom(), 41.0);
        // The dot and its ring stay inside the widget.
        QVERIFY(dot.right() + Avatar::dotRing / 2 <= avatar.width());
    }

    void rejectedAddressesSendNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("address");
        const QString port = QString::number(m_server.port());
        QTest::newRow("subdomain") << std::optional<QString>(QStringLiteral("http://cdn.127.0.0.1:%1/a.png").arg(port));
        QTest::newRow("other host") << std::optional<QString>(QStringLiteral("http://localhost:%1/a.png").arg(port));
        QTest::newRow("prefix of another host")
            << std::optional<QString>(QStringLiteral("https://127.0.0.1.nip.test/a.png"));
        QTest::newRow("unparseable") << std::optional<QString>(QStringLiteral("http://127.0.0.1:99999/a.png"));
        QTest::newRow("relative") << std::optional<QString>(QStringLiteral("/a.png"));
        QTest::newRow("empty") << std::optional<QString>(QString());
        QTest::newRow("absent") << std::optional<QString>();
    }

    void rejectedAddressesSendNothing()
    {
        QFETCH(std::optional<QString>, address);
        RecordingNetwork network;
        const auto avatar = shownAvatar(address, &network);
        QTest::qWait(50);
        QVERIFY(network.requests.isEmpty());
        QVERIFY(!avatar->isLoadingPicture());
        QVERIFY(!avatar->hasPicture());
    }

    void loadsThePictureWithoutToken()
    {
        RecordingNetwork network;
        const qsizetype before = m_server.paths().size();
        Avatar hidden(QStringLiteral("甲"), m_server.url(QStringLiteral("/a.png")), Organic::sage200, Organic::sage800,
                      40);
        hidden.setNetworkAccessManager(&network);
        QTest::qWait(20);
        QVERIFY(network.requests.isEmpty()); // nothing is fetched for an avatar nobody sees

        const auto avatar = shownAvatar(m_server.url(QStringLiteral("/a.png")), &network);
        QSignalSpy changes(avatar.get(), &Avatar::pictureChanged);
        QTRY_VERIFY(avatar->hasPicture());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(network.requests.size(), 1);
        QVERIFY(!network.requests.first().hasRawHeader("Authorization"));
        QCOMPARE(m_server.paths().size(), before + 1);
        QVERIFY(!m_server.heads().last().contains("authorization:"));

        // A new address drops the picture at once.
        avatar->setAvatarURL(std::nullopt);
        QVERIFY(!avatar->hasPicture());
        QCOMPARE(changes.count(), 2);
    }

    void failuresKeepTheInitials_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("served"); // the last path the server must have seen
        QTest::addColumn<bool>("picture");
        QTest::newRow("not found") << QStringLiteral("/gone") << QByteArray("/gone") << false;
        QTest::newRow("not an image") << QStringLiteral("/text") << QByteArray("/text") << false;
        QTest::newRow("redirect to another host") << QStringLiteral("/elsewhere") << QByteArray("/elsewhere") << false;
        QTest::newRow("redirect on the same host") << QStringLiteral("/same-host") << QByteArray("/b.png") << true;
    }

    void failuresKeepTheInitials()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, served);
        QFETCH(bool, picture);
        RecordingNetwork network;
        const auto avatar = shownAvatar(m_server.url(path), &network);
        QTRY_VERIFY(!avatar->isLoadingPicture());
        QCOMPARE(avatar->hasPicture(), picture);
        QTest::qWait(20);
        QCOMPARE(m_server.paths().last(), served);
    }

    void destroyedWhileLoading()
    {
        RecordingNetwork network;
        const qsizetype before = m_server.paths().size();
        auto avatar = shownAvatar(m_server.url(QStringLiteral("/slow")), &network);
        QTRY_COMPARE(m_server.paths().size(), before + 1);
        QVERIFY(avatar->isLoadingPicture());
        avatar.reset();
        m_server.release();
        QTest::qWait(50); // the answer arrives for nobody
    }

private:
    PictureServer m_server;
};

ORVANE_TEST_MAIN(TestAvatar)
#include "tst_avatar.moc"
