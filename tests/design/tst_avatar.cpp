/*
 * Tests the Avatar widget: its accessible name, how it sizes and cuts its initials, where its
 * online dot sits, and when it asks for a picture. The fetching tests build a HandSource. It
 * records every address asked for, and either answers at once from its atHand table or hands back
 * a pending PictureRequest that the test finishes itself. Each fetching test builds its own
 * source, so asked and waiting start empty. Pending requests are held through QPointer, so a test
 * can see that a request was destroyed once the avatar stopped waiting for it.
 */
#include "common/TestMain.h"
#include "common/TestMetaTypes.h"
#include "design/Avatar.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PictureSource.h"

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// An 8×8 opaque red image by default, which is enough to count as a picture.
QImage picture(QSize size = {8, 8})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// A source under the test's hand: addresses in `atHand` are answered at once, every other request
// waits until the test finishes it.
class HandSource : public PictureSource
{
public:
    // Registers itself through PictureSource::install on construction.
    HandSource() { install(this); }

    // Every address requested, in order, including those answered from atHand; tests count it to
    // prove that an address is not asked for twice.
    QStringList asked;
    QHash<QString, QImage> atHand;
    // Requests handed out unanswered; a QPointer reads null once its request object is destroyed.
    QList<QPointer<PictureRequest>> waiting;

    // The address is recorded first, so asked grows even for instant answers. Any atHand entry is
    // returned already answered, even a null QImage. Otherwise a fresh request goes to the caller
    // and is also tracked in waiting.
    std::unique_ptr<PictureRequest> request(const QString &address) override
    {
        asked.append(address);
        if (atHand.contains(address))
            return PictureRequest::answered(atHand.value(address));
        auto request = std::make_unique<PictureRequest>();
        waiting.append(request.get());
        return request;
    }
};

// A 40-point avatar with one-character initials and sage colours; the address may be absent or
// empty.
std::unique_ptr<Avatar> avatar(const std::optional<QString> &address)
{
    return std::make_unique<Avatar>(QStringLiteral("同"), address, Organic::sage200, Organic::sage800, 40);
}

} // namespace

