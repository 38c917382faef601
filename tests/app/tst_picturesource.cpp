/*
 * Tests NetworkPictureSource: which addresses it accepts against a service host, how it fetches,
 * decodes, limits and caches pictures, how requests for one address share one fetch, and how
 * avatars use it. PictureServer plays the picture host on loopback. It answers fixed routes and
 * can hold an answer until release(), so a test can act while a fetch is in flight.
 * RecordingNetwork captures each request the source makes, and BusyPool occupies the global thread
 * pool to show that decoding runs there. Each test builds its own source through Pictures, and the
 * local StudyService supplies the service host for the avatar tests.
 */
#include "app/NetworkPictureSource.h"
#include "common/StudyService.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "design/Avatar.h"
#include "design/Organic.h"
#include "network/APIClient.h"
#include "network/TokenStore.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThreadPool>

#include <algorithm>

#include <memory>
#include <optional>

namespace {

// Encodes a red PNG. With noise, the fixed seed 7 gives the same bytes on every run, so the size
// checks against the 1024-byte limit stay stable.
QByteArray pngBytes(QSize size = {8, 8}, bool noise = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (noise) {
        // Noise does not compress, so the file is about as large as its pixels.
        QRandomGenerator random(7);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, random.generate());
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A post photo as large as they come: 2048 by 1536.
QByteArray photoJpeg()
{
    // A flat fill keeps the encoded file small, while decoding still produces all 2048 × 1536
    // pixels, which is the cost under test.
    QImage image(2048, 1536, QImage::Format_RGB32);
    image.fill(QColor(92, 140, 196));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Holds every thread of the global pool until it goes, so nothing queued there runs meanwhile.
class BusyPool
{
public:
    // Starts one task per pool thread. Each task blocks on a semaphore that starts with no
    // permits, so every thread stays taken until the destructor.
    BusyPool()
    {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int index = 0; index < threads; ++index)
            QThreadPool::globalInstance()->start([this] { m_free.acquire(); });
        // The destructor releases exactly this many permits, one for each blocked task.
        m_threads = threads;
    }
    ~BusyPool() { m_free.release(m_threads); }

private:
    QSemaphore m_free;
    int m_threads = 0;
};

// A picture host on the loopback interface: answers each path as its route says and remembers
// every request it saw, headers included.
class PictureServer
{
public:
    // What a path answers. A path without a route gets status 404 with the body "missing".
    struct Route
    {
        int status = 200;
        QByteArray body;
        QByteArray location;       // for redirects
        bool hold = false;         // answer only on release()
        // When this is false, the client learns the body's size only by reading until the
        // connection closes.
        bool declareLength = true; // else the body simply ends with the connection
    };

    // Listens on a port the system picks. If listening fails, serverPort() reads 0, and
    // initTestCase checks for that.
    PictureServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // Takes every pending connection, because one signal can stand for several
            // connections.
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
    // The path as the server saw it, query included, so "/a.png?x" counts apart from "/a.png".
    qsizetype count(const QByteArray &path) const { return m_paths.count(path); }
    // Answers each held connection with its route as it stands now. A socket that has already
    // closed and deleted itself reads null through its QPointer and is skipped. Later requests to
    // held routes are held again.
    void release()
    {
        for (const auto &[socket, path] : std::as_const(m_held)) {
            if (socket)
                answer(socket, m_routes.value(path));
        }
        m_held.clear();
    }

private:
    // Each connection has its own buffer, shared with the lambda. Bytes gather until the blank
    // line that ends the header block, then the path and head are recorded and the request is
    // answered or held. A request body is never waited for.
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
            // The request line reads "METHOD path HTTP/1.1", so field 1 is the path with its
            // query. A malformed line gives an empty array through value(), and that path falls to
            // the 404 route.
            const QByteArray path = head.split(' ').value(1);
            m_paths.append(path);
            // Stored in lower case, so tests can look for a header name such as "authorization:"
            // whatever case it was sent in.
            m_heads.append(head.toLower());
            const Route route = m_routes.value(path, Route{404, "missing"});
            if (route.hold)
                m_held.append({QPointer<QTcpSocket>(socket), path});
            else
                answer(socket, route);
        });
        // A socket deletes itself once either side closes it, which is what nulls the QPointer in
        // m_held.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    static void answer(QTcpSocket *socket, const Route &route)
    {
        // The reason phrase is a fixed "X", and the client goes by the number.
        QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
        if (!route.location.isEmpty())
            response += "Location: " + route.location + "\r\n";
        // When the length is declared, a size limit can trip before any body byte arrives. Without
        // it, the limit can only trip while reading.
        if (route.declareLength)
            response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        response += "Connection: close\r\n\r\n";
        response += route.body;
        socket->write(response);
        // disconnectFromHost waits for the written response to go out before closing.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QByteArray, Route> m_routes;
    QList<QByteArray> m_paths;
    QList<QByteArray> m_heads;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

// Records what the source asks of the network before passing it on.
class RecordingNetwork : public QNetworkAccessManager
{
public:
    // Every request the source built, in order, as handed to the network layer.
    QList<QNetworkRequest> requests;

protected:
    // Records first and then delegates, so a request counts even if its reply later fails.
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *data) override
    {
        requests.append(request);
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};

// A network source of its own, installed for one test.
struct Pictures
{
    // Installs the source for the controls to use. network is declared before source, so it is
    // built first and destroyed last, outliving the source that uses it.
    explicit Pictures(qint64 maximumBytes = NetworkPictureSource::defaultMaximumBytes,
                      qint64 cacheBytes = NetworkPictureSource::defaultCacheBytes)
        : source(network, maximumBytes, cacheBytes)
    {
        PictureSource::install(&source);
    }

    RecordingNetwork network;
    NetworkPictureSource source;
};

// Waits for `request` and says whether a picture came.
bool arrives(PictureRequest &request)
{
    // Runs the event loop for up to ten seconds. A timeout and a finished request with a null
    // image both count as no picture.
    if (!QTest::qWaitFor([&] { return request.isFinished(); }, 10'000))
        return false;
    return !request.image().isNull();
}

} // namespace

class TestPictureSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A port of 0 means a server failed to listen, and every later address would be wrong.
        QVERIFY(m_server.port() != 0 && m_otherPort.port() != 0);
        // The local study service is the service host of this run; the picture servers share its
        // loopback host on ports of their own.
        m_service = std::make_unique<StudyService>();
        QVERIFY(m_service->isRunning());
        TokenStore::setBackend(makeMemoryTokenBackend());
        const QByteArray other = "http://127.0.0.1:" + QByteArray::number(m_otherPort.port());
        // The other port can serve /b.png, so a cross-port redirect would succeed if it were
        // followed. answers checks that this port sees no request.
        m_otherPort.route("/b.png", {200, pngBytes()});
        m_server.route("/a.png", {200, pngBytes()});
        m_server.route("/b.png", {200, pngBytes()});
        m_server.route("/text", {200, "not a picture"});
        m_server.route("/gone", {404, ""});
        // Redirects to the same port under the name "localhost", which is another host and must
        // not be followed.
        m_server.route("/elsewhere", {302, "", "http://localhost:" + QByteArray::number(m_server.port()) + "/b.png"});
        m_server.route("/other-port", {302, "", other + "/b.png"});
        // A relative Location resolves on the same origin, and that redirect is followed.
        m_server.route("/same-host", {302, "", "/b.png"});
        // Held: these answer only on release(), so tests can act while the fetch is still in
        // flight.
        m_server.route("/slow", {200, pngBytes(), {}, true});
        m_server.route("/slower", {200, pngBytes(), {}, true});
        m_server.route("/big", {200, pngBytes({64, 64}, true)});
        // The same noisy body without Content-Length, so the size limit can only trip while the
        // bytes come in.
        m_server.route("/big-unannounced", {200, pngBytes({64, 64}, true), {}, false, false});
        m_server.route("/small-unannounced", {200, pngBytes(), {}, false, false});
        // One colour over 5600 x 5600: a few bytes on the wire, 125 MB decoded in full.
        QFile huge(qEnvironmentVariable("ORVANE_PICTURE_FIXTURES") + QStringLiteral("/one-colour-5600.png"));
        // The test stops here when the fixture cannot be opened, for example when
        // ORVANE_PICTURE_FIXTURES points elsewhere.
        QVERIFY(huge.open(QIODevice::ReadOnly));
        m_server.route("/huge.png", {200, huge.readAll()});
        // Held, so the photo test can fill the thread pool before the bytes arrive.
        m_server.route("/photo.jpg", {200, photoJpeg(), {}, true});
    }

    void cleanupTestCase() { m_service.reset(); }

    // --- which addresses ---------------------------------------------------------------------

    void acceptedAddresses_data()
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
        // Here the host is evil.test, and the service host is only user info in front of it.
        add("service host as user info", real, QStringLiteral("https://study.example.edu@evil.test/a.png"), false);
        add("other host", real, QStringLiteral("https://evil.test/a.png"), false);
        add("other scheme", real, QStringLiteral("ftp://study.example.edu/a.png"), false);
        add("relative", real, QStringLiteral("/avatars/a.png"), false);
        add("no host", real, QStringLiteral("https:///a.png"), false);
        // Port 99999 is above 65535, so the address does not parse.
        add("unparseable", real, QStringLiteral("https://study.example.edu:99999/a.png"), false);
        add("not an address", real, QStringLiteral("头像"), false);
        add("empty", real, QString(), false);
        add("absent", real, std::nullopt, false);
        // A loopback service host allows plain http, unlike the real host in the row "http on a
        // real host".
        add("http on the loopback service", QStringLiteral("127.0.0.1"), QStringLiteral("http://127.0.0.1:8765/a.png"),
            true);
        add("https on the loopback service", QStringLiteral("127.0.0.1"), QStringLiteral("https://127.0.0.1/a.png"),
            true);
        // Only the exact host name counts. "localhost" is refused even though it names the same
        // machine.
        add("another loopback name", QStringLiteral("127.0.0.1"), QStringLiteral("http://localhost/a.png"), false);
        add("IPv6 loopback", QStringLiteral("::1"), QStringLiteral("http://[::1]:8765/a.png"), true);
    }

