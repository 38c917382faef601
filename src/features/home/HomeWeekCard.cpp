/*
 * Draws the week card: a ring that eases to the week's mastery percent beside a summary text, over
 * one column for each day bar. The card builds the ring and one HomeWeekBarColumn per bar when it
 * is constructed, and setData later pushes new values into them by position. Each column's private
 * Track paints from the column's m_bar and m_drawnHeight, and the ring paints from m_value; a
 * QVariantAnimation writes those values on every frame and asks for a repaint. With reduce motion
 * on, both jump straight to their targets. The ring sweeps only while the card counts as shown, so
 * a change made while it is hidden is kept for the next show.
 */
#include "features/home/HomeWeekCard.h"

#include "app/ReduceMotion.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/OrganicSurface.h"
#include "design/PlainLabel.h"
#include "design/text/ClampedText.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

QColor white(qreal opacity)
{
    // The ring, the track, the bars, today's outline and the labels are all drawn in white at some
    // opacity, over the accent fill that paintEvent lays down.
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// The ring's curve: fast out, a long soft landing (control points (0.16, 1) and (0.3, 1)).
QEasingCurve ringCurve()
{
    // The spline's start point is implicitly (0, 0), and this segment ends at (1, 1), so the sweep
    // lands exactly on its target when the duration runs out.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.16, 1), QPointF(0.3, 1), QPointF(1, 1));
    return curve;
}

} // namespace

HomeMasteryRing::HomeMasteryRing(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    // This matches sizeHint. The 6-point inset in paintEvent leaves a 92-point circle, and half of
    // the 11-point stroke (5.5) fits inside that inset.
    setFixedSize(104, 104);
    m_animation->setEasingCurve(ringCurve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toReal();
        update();
    });
}

// The percent text and the accessible name change at once, while the ring eases toward them. For
// example, percent 73 gives a target of 0.73.
void HomeMasteryRing::animateTo(qint64 percent, bool first)
{
    m_percent = percent;
    setAccessibleName(QStringLiteral("本周掌握度 ") + QString::number(percent) + QStringLiteral("%"));
    const qreal target = qreal(percent) / 100.0;
    // Stopping first keeps a sweep that is still running from writing m_value after the new start
    // value has been read from it. That start value is the current m_value, so a change that
    // arrives mid-sweep carries on from where the ring is, with no jump.
    m_animation->stop();
    if (ReduceMotion::isOn()) {
        m_value = target;
        update();
        return;
    }
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->setDuration(first ? firstSweepMs : changeSweepMs);
    m_animation->start();
}

void HomeMasteryRing::empty()
{
    m_animation->stop();
    m_value = 0;
    update();
}

void HomeMasteryRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // 6 points in from the frame, the stroke centred on the circle's edge.
    const QRectF circle = QRectF(rect()).adjusted(6, 6, -6, -6);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.28), 11, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    // A value below 0 draws as an empty ring and a value above 1 as a full ring. The text still
    // shows m_percent as given.
    const qreal fraction = std::clamp<qreal>(m_value, 0, 1);
    // At zero no arc is drawn at all, only the faint full track.
    if (fraction > 0) {
        painter.setPen(QPen(Qt::white, 11, Qt::SolidLine, Qt::RoundCap));
        // From 12 o'clock, clockwise: Qt's angles run counter-clockwise in 1/16 degree.
        painter.drawArc(circle, 90 * 16, -int(std::lround(fraction * 360 * 16)));
    }
    painter.setPen(Qt::white);
    painter.setFont(OrganicFont::fixedHeading(27));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_percent) + QStringLiteral("%"));
}

// The 16 × 74 track with the day's bar standing in it, and today's outline 2 points around it.
class HomeWeekBarColumn::Track : public QWidget
{
public:
    Track(HomeWeekBarColumn *column, QWidget *parent)
        : QWidget(parent)
        , m_column(column)
    {
        // The track is 3 points larger on each side. Today's outline path lies 2 points out from
        // the frame and its 2-point pen reaches 1 point further, so it ends exactly at the
        // widget's edge. For example, the frame runs from 3 to 19, the outline path from 1 to 21,
        // and the stroke from 0 to 22.
        setFixedSize(barWidth + 6, trackHeight + 6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(3, 3, barWidth, trackHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.24));
        painter.drawRoundedRect(frame, barWidth / 2.0, barWidth / 2.0);
        const bool today = m_column->bar().isToday;
        // A height outside 0 … 74, whether it comes from the data or from the animation, is held
        // inside the track.
        const qreal height = std::clamp<qreal>(m_column->drawnHeight(), 0, trackHeight);
        const QRectF bar(frame.left(), frame.bottom() - height, barWidth, height);
        painter.setBrush(today ? white(1) : white(0.62));
        // A short bar, for example one 6 points high, gets a radius of 3 so its corners never
        // exceed its own size. A bar taller than 16 points gets the full 8-point pill ends.
        const qreal radius = std::min<qreal>(barWidth, height) / 2.0;
        painter.drawRoundedRect(bar, radius, radius);
        if (today) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(white(0.55), 2));
            // 2 points outside the bar on every side: the stroke's centre runs 1 point further out.
            const QRectF ring = frame.adjusted(-2, -2, 2, 2);
            painter.drawRoundedRect(ring, ring.width() / 2.0, ring.width() / 2.0);
        }
    }