class TestAvatar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The label is the name followed by 的头像, or 用户头像 without a name; markup in the name must come
    // back as the same characters.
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
        // No address, not online (false), then the accessible name.
        Avatar avatar(QStringLiteral("甲"), std::nullopt, Organic::sage200, Organic::sage800, 40, false, name);
        QCOMPARE(avatar.accessibleName(), label);
    }

    void initialsShrinkThenCut()
    {
        Avatar fits(QStringLiteral("AB"), std::nullopt, Organic::sage200, Organic::sage800, 40);
        // Initials that fit use 0.32 of the diameter: 40 × 0.32 = 12.8.
        QCOMPARE(OrganicFont::designSize(fits.initialsFont()), 40 * 0.32);
        QCOMPARE(fits.displayedInitials(), QStringLiteral("AB"));

        // Wider than the circle: shrink, but never below 0.7 of the size, then cut on one line.
        const QString many = QStringLiteral("WWWWWWWWWW");
        Avatar cut(many, std::nullopt, Organic::sage200, Organic::sage800, 24);
        // Checked with a tolerance because the expected value, 24 × 0.32 × 0.7 = 5.376, is a
        // floating product.
        QVERIFY(qAbs(OrganicFont::designSize(cut.initialsFont()) - 24 * 0.32 * 0.7) < 1e-9);
        QVERIFY(cut.displayedInitials() != many);
        QVERIFY(!cut.displayedInitials().contains(u'\n'));
        QVERIFY(QFontMetricsF(cut.initialsFont()).horizontalAdvance(cut.displayedInitials()) <= 24);
    }

    void onlineDot()
    {
        Avatar avatar(QStringLiteral("甲"), std::nullopt, Organic::sage200, Organic::sage800, 40, true);
        const QRectF dot = avatar.dotRect();
        // The dot's width is 40 × 0.28 = 11.2.
        QCOMPARE(dot.width(), 40 * 0.28);
        QCOMPARE(dot.right(), 41.0); // 1 point past the corner
        QCOMPARE(dot.bottom(), 41.0);
        // The dot and its ring stay inside the widget.
        QVERIFY(dot.right() + Avatar::dotRing / 2 <= avatar.width());
    }

    void asksOnlyOnceShown()
    {
        HandSource source;
        const auto hidden = avatar(QStringLiteral("https://a/1.png"));
        QVERIFY(source.asked.isEmpty()); // nothing is fetched for an avatar nobody sees
        // Showing, hiding and showing again must still produce exactly one request.
        hidden->show();
        hidden->hide();
        hidden->show();
        QCOMPARE(source.asked, QStringList{QStringLiteral("https://a/1.png")});
        QVERIFY(hidden->isLoadingPicture());

        // Nothing to ask for: no address, or an empty one.
        const auto none = avatar(std::nullopt);
        none->show();
        const auto empty = avatar(QString());
        empty->show();
        // Still one: neither the absent nor the empty address may be asked for.
        QCOMPARE(source.asked.size(), 1);
        QVERIFY(!none->isLoadingPicture() && !empty->isLoadingPicture());
    }

    void showsThePictureWhenItArrives()
    {
        HandSource source;
        const auto shown = avatar(QStringLiteral("https://a/1.png"));
        QSignalSpy changes(shown.get(), &Avatar::pictureChanged);
        shown->show();
        QVERIFY(!shown->hasPicture());
        // Finishing the pending request with a 400×300 image must show it and emit pictureChanged
        // exactly once.
        source.waiting.first()->finish(picture({400, 300}));
        QVERIFY(shown->hasPicture());
        QVERIFY(!shown->isLoadingPicture());
        QCOMPARE(changes.count(), 1);

        // A new address drops the picture at once and asks for the new one.
        shown->setAvatarURL(QStringLiteral("https://a/2.png"));
        QVERIFY(!shown->hasPicture());
        QCOMPARE(changes.count(), 2);
        QCOMPARE(source.asked.last(), QStringLiteral("https://a/2.png"));
        QTest::qWait(0); // the finished request goes on the next turn of the loop
        // waiting.first() was the request for the first address; once it is deleted, its QPointer
        // reads null.
        QVERIFY(!source.waiting.first());
    }

    void aPictureAtHandShowsWithoutWaiting()
    {
        HandSource source;
        source.atHand.insert(QStringLiteral("https://a/1.png"), picture());
        const auto shown = avatar(QStringLiteral("https://a/1.png"));
        shown->show();
        QVERIFY(shown->hasPicture());
        QVERIFY(!shown->isLoadingPicture());
    }

    void failuresKeepTheInitials()
    {
        HandSource source;
        // A null QImage at hand answers at once, but with nothing to show.
        source.atHand.insert(QStringLiteral("https://refused"), QImage());
        const auto refused = avatar(QStringLiteral("https://refused"));
        QSignalSpy refusedChanges(refused.get(), &Avatar::pictureChanged);
        refused->show();
        QVERIFY(!refused->hasPicture() && !refused->isLoadingPicture());

        const auto failed = avatar(QStringLiteral("https://a/1.png"));
        QSignalSpy failedChanges(failed.get(), &Avatar::pictureChanged);
        failed->show();
        // Finishing with an empty image is a failure; loading must end without a picture.
        source.waiting.first()->finish({});
        QVERIFY(!failed->hasPicture() && !failed->isLoadingPicture());
        // Neither failure may emit pictureChanged.
        QCOMPARE(refusedChanges.count() + failedChanges.count(), 0);
        // A failed address is not asked again while it stays the avatar's.
        failed->hide();
        failed->show();
        // Two asks in all, one per address; showing the failed avatar again adds none.
        QCOMPARE(source.asked.size(), 2);
    }

    // No HandSource is built here; the avatar must neither show a picture nor report loading.
    void withoutASourceTheInitialsStay()
    {
        const auto shown = avatar(QStringLiteral("https://a/1.png"));
        shown->show();
        QVERIFY(!shown->hasPicture());
        QVERIFY(!shown->isLoadingPicture());
    }

    void leavingDropsTheWait()
    {
        HandSource source;
        auto shown = avatar(QStringLiteral("https://a/1.png"));
        shown->show();
        QPointer<PictureRequest> wait = source.waiting.first();
        QVERIFY(wait);
        // Destroying the avatar must destroy its pending request.
        shown.reset();
        QVERIFY(!wait); // the source learns that nobody waits any more

        // The same when the address is taken away.
        auto other = avatar(QStringLiteral("https://a/2.png"));
        other->show();
        wait = source.waiting.last();
        // Clearing the address with std::nullopt must destroy the pending request too.
        other->setAvatarURL(std::nullopt);
        QVERIFY(!wait);
    }
};

ORVANE_TEST_MAIN(TestAvatar)
#include "tst_avatar.moc"
