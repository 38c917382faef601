/*
 * A waiting indicator whose dot positions are a pure function of elapsed time: pose() maps a dot
 * index and milliseconds to a vertical offset and opacity, and paintEvent draws each dot at its
 * currentPose on a shadowed chip. An ElapsedClock exists only while the widget is shown and motion
 * is allowed; it stores the elapsed time and repaints. Hiding deletes the clock and resets the
 * time, so each showing starts the wave again from the first dot.
 */
#include "design/chat/TypingDots.h"

#include "design/Organic.h"
#include "design/OrganicShadow.h"
#include "design/chat/BubbleShape.h"

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPainter>

#include <cmath>
#include <functional>

namespace {

constexpr qreal chipRadius = 22;
constexpr int dotsPadX = 16;
constexpr int dotsPadY = 14;

// An endless animation that only reports how long it has run, so every dot's swing is a
// function of one time and the animation clock of the process (a test's, too) drives it.
class ElapsedClock : public QAbstractAnimation
{
public:
    ElapsedClock(std::function<void(int)> onTime, QObject *parent)
        : QAbstractAnimation(parent)
        , m_onTime(std::move(onTime))
    {}
    // A duration of -1 keeps the animation running until it is stopped.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override { m_onTime(currentTime); }

private:
    std::function<void(int)> m_onTime;
};

} // namespace

TypingDots::TypingDots(bool reducedMotion, const QColor &background, QWidget *parent)
    : QWidget(parent)
    , m_reducedMotion(reducedMotion)
    , m_background(background)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TypingDots::Pose TypingDots::pose(int dot, qint64 elapsedMs, bool reducedMotion)
{
    if (reducedMotion)
        return {};
    // Each dot starts staggerMs after the one before; until then it rests.
    const qint64 since = elapsedMs - qint64(dot) * staggerMs;
    if (since <= 0)
        return {};
    // Up in one swing, back down in the next, for as long as the dots are shown.
    const qint64 inCycle = since % (2 * swingMs);
    // With swingMs 450 and a dot 600 ms into its motion, inCycle is 600, past one swing, so way =
    // (900 - 600) / 450 = 0.667, on the way down.
    const qreal way = inCycle <= swingMs ? qreal(inCycle) / swingMs : qreal(2 * swingMs - inCycle) / swingMs;
    const qreal eased = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(way);
    // At eased 1 the dot is 5 up at full opacity; at 0 it rests at 0.6.
    return {-lift * eased, restingOpacity + (1 - restingOpacity) * eased};
}

QSize TypingDots::sizeHint() const
{
    const QMargins room = OrganicShadow::margins(Organic::shadowSm);
    // Three dots of 7 with two gaps of 5 make 31, plus 32 of padding: 63 wide and 35 high before
    // the shadow room is added.
    const int width = int(std::ceil(dotCount * dotSize + (dotCount - 1) * spacing)) + 2 * dotsPadX;
    const int height = int(std::ceil(dotSize)) + 2 * dotsPadY;
    return QSize(width, height).grownBy(room);
}

void TypingDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = QRectF(rect()).marginsRemoved(QMarginsF(OrganicShadow::margins(Organic::shadowSm)));
    OrganicShadow::paint(painter, chip, chipRadius, Organic::shadowSm);
    painter.fillPath(BubbleShape::smoothRect(chip, chipRadius, chipRadius, chipRadius, chipRadius), m_background);

    const qreal rowWidth = dotCount * dotSize + (dotCount - 1) * spacing;
    // The row of dots is centred in the chip.
    qreal x = chip.center().x() - rowWidth / 2;
    const qreal y = chip.center().y() - dotSize / 2;
    painter.setPen(Qt::NoPen);
    for (int dot = 0; dot < dotCount; ++dot) {
        const Pose now = currentPose(dot);
        painter.setOpacity(now.opacity);
        painter.setBrush(Organic::accent400);
        painter.drawEllipse(QRectF(x, y + now.offset, dotSize, dotSize));
        x += dotSize + spacing;
    }
}

void TypingDots::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Still dots need no clock at all.
    if (m_reducedMotion || m_clock)
        return;
    // The clock is a child of the widget and writes the elapsed time before each repaint.
    m_clock = new ElapsedClock(
        [this](int ms) {
            m_elapsedMs = ms;
            update();
        },
        this);
    m_clock->start();
}

void TypingDots::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_clock) {
        m_clock->stop();
        delete m_clock;
        m_clock = nullptr;
        // Reset to 0 so the next showing starts with every dot at rest.
        m_elapsedMs = 0;
    }
}
