#include "common/AnimationClock.h"
#include "common/TestMain.h"
#include "design/chat/BubbleShape.h"
#include "design/chat/TypingDots.h"
#include "design/Organic.h"

#include <QTest>

#include <chrono>

using namespace std::chrono_literals;
using Pose = TypingDots::Pose;

Q_DECLARE_METATYPE(Pose)

class TestChatShapes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the bottom corner on the speaker's side is the small one; the outline stays inside
    // its rectangle.
    void bubbleCorners_data()
    {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("inside");
        const QRectF r(0, 0, 200, 80);
        const qreal in = 4; // inside an 8 corner, outside a 26 one
        const auto rows = [&](bool mine, const char *who) {
            const auto name = [who](const char *corner) { return QByteArray(who) + ": " + corner; };
            QTest::newRow(name("top left")) << mine << QPointF(r.left() + in, r.top() + in) << false;
            QTest::newRow(name("top right")) << mine << QPointF(r.right() - in, r.top() + in) << false;
            QTest::newRow(name("bottom right")) << mine << QPointF(r.right() - in, r.bottom() - in) << mine;
            QTest::newRow(name("bottom left")) << mine << QPointF(r.left() + in, r.bottom() - in) << !mine;
            QTest::newRow(name("middle of an edge")) << mine << QPointF(r.center().x(), r.bottom() - 0.5) << true;
        };
        rows(true, "student");
        rows(false, "assistant");
    }
    void bubbleCorners()
    {
        QFETCH(bool, mine);
        QFETCH(QPointF, point);
        QFETCH(bool, inside);
        const QRectF rect(0, 0, 200, 80);
        const QPainterPath path = BubbleShape(mine).path(rect);
        QCOMPARE(path.contains(point), inside);
        QVERIFY(rect.contains(path.boundingRect()));
    }

    // A tiny bubble still closes: the corners give way rather than cross.
    void tinyBubble()
    {
        const QPainterPath path = BubbleShape(false).path(QRectF(0, 0, 20, 10));
        QVERIFY(QRectF(0, 0, 20, 10).contains(path.boundingRect()));
        QVERIFY(path.contains(QPointF(10, 5)));
    }

    // The dots swing up and brighten one after the other, each later by its stagger; reduced
    // motion keeps all of them at rest.
    void dotPoses_data()
    {
        QTest::addColumn<int>("dot");
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<Pose>("pose");
        const Pose rest{0, 0.6};
        const Pose top{-5, 1};
        QTest::newRow("first dot at the start") << 0 << 0 << false << rest;
        QTest::newRow("first dot at the top") << 0 << 450 << false << top;
        QTest::newRow("first dot back down") << 0 << 900 << false << rest;
        QTest::newRow("second dot waits its stagger") << 1 << 150 << false << rest;
        QTest::newRow("second dot at the top") << 1 << 600 << false << top;
        QTest::newRow("third dot at the top") << 2 << 750 << false << top;
        QTest::newRow("third dot, next swing up") << 2 << 1650 << false << top;
        QTest::newRow("reduced motion at the top's time") << 0 << 450 << true << rest;
        QTest::newRow("reduced motion later") << 2 << 5000 << true << rest;
    }
    void dotPoses()
    {
        QFETCH(int, dot);
        QFETCH(int, ms);
        QFETCH(bool, reduced);
        QFETCH(Pose, pose);
        const Pose got = TypingDots::pose(dot, ms, reduced);
        QVERIFY2(qFuzzyCompare(got.offset + 10, pose.offset + 10) && qFuzzyCompare(got.opacity, pose.opacity),
                 qPrintable(QStringLiteral("%1 / %2").arg(got.offset).arg(got.opacity)));
    }

    // On screen, the process's animation clock moves the dots; under reduced motion nothing does.
    void dotsFollowTheClock_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("full motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void dotsFollowTheClock()
    {
        QFETCH(bool, reduced);
        AnimationClock clock;
        TypingDots dots(reduced, Organic::bg);
        dots.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dots));
        clock.advanceBy(450ms);
        // Near the top of its swing, give or take a frame; or still at rest.
        if (reduced)
            QCOMPARE(dots.currentPose(0), (Pose{0, 0.6}));
        else
            QVERIFY2(dots.currentPose(0).opacity > 0.9, qPrintable(QString::number(dots.currentPose(0).opacity)));
    }
};

ORVANE_TEST_MAIN(TestChatShapes)
#include "tst_chatshapes.moc"