    void acceptedAddresses()
    {
        QFETCH(QString, serviceHost);
        QFETCH(std::optional<QString>, address);
        QFETCH(bool, accepted);
        // Only whether a URL comes back is checked here; the next test checks its contents.
        QCOMPARE(NetworkPictureSource::acceptedURL(address, serviceHost).has_value(), accepted);
    }

    // Only the scheme and host compare without case, so the path and query must come back with
    // their capitals.
    void acceptedAddressKeepsPathAndQuery()
    {
        const auto url = NetworkPictureSource::acceptedURL(
            QStringLiteral("HTTPS://Study.Example.EDU/Avatars/A.PNG?Sig=Ab"), QStringLiteral("study.example.edu"));
        QVERIFY(url);
        QCOMPARE(url->path(), QStringLiteral("/Avatars/A.PNG"));
        QCOMPARE(url->query(), QStringLiteral("Sig=Ab"));
    }

    void refusedAddressesSendNothing_data()
    {
        QTest::addColumn<QString>("address");
        const QString port = QString::number(m_server.port());
        // A name under the loopback address, refused like any subdomain.
        QTest::newRow("subdomain") << QStringLiteral("http://cdn.127.0.0.1:%1/a.png").arg(port);
        QTest::newRow("other host") << QStringLiteral("http://localhost:%1/a.png").arg(port);
        QTest::newRow("prefix of another host") << QStringLiteral("https://127.0.0.1.nip.test/a.png");
        QTest::newRow("unparseable") << QStringLiteral("http://127.0.0.1:99999/a.png");
        QTest::newRow("relative") << QStringLiteral("/a.png");
        QTest::newRow("empty") << QString();
    }

