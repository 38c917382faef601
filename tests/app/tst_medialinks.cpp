#include "app/MediaLinks.h"
#include "app/MediaPictureSource.h"
#include "app/ReduceMotion.h"
#include "common/Await.h"
#include "common/StudyService.h"
#include "common/StudyServiceTest.h"
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "design/media/Figure.h"
#include "design/media/FigureSheet.h"
#include "design/media/RemoteImage.h"
#include "design/media/ZoomCanvas.h"
#include "model/LessonRecords.h"
#include "network/APIClient.h"

#include <QAbstractButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

constexpr int loadLimitMs = 20000;

} // namespace

class TestMediaLinks : public SignedInServiceTest
{
    Q_OBJECT

    // The seeded lesson's figures: 0 on the storage host, 2 on "localhost".
    LessonContent::Asset seededAsset(std::size_t index)
    {
        const Endpoint seeded{QStringLiteral("lessons/l_tablet_coating")};
        const Lesson lesson = await(APIClient::shared().send<Lesson>(seeded));
        return lesson.content->assets->at(index);
    }

    // What a figure of the seeded lesson is given, as the lesson reader passes it.
    static Figure::Content figureOf(const LessonContent::Asset &asset, std::optional<QString> sourceName = std::nullopt)
    {
        return {asset.url, std::move(sourceName), asset.page, asset.alt};
    }

    std::size_t objectRequests()
    {
        std::size_t count = 0;
        for (const Json &entry : service->log())
            count += entry.value("path", std::string()).starts_with("/_objects/");
        return count;
    }

    // The build's gate and motion wish, with a picture source of the test's own: the shared one
    // keeps what it fetched, and a link signed within the same second would come from memory.
    static FigureSource freshSource(MediaPictureSource &pictures)
    {
        FigureSource source = MediaLinks::figureSource();
        source.pictures = &pictures;
        return source;
    }

    static void waitForPicture(const Figure &figure)
    {
        QVERIFY(figure.image());
        if (figure.image()->phase() == RemoteImage::Phase::Loading) {
            QSignalSpy ended(figure.image(), &RemoteImage::phaseChanged);
            QVERIFY(ended.wait(loadLimitMs));
        }
    }

private Q_SLOTS:
    void safeURL_data()
    {
        QTest::addColumn<std::optional<QString>>("link");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("accepted");
        const QString storage = QStringLiteral("storage.test");
        QTest::newRow("subdomain") << std::optional<QString>("https://cdn.storage.test/x.png") << storage << true;
        QTest::newRow("deep subdomain") << std::optional<QString>("https://a.b.c.storage.test/x") << storage << true;
        QTest::newRow("capitals") << std::optional<QString>("HTTPS://STORAGE.TEST/x") << storage << true;
        QTest::newRow("port, query and fragment")
            << std::optional<QString>("https://storage.test:8443/x?sig=1#p") << storage << true;
        QTest::newRow("plain http") << std::optional<QString>("http://storage.test/x") << storage << false;
        QTest::newRow("label glued in front")
            << std::optional<QString>("https://evilstorage.test/x") << storage << false;
        QTest::newRow("domain followed by another")
            << std::optional<QString>("https://storage.test.evil/x") << storage << false;
        QTest::newRow("trailing dot") << std::optional<QString>("https://storage.test./x") << storage << false;
        QTest::newRow("elsewhere") << std::optional<QString>("https://example.com/x") << storage << false;
        QTest::newRow("empty") << std::optional<QString>("") << storage << false;
        QTest::newRow("no link") << std::optional<QString>() << storage << false;
        QTest::newRow("not a link") << std::optional<QString>("原课件第三页") << storage << false;
        QTest::newRow("no scheme") << std::optional<QString>("storage.test/x") << storage << false;
        QTest::newRow("file") << std::optional<QString>("file:///etc/passwd") << storage << false;
        // The bundled local service: its object store is this machine, over http.
        QTest::newRow("loopback storage over http")
            << std::optional<QString>("http://127.0.0.1:8765/_objects/k") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("loopback storage, other name")
            << std::optional<QString>("http://localhost:8765/_objects/k") << QStringLiteral("127.0.0.1") << false;
    }
    void safeURL()
    {
        QFETCH(std::optional<QString>, link);
        QFETCH(QString, domain);
        QFETCH(bool, accepted);
        const std::optional<QUrl> url = MediaLinks::safeURL(link, domain);
        QCOMPARE(url.has_value(), accepted);
        if (accepted) // handed back as written, nothing normalised away
            QCOMPARE(url->toString(QUrl::FullyEncoded).toLower(), link->toLower());
    }

