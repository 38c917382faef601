/*
 * A message banner whose single presentation value, from 0 to 1, drives both its fade and its
 * slide: present() and dismiss() animate that value with one shared QVariantAnimation, and
 * paintEvent reads it for opacity and vertical offset. The widget's rectangle holds the bubble
 * plus room for its shadow, so sizeHint and heightForWidth add that room and the text inset to the
 * measured text. Dismissal ends in hide() and dismissed(), either at once or when the animation
 * finishes.
 */
#include "design/ToastView.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/OrganicShadow.h"
#include "design/OrganicSurface.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr QMargins textInset(17, 13, 17, 13);
// Measuring and drawing both use these flags, so heightForWidth wraps the text exactly as
// paintEvent does.
constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

ToastView::ToastView(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_presentMs(OrganicMotion::toastSpring().durationMs)
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height for width lets a layout choose the width first and then ask how tall the wrapped
    // message must be.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPresentation(value.toReal()); });
    // finished fires after either transition; m_presented tells which one ended, so only a
    // completed dismissal hides the toast and emits dismissed().
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_presented) {
            hide();
            Q_EMIT dismissed();
        }
    });
    setText(text);
    // The toast starts hidden; present() shows it.
    hide();
}

void ToastView::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    // The size hint depends on the text, so the layout must ask again.
    updateGeometry();
    update();
}

void ToastView::present()
{
    m_presented = true;
    // Stopping first keeps a running dismissal from finishing, and hiding the toast, after it has
    // been presented again.
    m_animation->stop();
    show();
    raise();
    if (m_presentMs <= 0 || !m_animated) {
        setPresentation(1);
        return;
    }
    const OrganicMotion::Spring spring = OrganicMotion::toastSpring();
    m_animation->setEasingCurve(spring.curve);
    m_animation->setDuration(m_presentMs);
    // Starting from the current value lets a toast caught halfway out come back from where it
    // stands instead of jumping to 0.
    m_animation->setStartValue(m_presentation);
    m_animation->setEndValue(1.0);
    m_animation->start();
}

void ToastView::dismiss()
{
    // A toast that is still fading out counts as visible, so a second dismiss restarts the fade
    // from its current value.
    if (!m_presented && !isVisible())
        return;
    m_presented = false;
    m_animation->stop();
    if (m_dismissMs <= 0 || !m_animated) {
        setPresentation(0);
        hide();
        Q_EMIT dismissed();
        return;
    }
    m_animation->setEasingCurve(OrganicMotion::easeOut());
    m_animation->setDuration(m_dismissMs);
    m_animation->setStartValue(m_presentation);
    m_animation->setEndValue(0.0);
    m_animation->start();
}

void ToastView::setTransitionDurations(int presentMs, int dismissMs)
{
    // Negative durations are clamped to 0, which present() and dismiss() treat as immediate.
    m_presentMs = std::max(0, presentMs);
    m_dismissMs = std::max(0, dismissMs);
}

QFont ToastView::textFont() const
{
    return OrganicFont::body(13, QFont::DemiBold);
}

QMargins ToastView::shadowRoom() const
{
    return OrganicShadow::margins(Organic::shadowLg);
}

QRectF ToastView::bubbleRect() const
{
    return QRectF(rect()).marginsRemoved(shadowRoom());
}

QRectF ToastView::textRectFor(const QRectF &bubble) const
{
    return bubble.marginsRemoved(QMarginsF(textInset));
}

QSize ToastView::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    const QMargins room = shadowRoom();
    // The unwrapped width of the whole message, so the hint asks for room to show it on one line.
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(m_text)));
    const int width = textWidth + textInset.left() + textInset.right() + room.left() + room.right();
    return {width, heightForWidth(width)};
}

bool ToastView::hasHeightForWidth() const
{
    return true;
}

int ToastView::heightForWidth(int width) const
{
    const QMargins room = shadowRoom();
    // At least 1, so a very narrow width still gives boundingRect a usable wrapping width.
    const int textWidth = std::max(1, width - room.left() - room.right() - textInset.left() - textInset.right());
    // The huge height leaves the text unbounded vertically; only its wrapped height counts.
    const QRectF bounds = QFontMetricsF(textFont()).boundingRect(QRectF(0, 0, textWidth, 1e6), textFlags, m_text);
    return int(std::ceil(bounds.height())) + textInset.top() + textInset.bottom() + room.top() + room.bottom();
}

void ToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The spring can overshoot 1; opacity is kept within 0 to 1.
    painter.setOpacity(std::clamp(m_presentation, 0.0, 1.0));
    // With a bubble 50 high and a bottom shadow room of 20, presentation 0.5 shifts everything
    // down by 35; an overshoot above 1 lifts it slightly above its place.
    const QRectF bubble = bubbleRect();
    // Coming in from below: at 0 the bubble sits just under the widget's bottom edge.
    painter.translate(0, (1 - m_presentation) * (bubble.height() + shadowRoom().bottom()));
    OrganicSurface{Organic::text, Qt::transparent, 0, cornerRadius, Organic::shadowLg}.paint(painter, bubble);
    painter.setFont(textFont());
    painter.setPen(Organic::neutral100);
    painter.drawText(textRectFor(bubble), textFlags, m_text);
}

void ToastView::setPresentation(qreal presentation)
{
    // Only a repaint is needed; the geometry never depends on the presentation.
    m_presentation = presentation;
    update();
}