    void refusedAddressesSendNothing()
    {
        QFETCH(QString, address);
        Pictures pictures;
        const auto request = pictures.source.request(address);
        // Refused before any network call, so the request is already finished when it is returned.
        QVERIFY(request->isFinished()); // refused on the spot
        QVERIFY(request->image().isNull());
        // A short wait, so that even queued work would have reached the recording network before
        // the check.
        QTest::qWait(20);
        QVERIFY(pictures.network.requests.isEmpty());
    }

    // --- what comes back ---------------------------------------------------------------------

    void answers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("served"); // the last path the server must have seen
        QTest::addColumn<bool>("picture");
        QTest::newRow("a picture") << QStringLiteral("/a.png") << QByteArray("/a.png") << true;
        QTest::newRow("not found") << QStringLiteral("/gone") << QByteArray("/gone") << false;
        QTest::newRow("not an image") << QStringLiteral("/text") << QByteArray("/text") << false;
        // The last path seen stays "/elsewhere", which shows the redirect target was never
        // fetched.
        QTest::newRow("redirect to another host") << QStringLiteral("/elsewhere") << QByteArray("/elsewhere") << false;
        QTest::newRow("redirect to another port")
            << QStringLiteral("/other-port") << QByteArray("/other-port") << false;
        // The followed redirect makes "/b.png" the last path seen.
        QTest::newRow("redirect on the same origin") << QStringLiteral("/same-host") << QByteArray("/b.png") << true;
    }

    void answers()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, served);
        QFETCH(bool, picture);
        Pictures pictures;
        // Taken before the request, so a fetch on the other port during this row would raise the
        // count.
        const qsizetype otherPort = m_otherPort.paths().size();
        const auto request = pictures.source.request(m_server.url(path));
        // A fresh source has nothing cached, so every accepted address starts out unfinished.
        QVERIFY(!request->isFinished());
        QCOMPARE(arrives(*request), picture);
        // Lets any wrongly followed redirect reach a server before the checks below.
        QTest::qWait(20);
        QCOMPARE(m_server.paths().last(), served);
        QCOMPARE(m_otherPort.paths().size(), otherPort);
        // Nothing of the service's own goes along: the request is built from the address alone.
        QCOMPARE(pictures.network.requests.size(), 1);
        QVERIFY(!pictures.network.requests.first().hasRawHeader("Authorization"));
        QVERIFY(!m_server.heads().last().contains("authorization:"));
    }

    // Each format the service's pictures come in decodes; its first bytes pick the reader.
    void decodesEachFormat_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // empty: no picture

        const auto written = [](const char *format) {
            QImage image(5, 3, QImage::Format_RGB32);
            image.fill(QColor(92, 140, 196));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // An empty array when this Qt build cannot write the format; decodesEachFormat then
            // fails on that.
            return image.save(&buffer, format) ? bytes : QByteArray();
        };
        // 1 × 1, GIF89a (Qt reads GIF but cannot write it).
        const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000"
                                                   "010001000002024401003b");
        QTest::newRow("png") << written("PNG") << QSize(5, 3);
        QTest::newRow("jpeg") << written("JPEG") << QSize(5, 3);
        QTest::newRow("webp") << written("WEBP") << QSize(5, 3);
        QTest::newRow("gif") << gif << QSize(1, 1);
        QTest::newRow("bmp, found by the reader") << written("BMP") << QSize(5, 3);
        // Only the 8-byte PNG signature: the format is known but the data stops there, so no
        // picture comes.
        QTest::newRow("a png's first bytes only") << written("PNG").left(8) << QSize();
        // A JPEG signature picks the JPEG reader, and the PNG after it is not tried by another
        // reader.
        QTest::newRow("a jpeg's first bytes before a png") << QByteArray("\xff\xd8\xff") + written("PNG") << QSize();
    }

    void decodesEachFormat()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        // Fails outright rather than passing a row with no data in it.
        QVERIFY(!bytes.isEmpty());
        const QImage picture = NetworkPictureSource::decode(bytes);
        // An empty expected size means decode must return a null image.
        QCOMPARE(picture.isNull(), size.isEmpty());
        if (!size.isEmpty())
            QCOMPARE(picture.size(), size);
    }

    void largePicturesAreDropped_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("picture");
        QTest::newRow("length announced") << QStringLiteral("/big") << false;
        QTest::newRow("length found while reading") << QStringLiteral("/big-unannounced") << false;
        QTest::newRow("small, unannounced") << QStringLiteral("/small-unannounced") << true;
    }

    void largePicturesAreDropped()
    {
        QFETCH(QString, path);
        QFETCH(bool, picture);
        // Checks the fixtures fall on both sides of the 1024-byte limit: the noisy PNG is above 4
        // KiB and the plain one is below 1 KiB.
        QVERIFY(pngBytes({64, 64}, true).size() > 4 * 1024);
        QVERIFY(pngBytes().size() < 1024);
        // maximumBytes is 1024 here, and the cache budget keeps its default.
        Pictures pictures(1024);
        const auto request = pictures.source.request(m_server.url(path));
        QCOMPARE(arrives(*request), picture);
    }

    // A picture far larger than any control shows arrives scaled, small enough to be kept: asked
    // again, it comes from memory.
    void aHugePictureArrivesScaledAndIsKept()
    {
        Pictures pictures;
        const QString address = m_server.url(QStringLiteral("/huge.png"));
        const auto request = pictures.source.request(address);
        QVERIFY(arrives(*request));
        const QSize size = request->image().size();
        // Scaled so the longer side is 4096. A square source stays square: 5600 × 5600 becomes
        // 4096 × 4096, about 67 MB at the 4 bytes a pixel behind the 125 MB figure above.
        QCOMPARE(std::max(size.width(), size.height()), 4096);
        QCOMPARE(size.width(), size.height());
        QCOMPARE(pictures.source.cachedCount(), 1);
        const qsizetype fetched = m_server.paths().count("/huge.png");
        const auto again = pictures.source.request(address);
        // The second request finishes at once, and the server count below stays the same.
        QVERIFY(again->isFinished());
        QCOMPARE(again->image().size(), size);
        QCOMPARE(m_server.paths().count("/huge.png"), fetched);
    }

    // A photo is decoded on the thread pool, not on the GUI thread where its bytes arrive (one of
    // 2048 pixels costs there a frame or more), and for a control that shows it small, just large
    // enough for that. One fetch serves waiters of different sizes; each size is kept.
    void photosAreDecodedOnThePoolAtTheirShownSize()
    {
        Pictures pictures;
        const QString address = m_server.url(QStringLiteral("/photo.jpg"));
        QSignalSpy fetched(&pictures.network, &QNetworkAccessManager::finished);
        // Held in an optional, so reset() can end the busy pool partway through the test.
        std::optional<BusyPool> busy(std::in_place);
        // Asked whole: no scaling, which itself would want the pool.
        const auto whole = pictures.source.request(address);
        // Waits until the held request reaches the server, then release() sends the bytes.
        QTRY_COMPARE(m_server.count("/photo.jpg"), 1);
        m_server.release();
        // The reply's end has been handled on this thread; the decoding waits for the pool.
        QTRY_COMPARE(fetched.size(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!whole->isFinished());
        // Freeing the pool threads lets the queued decode run.
        busy.reset();
        QVERIFY(arrives(*whole));
        QCOMPARE(whole->image().size(), QSize(2048, 1536));

        // Scaled requests do not reuse the whole image kept above. The server sees a second fetch,
        // and that one fetch serves both sizes.
        const auto cell = pictures.source.requestScaled(address, QSize(400, 120));
        const auto square = pictures.source.requestScaled(address, QSize(150, 150));
        QTRY_COMPARE(m_server.count("/photo.jpg"), 2);
        m_server.release();
        QVERIFY(arrives(*cell));
        QVERIFY(arrives(*square));
        // Covering 400 by 120 at the photo's 4:3 takes 400 by 300; 150 by 150 takes 200 by 150.
        QCOMPARE(cell->image().size(), QSize(400, 300));
        QCOMPARE(square->image().size(), QSize(200, 150));
        QCOMPARE(pictures.network.requests.size(), 2);
        // Three entries: the whole photo, 400 × 300 and 200 × 150.
        QCOMPARE(pictures.source.cachedCount(), 3);
        // The same shown size asked again comes from memory, already finished.
        const auto again = pictures.source.requestScaled(address, QSize(400, 120));
        QVERIFY(again->isFinished());
        QCOMPARE(again->image().size(), QSize(400, 300));
    }

    // --- one fetch per address ---------------------------------------------------------------

    void requestsOfOneAddressShareTheFetch()
    {
        Pictures pictures;
        const qsizetype before = m_server.count("/slow");
        const auto first = pictures.source.request(m_server.url(QStringLiteral("/slow")));
        // The same address spelt with capitals in scheme and host is the same picture.
        const auto second = pictures.source.request(
            m_server.url(QStringLiteral("/slow")).replace(QStringLiteral("http://"), QStringLiteral("HTTP://")));
        // Both spellings reach the server as a single request.
        QTRY_COMPARE(m_server.count("/slow"), before + 1);
        auto third = pictures.source.request(m_server.url(QStringLiteral("/slow")));
        third.reset(); // one waiter leaving does not end the fetch for the others
        m_server.release();
        QVERIFY(arrives(*first));
        QVERIFY(arrives(*second));
        // One network request served all three waiters, including the one that left.
        QCOMPARE(pictures.network.requests.size(), 1);

        // Kept: the next request is answered at once.
        const auto again = pictures.source.request(m_server.url(QStringLiteral("/slow")));
        QVERIFY(again->isFinished());
        QVERIFY(!again->image().isNull());
        QCOMPARE(pictures.source.cachedCount(), 1);
        // A short wait, so any stray second fetch would show in the count.
        QTest::qWait(20);
        QCOMPARE(m_server.count("/slow"), before + 1);
    }

    void aFetchNobodyWaitsForIsAbandoned()
    {
        Pictures pictures;
        const qsizetype before = m_server.count("/slower");
        auto gone = pictures.source.request(m_server.url(QStringLiteral("/slower")));
        QTRY_COMPARE(m_server.count("/slower"), before + 1);
        // Dropping the only waiter abandons the fetch. The held socket stays open until release().
        gone.reset();
        // A new request starts over rather than joining what was abandoned.
        const auto fresh = pictures.source.request(m_server.url(QStringLiteral("/slower")));
        // A count of two shows the new request started its own fetch.
        QTRY_COMPARE(m_server.count("/slower"), before + 2);
        m_server.release();
        QVERIFY(arrives(*fresh));
    }

    void failuresAreNotKept()
    {
        Pictures pictures;
        const qsizetype before = m_server.count("/gone");
        // A failure is not kept, so the second request fetches again and the count grows by two.
        QVERIFY(!arrives(*pictures.source.request(m_server.url(QStringLiteral("/gone")))));
        QVERIFY(!arrives(*pictures.source.request(m_server.url(QStringLiteral("/gone")))));
        QCOMPARE(m_server.count("/gone"), before + 2);
        QCOMPARE(pictures.source.cachedCount(), 0);
    }

    void theCacheKeepsToItsBudget()
    {
        // The decoded size of one plain PNG. A budget of one and a half pictures holds one
        // picture, never two.
        const qint64 onePicture = QImage::fromData(pngBytes()).sizeInBytes();
        Pictures pictures(NetworkPictureSource::defaultMaximumBytes, onePicture + onePicture / 2);
        QVERIFY(arrives(*pictures.source.request(m_server.url(QStringLiteral("/a.png")))));
        QVERIFY(arrives(*pictures.source.request(m_server.url(QStringLiteral("/b.png")))));
        QCOMPARE(pictures.source.cachedCount(), 1);
        QVERIFY(pictures.source.cachedBytes() <= onePicture + onePicture / 2);
        // The older picture made room, so it is fetched again.
        const qsizetype before = m_server.count("/a.png");
        const auto again = pictures.source.request(m_server.url(QStringLiteral("/a.png")));
        // "/a.png" was evicted, so this request has to go back to the network.
        QVERIFY(!again->isFinished());
        QVERIFY(arrives(*again));
        QCOMPARE(m_server.count("/a.png"), before + 1);

        // A picture larger than the whole budget is handed out, not kept.
        Pictures tight(NetworkPictureSource::defaultMaximumBytes, onePicture / 2);
        QVERIFY(arrives(*tight.source.request(m_server.url(QStringLiteral("/a.png")))));
        QCOMPARE(tight.source.cachedCount(), 0);
    }

    void aSourceThatGoesAnswersItsWaiters()
    {
        auto pictures = std::make_unique<Pictures>();
        const auto waiting = pictures->source.request(m_server.url(QStringLiteral("/slow")));
        QVERIFY(!waiting->isFinished());
        // Destroying the source finishes its pending requests with a null image instead of leaving
        // them waiting.
        pictures.reset();
        QVERIFY(waiting->isFinished());
        QVERIFY(waiting->image().isNull());
        // Nothing is installed any more: controls get their stand-ins.
        QVERIFY(PictureSource::installed().request(m_server.url(QStringLiteral("/a.png")))->isFinished());
        // Answers the held "/slow" socket, so it does not linger into anAvatarLeavingMidFetch,
        // which counts "/slow" requests.
        m_server.release();
    }

    // --- avatars ------------------------------------------------------------------------------

    // Ten avatars of one person on one screen: the service sees the picture fetched once, without
    // the bearer token, although the client holds one.
    void tenAvatarsFetchOnce()
    {
        // Uses the shared client's network, which holds the bearer token after sign-in, to show
        // the picture request still goes without it.
        NetworkPictureSource source(APIClient::shared().network());
        PictureSource::install(&source);
        // Resets the service and signs in again, so the user and the avatar address are fresh for
        // this test.
        m_service->reset();
        const std::optional<OrvaneUser> user = m_service->signIn().user;
        QVERIFY(user);
        const std::optional<QString> address = user->avatarUrl;
        QVERIFY(address && NetworkPictureSource::acceptedURL(address));
        const QString file = QUrl(*address).fileName();
        // The log is cleared after sign-in, so only the picture fetches remain in it.
        m_service->clearLog();

        std::vector<std::unique_ptr<Avatar>> avatars;
        for (int i = 0; i < 10; ++i) {
            // Sizes run from 24 to 60 in steps of 4; different sizes still share one fetch.
            avatars.push_back(std::make_unique<Avatar>(QStringLiteral("知夏"), address, Organic::sage200,
                                                       Organic::sage800, 24 + 4 * i));
            avatars.back()->show();
        }
        QTRY_VERIFY(std::all_of(avatars.cbegin(), avatars.cend(), [](const auto &a) { return a->hasPicture(); }));
        // One more, later: the picture is at hand.
        Avatar late(QStringLiteral("知夏"), address, Organic::sage200, Organic::sage800, 40);
        late.show();
        QVERIFY(late.hasPicture());

        const std::vector<Json> fetches = m_service->requestsTo(file, "GET");
        QCOMPARE(fetches.size(), std::size_t(1));
        QVERIFY(!StudyService::hasHeader(fetches.front(), "authorization"));
        // Nothing else reached the service: that one fetch is the whole log.
        QCOMPARE(m_service->log().size(), std::size_t(1));
    }

    void anAvatarLeavingMidFetch()
    {
        Pictures pictures;
        auto avatar = std::make_unique<Avatar>(QStringLiteral("同"), m_server.url(QStringLiteral("/slow")),
                                               Organic::sage200, Organic::sage800, 40);
        const qsizetype before = m_server.count("/slow");
        avatar->show();
        QTRY_COMPARE(m_server.count("/slow"), before + 1);
        // The avatar is still loading, so the fetch is in flight when the avatar goes.
        QVERIFY(avatar->isLoadingPicture());
        avatar.reset();
        m_server.release();
        QTest::qWait(50); // the answer arrives for nobody
        // The answer arrived after its last waiter left, so nothing was cached.
        QCOMPARE(pictures.source.cachedCount(), 0);
    }

private:
    PictureServer m_server;
    // A second picture host on its own port, the target of the cross-port redirect.
    PictureServer m_otherPort;
    // Created in initTestCase and destroyed in cleanupTestCase.
    std::unique_ptr<StudyService> m_service;
};

ORVANE_TEST_MAIN(TestPictureSource)
#include "tst_picturesource.moc"
