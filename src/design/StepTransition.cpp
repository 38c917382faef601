/*
 * Shows one page at a time and animates from one page to the next. setCurrentIndex snapshots the
 * leaving page, hides it and shows the new one. A QVariantAnimation then drives m_progress from 0
 * to 1. On each frame setProgress places the live page at a shrinking offset and asks for a new
 * height. The Overlay paints a fading veil over the coming page and the sliding snapshot of the
 * leaving one. finishAnimation drops the snapshot, settles progress at 1 and emits settled().
 * heightForWidth blends from the height captured at the start toward the new page's height while a
 * snapshot exists.
 */
#include "design/StepTransition.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

// How far a page travels: enough to read as coming from that edge, short enough that the two
// pages never pass over each other's text for long.
constexpr int slideDistance = 56;

} // namespace

class StepTransition::Overlay : public QWidget
{
public:
    explicit Overlay(StepTransition *owner)
        : QWidget(owner)
        , m_owner(owner)
    {
        // Clicks pass through the overlay, so the coming page takes input while it is still being
        // revealed.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const StepTransition &o = *m_owner;
        const qreal p = o.m_progress;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The veil is the ground colour with alpha 1 - p: fully covering the coming page at the
        // start and gone at 1.
        if (QWidget *coming = o.currentPage()) {
            QColor veil = o.m_ground;
            veil.setAlphaF(float(std::clamp<qreal>(1 - p, 0, 1)));
            painter.fillRect(coming->geometry(), veil);
        }
        if (!o.m_leaving.isNull()) {
            painter.setOpacity(std::clamp<qreal>(1 - p, 0, 1));
            // The snapshot fades by the same 1 - p while it moves from no offset toward the full
            // slide distance.
            painter.drawPixmap(o.offset(p, o.m_leavingSize), o.m_leaving);
        }
    }

private:
    StepTransition *m_owner;
};

// The spring's duration and curve become the animation's; its value, from 0 to 1, is the progress.
StepTransition::StepTransition(Edge edge, const OrganicMotion::Spring &spring, const QColor &ground, QWidget *parent)
    : QWidget(parent)
    , m_edge(edge)
    , m_ground(ground)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(spring.durationMs);
    m_animation.setEasingCurve(spring.curve);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
    connect(&m_animation, &QVariantAnimation::finished, this, &StepTransition::finishAnimation);
    m_overlay = new Overlay(this);
    m_overlay->hide();
}

// Reparents the page and shows it only if it is the first; the returned value is its index.
int StepTransition::addPage(QWidget *page)
{
    page->setParent(this);
    m_pages.push_back(page);
    if (m_current < 0) {
        m_current = 0;
        page->show();
    } else {
        page->hide();
    }
    // Raising the overlay after each addition keeps it above pages added later.
    m_overlay->raise();
    layOutPages();
    updateGeometry();
    return count() - 1;
}

void StepTransition::setCurrentIndex(int index)
{
    if (index == m_current || index < 0 || index >= count())
        return;
    QWidget *leaving = currentPage();
    // A change animates only when it is enabled, the widget is visible, a page is leaving and
    // there is width to slide in; otherwise it completes at once.
    const bool animate = m_animated && isVisible() && leaving && width() > 0;
    if (animate) {
        if (isAnimating())
            m_animation.stop();
        // A page that is still coming in leaves from where it is.
        m_leavingSize = leaving->size();
        // Only what the page itself draws: the card's own colour stays underneath.
        m_leaving = QPixmap(leaving->size() * devicePixelRatioF());
        m_leaving.setDevicePixelRatio(devicePixelRatioF());
        m_leaving.fill(Qt::transparent);
        leaving->render(&m_leaving, QPoint(), QRegion(), QWidget::DrawChildren);
        // The current height is taken, possibly mid-change, so an interrupted change grows or
        // shrinks from where it is and does not jump.
        m_fromHeight = height();
    }
    if (leaving)
        leaving->hide();
    m_current = index;
    if (animate)
        m_progress = 0;
    // Sized before it shows: a child shown without a size of its own would first be shrunk to
    // its size hint, and its layout could keep that width.
    layOutPages();
    currentPage()->show();
    if (!animate) {
        // Without animation the change settles at once, and settled() is emitted before this
        // returns.
        finishAnimation();
        return;
    }
    m_overlay->setGeometry(rect());
    m_overlay->show();
    m_overlay->raise();
    layOutPages();
    updateGeometry();
    m_animation.start();
}

// Also the public way to jump a running change to its end.
void StepTransition::finishAnimation()
{
    if (isAnimating())
        m_animation.stop();
    // Clearing the snapshot makes heightForWidth report the new page's height alone.
    m_leaving = QPixmap();
    m_progress = 1;
    m_overlay->hide();
    layOutPages();
    updateGeometry();
    emit settled();
}

void StepTransition::setProgress(qreal progress)
{
    m_progress = progress;
    layOutPages();
    updateGeometry();
    m_overlay->update();
}

// Bottom moves vertically by at most 56 and the side edge horizontally by at most 112, reversed
// right-to-left; for example, at amount 0.5 a page 400 wide moves 56.
QPoint StepTransition::offset(qreal amount, const QSize &size) const
{
    if (m_edge == Edge::None)
        return {};
    if (m_edge == Edge::Bottom)
        return {0, qRound(amount * std::min(size.height(), slideDistance))};
    const int distance = qRound(amount * std::min(size.width(), slideDistance * 2));
    return {layoutDirection() == Qt::RightToLeft ? -distance : distance, 0};
}

int StepTransition::pageHeight(const QWidget *page, int width) const
{
    // closestAcceptableSize keeps the height within the page's own minimum and maximum sizes.
    const int height = page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height();
    return QLayout::closestAcceptableSize(page, QSize(width, height)).height();
}

int StepTransition::heightForWidth(int width) const
{
    const QWidget *page = currentPage();
    const int to = page ? pageHeight(page, width) : 0;
    if (m_progress >= 1 || m_leaving.isNull())
        return to;
    // For example, from 200 to a page 320 tall at progress 0.25 the height is 230.
    return std::max(0, qRound(m_fromHeight + (to - m_fromHeight) * m_progress));
}

QSize StepTransition::sizeHint() const
{
    int width = 0;
    if (const QWidget *page = currentPage())
        width = page->sizeHint().width();
    // A page with no width of its own is measured at this widget's current width.
    return {width, heightForWidth(width > 0 ? width : this->width())};
}

QSize StepTransition::minimumSizeHint() const
{
    const QWidget *page = currentPage();
    // Zero minimum height, because height comes from heightForWidth.
    return {page ? page->minimumSizeHint().width() : 0, 0};
}

void StepTransition::layOutPages()
{
    QWidget *page = currentPage();
    if (!page)
        return;
    const QSize size(width(), pageHeight(page, width()));
    // The page always spans this widget's width; its offset is the full slide at progress 0 and
    // none at 1.
    page->setGeometry(QRect(offset(1 - std::min<qreal>(m_progress, 1), size), size));
    if (m_overlay->isVisible())
        m_overlay->setGeometry(rect());
}

bool StepTransition::event(QEvent *event)
{
    // Pages are not in a layout, so their changes of size arrive here.
    if (event->type() == QEvent::LayoutRequest) {
        layOutPages();
        updateGeometry();
    }
    return QWidget::event(event);
}

void StepTransition::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutPages();
}
