/*
 * Tests ZoomModel, which holds zoom and pan state for pinch, drag, double-click and step gestures
 * on an 800×600 canvas, and ZoomCanvas, the widget that feeds mouse, wheel and buttons into such a
 * model and places its content. Each model row is a list of gestures applied in order to a fresh
 * model, then checked for scale, pan offset, percent text and which zoom buttons are enabled, plus
 * a bound that the pan never exceeds half the magnified overflow. A pinch or drag in progress
 * shows in scale and offset at once and is committed on release, and the next gesture builds on
 * the committed value.
 */
#include "common/TestMain.h"
#include "design/media/ZoomCanvas.h"
#include "design/media/ZoomModel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace {

// Every gesture gets the same canvas size, and the offset bound in model uses the same 800 and
// 600.
const QSizeF canvas(800, 600);

using Gesture = std::function<void(ZoomModel &)>;

Gesture pinchTo(qreal magnification)
{
    // The magnification is relative to the zoom stored when the pinch began.
    return [magnification](ZoomModel &m) { m.pinchChanged(magnification, canvas); };
}
Gesture releasePinch()
{
    return [](ZoomModel &m) { m.pinchEnded(canvas); };
}
Gesture doubleClick()
{
    return [](ZoomModel &m) { m.doubleClicked(canvas); };
}
Gesture drag(QPointF by)
{
    return [by](ZoomModel &m) { m.dragChanged(by, canvas); };
}
Gesture endDrag()
{
    return [](ZoomModel &m) { m.dragEnded(canvas); };
}
Gesture step(qreal delta)
{
    return [delta](ZoomModel &m) { m.step(delta, canvas); };
}
// A pinch to `scale` from rest at 1, released: the way to any zoom.
QList<Gesture> zoomedTo(qreal scale)
{
    // Releasing commits the pinch, so the next gesture starts from scale.
    return {pinchTo(scale), releasePinch()};
}

} // namespace

// Lets QList<Gesture> be a QTest data column.
Q_DECLARE_METATYPE(QList<Gesture>)

class TestZoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void model_data()
    {
        QTest::addColumn<QList<Gesture>>("gestures");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("canZoomOut");
        QTest::addColumn<bool>("canZoomIn");

        // Without a release the scale is still clamped during the pinch: 0.6 reads as 1.
        QTest::newRow("pinch below 1 stays at 1")
            << QList<Gesture>{pinchTo(0.6)} << 1.0 << QPointF() << "100%" << false << true;
        QTest::newRow("pinch past 5 stops at 5")
            << QList<Gesture>{pinchTo(7)} << 5.0 << QPointF() << "500%" << true << false;
        // 2 × 0.52 = 1.04 is under the rest threshold, so the release springs back to 1 and drops
        // the pan.
        QTest::newRow("released at 1.04 springs back, centred")
            << (zoomedTo(2) << drag({50, 40}) << endDrag() << pinchTo(0.52) << releasePinch()) << 1.0 << QPointF()
            << "100%" << false << true;
        QTest::newRow("released at 1.05 stays") << zoomedTo(1.05) << 1.05 << QPointF() << "105%" << true << true;
        // Double-clicking above rest but near it zooms in to 2.5.
        QTest::newRow("double click at 1.05 zooms in")
            << (zoomedTo(1.05) << doubleClick()) << 2.5 << QPointF() << "250%" << true << true;
        // 2 × 0.53 = 1.06 stays, and a double click from there goes back to 1, centred.
        QTest::newRow("double click at 1.06 returns, centred")
            << (zoomedTo(2) << drag({100, 80}) << endDrag() << pinchTo(0.53) << releasePinch() << doubleClick()) << 1.0
            << QPointF() << "100%" << false << true;
        // At 2.5 the pan limit is 800 × 1.5 / 2 = 600 across and 600 × 1.5 / 2 = 450 down, so the
        // huge drag stops there.
        QTest::newRow("pan stops at the picture's edge")
            << (zoomedTo(2.5) << drag({5000, -5000})) << 2.5 << QPointF(600, -450) << "250%" << true << true;
        QTest::newRow("pan reaches the other edge")
            << (zoomedTo(2.5) << drag({-599, 449}) << endDrag()) << 2.5 << QPointF(-599, 449) << "250%" << true << true;
        // At scale 1 the pan limit is 0, so any drag is cancelled out.
        QTest::newRow("drag at 1 moves nothing")
            << QList<Gesture>{drag({120, 90}), endDrag()} << 1.0 << QPointF() << "100%" << false << true;
        // Steps add their delta: 1.3 − 0.5 = 0.8, clamped to 1.
        QTest::newRow("minus from 1.3 stops at 1")
            << (zoomedTo(1.3) << step(-0.5)) << 1.0 << QPointF() << "100%" << false << true;
        // 4.8 + 0.5 = 5.3, clamped to 5.
        QTest::newRow("plus from 4.8 stops at 5")
            << (zoomedTo(4.8) << step(0.5)) << 5.0 << QPointF() << "500%" << true << false;
        QTest::newRow("1.25 reads 125%") << zoomedTo(1.25) << 1.25 << QPointF() << "125%" << true << true;
        // At 3 the limits are 800 and 600, which the drag reaches; stepping to 2.5 shrinks them to
        // 600 and 450 and the pan is pulled in to match.
        QTest::newRow("zooming out pulls the pan back in")
            << (zoomedTo(3) << drag({800, 600}) << endDrag() << step(-0.5)) << 2.5 << QPointF(600, 450) << "250%"
            << true << true;
        // Without a release, 2 × 1.5 already reads as 3.
        QTest::newRow("a new pinch multiplies the stored zoom")
            << (zoomedTo(2) << pinchTo(1.5)) << 3.0 << QPointF() << "300%" << true << true;
        // The first drag's 100 across is committed; the second, still under way, adds 50 and 20 on
        // top.
        QTest::newRow("a new drag adds to the stored pan")
            << (zoomedTo(3) << drag({100, 0}) << endDrag() << drag({50, 20})) << 3.0 << QPointF(150, 20) << "300%"
            << true << true;
    }
    void model()
    {
        QFETCH(QList<Gesture>, gestures);
        ZoomModel zoom;
        for (const Gesture &gesture : gestures)
            gesture(zoom);
        QTEST(zoom.scale(), "scale");
        QTEST(zoom.offset(), "offset");
        QTEST(zoom.percentText(), "percent");
        QTEST(zoom.canZoomOut(), "canZoomOut");
        QTEST(zoom.canZoomIn(), "canZoomIn");
        // Checks the same bound for every row: the pan never passes half of the canvas's extra
        // size at the current scale.
        QVERIFY(std::abs(zoom.offset().x()) <= 800 * (zoom.scale() - 1) / 2);
        QVERIFY(std::abs(zoom.offset().y()) <= 600 * (zoom.scale() - 1) / 2);
    }

    // The double click and the buttons settle with the spring, or at once with reduce motion;
    // the buttons disable themselves at the ends of the range.
    void canvasSettles_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("spring") << false;
        QTest::newRow("reduce motion") << true;
    }
    void canvasSettles()
    {
        QFETCH(bool, reduceMotion);
        // The second argument turns reduce motion on or off.
        ZoomCanvas canvas(new QWidget, reduceMotion);
        canvas.resize(800, 600);
        canvas.show();
        QSignalSpy settled(&canvas, &ZoomCanvas::settled);
        QVERIFY(!canvas.zoomOutButton()->isEnabled());

        // A double click at the centre takes the zoom from 1 to 2.5.
        QTest::mouseDClick(&canvas, Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(canvas.percentLabel()->text(), QStringLiteral("250%"));
        for (int i = 0; i < 6; ++i) // 2.5 → 5 in five steps; the sixth finds the button disabled
            canvas.zoomInButton()->click();
        QCOMPARE(canvas.percentLabel()->text(), QStringLiteral("500%"));
        QVERIFY(!canvas.zoomInButton()->isEnabled());
        QVERIFY(canvas.zoomOutButton()->isEnabled());
        // One settled for the double click and one for each of the five clicks that changed the
        // zoom.
        QCOMPARE(settled.count(), 6);
        for (const QList<QVariant> &signal : settled)
            QCOMPARE(signal.at(0).toBool(), !reduceMotion);
        if (reduceMotion) // nothing trails: the picture is where the model is
            QCOMPARE(canvas.shownScale(), 5.0);
    }

    // The content fills the canvas, magnified about the centre and moved by the pan.
    void canvasPlacesTheContent()
    {
        auto *content = new QWidget;
        ZoomCanvas canvas(content, true);
        canvas.resize(800, 600);
        canvas.show();
        // At scale 1 the content covers the canvas exactly.
        QCOMPARE(content->geometry(), QRect(0, 0, 800, 600));
        QTest::mouseDClick(&canvas, Qt::LeftButton, {}, QPoint(400, 300));
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(400, 300));
        QTest::mouseMove(&canvas, QPoint(402, 301)); // within the slop: no drag yet
        QCOMPARE(canvas.model().offset(), QPointF());
        QTest::mouseMove(&canvas, QPoint(500, 250));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(500, 250));
        // The drag from (400, 300) to (500, 250) pans by (100, −50).
        QCOMPARE(canvas.model().offset(), QPointF(100, -50));
        // At 2.5 the content is 2000×1500, centred at (−600, −450) and then shifted by the pan.
        QCOMPARE(content->geometry(), QRect(-600 + 100, -450 - 50, 2000, 1500));
    }

    // The wheel zooms like a pinch, as the sheet's hint says, with Ctrl held or without.
    void wheelZooms_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("wheel alone") << Qt::KeyboardModifiers();
        QTest::newRow("with Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void wheelZooms()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        ZoomCanvas canvas(new QWidget, true);
        canvas.resize(800, 600);
        canvas.show();
        const auto wheel = [&](int units) {
            // An angle delta of 240 is two notches, with no pixel delta.
            QWheelEvent event(QPointF(400, 300), canvas.mapToGlobal(QPointF(400, 300)), {}, QPoint(0, units),
                              Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&canvas, &event);
        };
        wheel(240);
        QVERIFY(canvas.model().scale() > 1.3);
        // Waits until the wheel's zoom is committed, so the stored scale catches up with the shown
        // one.
        QTRY_COMPARE(canvas.model().storedScale(), canvas.model().scale());
        // A large turn back zooms out, and the scale stops at 100%.
        wheel(-2400);
        QCOMPARE(canvas.percentLabel()->text(), QStringLiteral("100%"));
    }

    // A fine wheel or a touchpad zooms in from 100% in small steps: the whole sequence is one
    // pinch, released at its end (the touchpad's end of scrolling, or a pause of the wheel), not
    // a pinch per step that springs back below the rest threshold.
    void wheelSequenceIsOnePinch_data()
    {
        QTest::addColumn<bool>("phased");
        QTest::newRow("touchpad, with scroll phases") << true;
        QTest::newRow("fine-step wheel, no phases") << false;
    }

    void wheelSequenceIsOnePinch()
    {
        QFETCH(bool, phased);
        ZoomCanvas canvas(new QWidget, true);
        canvas.resize(800, 600);
        canvas.show();
        QSignalSpy settled(&canvas, &ZoomCanvas::settled);
        const auto wheel = [&](int units, Qt::ScrollPhase phase) {
            QWheelEvent event(QPointF(400, 300), canvas.mapToGlobal(QPointF(400, 300)), QPoint(0, units),
                              QPoint(0, units), Qt::NoButton, {}, phased ? phase : Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&canvas, &event);
        };
        wheel(0, Qt::ScrollBegin);
        for (int i = 0; i < 4; ++i)
            wheel(16, Qt::ScrollUpdate); // each step alone magnifies by under 3%
        QVERIFY(canvas.model().scale() > 1.05);
        QCOMPARE(canvas.model().storedScale(), 1.0); // still one pinch under way
        wheel(0, Qt::ScrollEnd);
        // QTRY waits for the single settle, after ScrollEnd or after the pause of an unphased
        // wheel.
        QTRY_COMPARE(settled.size(), 1);
        QVERIFY(canvas.model().scale() > 1.05);
        QCOMPARE(canvas.model().storedScale(), canvas.model().scale());

        // The next sequence starts from there; turning back past 100% stops at 100% at once.
        wheel(0, Qt::ScrollBegin);
        // The large reverse step drops the scale to 1 at once; the next small step lifts it above
        // 1 within the same pinch.
        wheel(-2400, Qt::ScrollUpdate);
        wheel(16, Qt::ScrollUpdate);
        QVERIFY(canvas.model().scale() > 1);
        wheel(0, Qt::ScrollEnd);
        QTRY_COMPARE(settled.size(), 2);
    }
};

ORVANE_TEST_MAIN(TestZoom)
#include "tst_zoom.moc"