private:
    HomeWeekBarColumn *m_column;
};

HomeWeekBarColumn::HomeWeekBarColumn(const HomeWeekBar &bar, QWidget *parent)
    : QWidget(parent)
    , m_bar(bar)
    , m_drawnHeight(bar.height)
    , m_animation(new QVariantAnimation(this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7 - 3); // the track keeps 3 points of room for today's outline
    m_track = new Track(this, this);
    stack->addWidget(m_track, 0, Qt::AlignHCenter);
    m_label = plainLabel(bar.label, OrganicFont::fixedBody(10, QFont::Bold), white(0.8));
    m_label->setAlignment(Qt::AlignHCenter);
    stack->addWidget(m_label, 0, Qt::AlignHCenter);
    m_animation->setEasingCurve(OrganicMotion::easeOut());
    m_animation->setDuration(heightChangeMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_drawnHeight = value.toReal();
        m_track->update();
    });
    // This must run after m_label and m_track exist, because applyLook writes to both of them.
    applyLook();
}

void HomeWeekBarColumn::setBar(const HomeWeekBar &bar)
{
    // A reload that brings the same week leaves the bar, and its paint, alone.
    if (bar == m_bar && m_animation->state() != QAbstractAnimation::Running && qFuzzyCompare(m_drawnHeight, bar.height))
        return;
    // The height is read before the animation stops, so a new height picks up from the bar's
    // mid-flight height.
    const qreal from = m_drawnHeight;
    m_bar = bar;
    applyLook();
    m_animation->stop();
    // When only the label, the today flag or the attempts change, the height stays the same and no
    // animation runs.
    if (ReduceMotion::isOn() || qFuzzyCompare(from, bar.height)) {
        m_drawnHeight = bar.height;
        m_track->update();
        return;
    }
    m_animation->setStartValue(from);
    m_animation->setEndValue(bar.height);
    m_animation->start();
}

void HomeWeekBarColumn::applyLook()
{
    m_label->setText(m_bar.label);
    m_label->setFont(OrganicFont::fixedBody(10, m_bar.isToday ? QFont::ExtraBold : QFont::Bold));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, m_bar.isToday ? white(1) : white(0.8));
    m_label->setPalette(palette);
    const QString attempts = QString::number(m_bar.attempts);
    setToolTip(
        plainToolTip(QStringLiteral("周") + m_bar.label + QStringLiteral(" 复习 ") + attempts + QStringLiteral(" 次")));
    setAccessibleName(QStringLiteral("周") + m_bar.label + QStringLiteral(" ") + attempts + QStringLiteral(" 次"));
    m_track->update();
}

HomeWeekCard::HomeWeekCard(qint64 masteryPct, const QString &summary, const std::vector<HomeWeekBar> &bars,
                           QWidget *parent)
    : QWidget(parent)
    , m_masteryPct(masteryPct)
{
    setProperty("organicGround", true);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(18);

    auto *top = new QHBoxLayout;
    top->setSpacing(18);
    m_ring = new HomeMasteryRing;
    top->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(7);
    QFont eyebrow = OrganicFont::body(11.5, QFont::ExtraBold);
    eyebrow.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
    texts->addWidget(plainLabel(QStringLiteral("本周掌握度"), eyebrow, white(0.82)));
    m_summary = new ClampedText(summary, OrganicFont::body(13.5), white(0.95), 1000, 3);
    texts->addWidget(m_summary);
    top->addLayout(texts, 1);
    stack->addLayout(top);

    auto *barsFrame = new QWidget;
    barsFrame->setFixedHeight(96);
    m_barsRow = new QHBoxLayout(barsFrame);
    m_barsRow->setContentsMargins(0, 0, 0, 0);
    m_barsRow->setSpacing(10);
    for (const HomeWeekBar &bar : bars) {
        auto *column = new HomeWeekBarColumn(bar);
        // A stretch of 1 on every column splits the row's width evenly. Bottom alignment stands
        // the columns on the row's floor.
        m_barsRow->addWidget(column, 1, Qt::AlignBottom);
        m_columns.push_back(column);
    }
    stack->addWidget(barsFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void HomeWeekCard::setData(qint64 masteryPct, const QString &summary, const std::vector<HomeWeekBar> &bars)
{
    m_summary->setText(summary);
    // Columns follow the bars by position; the digest always gives seven.
    for (std::size_t i = 0; i < bars.size() && i < m_columns.size(); ++i)
        m_columns[i]->setBar(bars[i]);
    // While the card is not shown, the new percent is only stored. The next non-spontaneous show
    // sweeps the ring from empty up to it.
    if (masteryPct != m_masteryPct) {
        m_masteryPct = masteryPct;
        if (m_shown)
            m_ring->animateTo(masteryPct, false);
    }
}

void HomeWeekCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example a window that was minimised
    // coming back. These events leave the ring as it was.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    m_ring->empty();
    m_ring->animateTo(m_masteryPct, true);
}

void HomeWeekCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide keeps m_shown set, so the window returning from the dock does not replay
    // the sweep.
    if (!event->spontaneous())
        m_shown = false;
}

void HomeWeekCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    OrganicSurface surface;
    surface.fill = Organic::accent2;
    surface.radius = 30;
    surface.paint(painter, QRectF(rect()));
}
