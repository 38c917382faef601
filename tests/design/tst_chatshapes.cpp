#include "common/AnimationClock.h"
#include "common/TestMain.h"
#include "design/Organic.h"
#include "design/OrganicShadow.h"
#include "design/chat/BubbleShape.h"
#include "design/chat/ChatBubble.h"
#include "design/chat/TypingDots.h"

#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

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

    // The student's bubble is the accent's with white text at the right edge, the other party's the
    // light neutral's with dark text at the left; what the area adds above and below keeps to the
    // same side. The text is shown as it is and selectable with the mouse only.
    void bubbleSides_data()
    {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("mine") << true << QColor(Organic::accent) << QColor(Qt::white);
        QTest::newRow("theirs") << false << QColor(Organic::neutral100) << QColor(Organic::neutral800);
    }
    void bubbleSides()
    {
        QFETCH(bool, mine);
        QFETCH(QColor, fill);
        QFETCH(QColor, ink);
        QWidget chat;
        auto *column = new QVBoxLayout(&chat);
        column->setContentsMargins(0, 0, 0, 0);
        auto *message = new ChatBubble(mine, 400, 4);
        const QString text = QStringLiteral("<b>半衰期</b> & 清除率");
        message->setText(text);
        auto *above = new QLabel(QStringLiteral("名字"));
        auto *below = new QLabel(QStringLiteral("08:05"));
        message->addAbove(above);
        message->addBelow(below);
        column->addWidget(message);
        column->addStretch(1);
        chat.resize(700, 400);
        chat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat));

        // How far each piece stands from the speaker's edge of the chat.
        const auto fromEdge = [&](QWidget *piece) {
            const QRect r(piece->mapTo(&chat, QPoint()), piece->size());
            return mine ? chat.width() - 1 - r.right() : r.left();
        };
        QWidget *bubble = message->bubble();
        QCOMPARE(fromEdge(bubble), 0);
        QCOMPARE(fromEdge(above), 0);
        QCOMPARE(fromEdge(below), 0);
        QVERIFY2(bubble->width() < chat.width() / 2, qPrintable(QString::number(bubble->width())));
        QVERIFY(above->mapTo(&chat, QPoint()).y() < bubble->mapTo(&chat, QPoint()).y());
        QVERIFY(below->mapTo(&chat, QPoint()).y() > bubble->mapTo(&chat, QPoint()).y());

        // The fill just inside the top edge, above the text.
        const QImage picture = bubble->grab().toImage();
        const qreal scale = picture.devicePixelRatio();
        const QPoint inside(int(bubble->width() / 2 * scale),
                            int((OrganicShadow::margins(Organic::shadowSm).top() + 3) * scale));
        QCOMPARE(picture.pixelColor(inside).rgb(), fill.rgb());
        QCOMPARE(message->textView()->palette().color(QPalette::Text), ink);
        QCOMPARE(message->textView()->toPlainText(), text);
        QCOMPARE(message->textView()->textInteractionFlags(), Qt::TextSelectableByMouse);
    }

    // A chat narrower than the bubble's limit wraps a long message at its own width, and the bubble
    // grows to show every line.
    void bubbleNarrowsWithTheChat()
    {
        QWidget chat;
        auto *column = new QVBoxLayout(&chat);
        column->setContentsMargins(0, 0, 0, 0);
        auto *message = new ChatBubble(false, 400, 4);
        message->setText(QString(120, QChar(u'药')));
        column->addWidget(message);
        column->addStretch(1);
        chat.resize(240, 900);
        chat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat));
        QVERIFY2(message->bubble()->width() <= 240, qPrintable(QString::number(message->bubble()->width())));
        QTextEdit *view = message->textView();
        QTRY_VERIFY2(view->height() >= view->document()->size().height() &&
                         view->height() > 5 * view->fontMetrics().height(),
                     qPrintable(QStringLiteral("%1 / %2").arg(view->height()).arg(view->document()->size().height())));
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