    // A figure linked outside the storage host is never requested: the placeholder in the
    // article, a disabled link in compact form.
    void refusedFigureIsNeverRequested()
    {
        const LessonContent::Asset elsewhere = seededAsset(2);
        QVERIFY(elsewhere.url->startsWith(QStringLiteral("http://localhost:")));
        service->clearLog();

        Figure figure(figureOf(elsewhere, QStringLiteral("第五章 片剂.pdf")), false, MediaLinks::figureSource());
        Figure compact(figureOf(elsewhere, QStringLiteral("第五章 片剂.pdf")), true, MediaLinks::figureSource());
        figure.show();
        QVERIFY(figure.showsPlaceholder());
        QVERIFY(!figure.button());
        QVERIFY(!compact.button()->isEnabled());
        compact.button()->click();
        QVERIFY(!compact.sheet());
        QCoreApplication::processEvents();
        QCOMPARE(objectRequests(), std::size_t(0));
    }

    // The sheet's zoom settles as the app's reduce-motion setting says: at once while it is on,
    // with the spring while it is off.
    void zoomSettleFollowsReduceMotion_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void zoomSettleFollowsReduceMotion()
    {
        QFETCH(bool, reduce);
        ReduceMotion::setOn(reduce);
        const auto restore = qScopeGuard([] { ReduceMotion::setOn(false); });
        MediaPictureSource pictures(APIClient::shared().network());
        Figure figure(figureOf(seededAsset(0)), false, freshSource(pictures));
        figure.show();
        figure.openSheet();
        QVERIFY(figure.sheet());
        ZoomCanvas *canvas = figure.sheet()->canvas();
        canvas->resize(800, 600);
        QSignalSpy settled(canvas, &ZoomCanvas::settled);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(settled.size(), 1);
        QCOMPARE(settled.first().at(0).toBool(), !reduce); // animated
        figure.sheet()->close();
    }

    // The signed link is fetched as a plain web image: the signed-in client's bearer token and
    // its headers stay home.
    void acceptedFigureLoadsWithoutTheBearer()
    {
        MediaPictureSource pictures(APIClient::shared().network());
        Figure figure(figureOf(seededAsset(0)), false, freshSource(pictures));
        figure.show();
        waitForPicture(figure);
        QCOMPARE(figure.image()->phase(), RemoteImage::Phase::Loaded);
        QVERIFY(!figure.showsPlaceholder());

        const std::vector<Json> fetched = service->requestsTo(QStringLiteral(".png"), "GET");
        QCOMPARE(fetched.size(), std::size_t(1));
        QVERIFY(!StudyService::hasHeader(fetched.front(), "authorization"));
        QVERIFY(!StudyService::hasHeader(fetched.front(), "cookie"));
    }

    // A signed link that answers with a redirect leads nowhere: the picture fails and the
    // target is never asked for.
    void redirectIsNotFollowed()
    {
        const LessonContent::Asset first = seededAsset(0);
        const LessonContent::Asset second = seededAsset(1);
        service->clearLog();
        service->fault({{"method", "GET"},
                        {"path", QUrl(*first.url).path(QUrl::FullyEncoded).toStdString()},
                        {"status", 302},
                        {"headers", {{"Location", second.url->toStdString()}}}});

        MediaPictureSource pictures(APIClient::shared().network());
        Figure figure(figureOf(first), false, freshSource(pictures));
        figure.show();
        waitForPicture(figure);
        QCOMPARE(figure.image()->phase(), RemoteImage::Phase::Failed);
        QVERIFY(figure.showsPlaceholder());
        QCOMPARE(objectRequests(), std::size_t(1));
    }
};

ORVANE_TEST_MAIN(TestMediaLinks)
#include "tst_medialinks.moc"
