/*
 * Lets the user zoom and pan one content widget, which it reparents and places itself. Input comes
 * from pinch gestures, touchpad zoom, the wheel, a left-button drag, double clicks and the minus
 * and plus buttons. Each input changes m_model, which holds where the content should rest. While a
 * gesture or drag goes on, follow() puts the content exactly there. When it ends, settle() lets
 * the model pick a resting place and springs to it from what is shown, or jumps there under
 * reduced motion. m_shownScale and m_shownOffset hold what place() last put on screen.
 */
#include "design/media/ZoomCanvas.h"

#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicMotion.h"

#include <QAbstractButton>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// One notch of the wheel (120 units) magnifies by about a fifth.
constexpr qreal wheelUnitsPerDoubling = 480;
// A wheel quiet for this long has ended its sequence (a mouse wheel reports no end of its own).
constexpr std::chrono::milliseconds wheelSequencePause{200};

// A bare white symbol on the controls' capsule; dimmed while disabled.
class ZoomStepButton : public QAbstractButton
{
public:
    ZoomStepButton(const QString &symbol, const QString &help, QWidget *parent)
        : QAbstractButton(parent)
    {
        m_symbol = symbol;
        setToolTip(help);
        setAccessibleName(help);
        setCursor(Qt::PointingHandCursor);
        // Clicking a step leaves keyboard focus where it was, so Esc still reaches the sheet.
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(isEnabled() ? 1.0 : 0.4);
        const qreal side = 12;
        // Drawn at the screen's pixel ratio, and centred in whatever size the layout gives the
        // button.
        const QPixmap icon = OrganicIcon::pixmap(m_symbol, side, Qt::white, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - side) / 2, (height() - side) / 2), icon);
    }

private:
    QString m_symbol;
};

// The black capsule the controls sit on.
class ControlsCapsule : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.55));
        // A radius of half the height turns both ends into half circles.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

} // namespace

ZoomCanvas::ZoomCanvas(QWidget *content, bool reduceMotion, QWidget *parent)
    : QWidget(parent)
    , m_reduceMotion(reduceMotion)
    , m_content(content)
    , m_controls(new ControlsCapsule(this))
    , m_zoomOut(new ZoomStepButton(QStringLiteral("minus"), QStringLiteral("缩小"), m_controls))
    , m_zoomIn(new ZoomStepButton(QStringLiteral("plus"), QStringLiteral("放大"), m_controls))
    , m_percent(new QLabel(m_controls))
    , m_animation(new QVariantAnimation(this))
    , m_wheelPause(new QTimer(this))
{
    m_wheelPause->setSingleShot(true);
    m_wheelPause->setInterval(wheelSequencePause);
    connect(m_wheelPause, &QTimer::timeout, this, &ZoomCanvas::endWheel);
    // The controls were created first, so the content now stacks above them; layoutControls()
    // raises them back.
    m_content->setParent(this);
    // The canvas reads the pointer itself; the picture only shows.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A touchscreen pinch then arrives as a Gesture event in event(), and a touchpad pinch as a
    // NativeGesture.
    grabGesture(Qt::PinchGesture);
    setAttribute(Qt::WA_AcceptTouchEvents);

    m_percent->setTextFormat(Qt::PlainText);
    m_percent->setFont(OrganicFont::fixedBody(11.5, QFont::Bold));
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->setMinimumWidth(44);
    QPalette palette = m_percent->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_percent->setPalette(palette);

    auto *row = new QHBoxLayout(m_controls);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    row->addWidget(m_zoomOut);
    row->addWidget(m_percent);
    row->addWidget(m_zoomIn);

    connect(m_zoomOut, &QAbstractButton::clicked, this,
            [this] { settle([this] { m_model.step(-ZoomModel::stepSize, canvasSize()); }); });
    connect(m_zoomIn, &QAbstractButton::clicked, this,
            [this] { settle([this] { m_model.step(ZoomModel::stepSize, canvasSize()); }); });

    const OrganicMotion::Spring spring = OrganicMotion::zoomSpring();
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(spring.durationMs);
    m_animation->setEasingCurve(spring.curve);
    // The animation runs from 0 to 1, and each value blends linearly from the snapshot to the
    // model's target. For example, from scale 1.0 to 2.0, t = 0.5 shows 1.5; the spring's easing
    // curve shapes t over time.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        place(m_fromScale + (m_model.scale() - m_fromScale) * t, m_fromOffset + (m_model.offset() - m_fromOffset) * t);
    });
    updateControls();
}

// The running spring stops first and what is on screen becomes the start. An interrupted spring
// therefore turns toward the new target from where it stands, without jumping back. settled
// reports whether a spring was started.
template<class Change> void ZoomCanvas::settle(Change change)
{
    m_animation->stop();
    m_fromScale = m_shownScale;
    m_fromOffset = m_shownOffset;
    change();
    updateControls();
    if (m_reduceMotion) {
        place(m_model.scale(), m_model.offset());
        Q_EMIT settled(false);
        return;
    }
    m_animation->start();
    Q_EMIT settled(true);
}

// Used while input is live: the spring is stopped so its next frame cannot pull the content away
// from the finger.
void ZoomCanvas::follow()
{
    m_animation->stop();
    updateControls();
    place(m_model.scale(), m_model.offset());
}

void ZoomCanvas::place(qreal scale, const QPointF &offset)
{
    m_shownScale = scale;
    m_shownOffset = offset;
    const QSizeF scaled = canvasSize() * scale;
    // The scaled content is centred and then shifted by the offset. For example, with width 800
    // and a scaled width of 1600, an offset of 0 gives left −400.
    const QPointF topLeft((width() - scaled.width()) / 2 + offset.x(), (height() - scaled.height()) / 2 + offset.y());
    // toAlignedRect rounds outward to whole pixels.
    m_content->setGeometry(QRectF(topLeft, scaled).toAlignedRect());
}

void ZoomCanvas::updateControls()
{
    m_percent->setText(m_model.percentText());
    m_zoomOut->setEnabled(m_model.canZoomOut());
    m_zoomIn->setEnabled(m_model.canZoomIn());
}

void ZoomCanvas::setStepControlsShown(bool shown)
{
    m_controls->setVisible(shown);
}

void ZoomCanvas::layoutControls()
{
    m_controls->adjustSize();
    // Keeps the capsule 14 pixels in from the right and bottom edges.
    m_controls->move(width() - m_controls->width() - 14, height() - m_controls->height() - 14);
    // Raised so it stays above the content, which would otherwise cover it.
    m_controls->raise();
}

void ZoomCanvas::pinch(qreal magnification)
{
    // Marks a pinch as under way, so a touchpad end that comes without any zoom settles nothing.
    m_pinching = true;
    m_model.pinchChanged(magnification, canvasSize());
    follow();
}

void ZoomCanvas::endPinch()
{
    m_pinching = false;
    settle([this] { m_model.pinchEnded(canvasSize()); });
}

bool ZoomCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        // totalScaleFactor counts from the start of the gesture, which is the magnification
        // pinch() expects. A finished or cancelled gesture both let the model settle.
        if (auto *gesture = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            pinch(gesture->totalScaleFactor());
            if (gesture->state() == Qt::GestureFinished || gesture->state() == Qt::GestureCanceled)
                endPinch();
            gestures->accept(gesture);
            return true;
        }
    } else if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_nativeMagnification = 1;
            return true;
        case Qt::ZoomNativeGesture:
            // The touchpad reports each change as a fraction of the zoom so far.
            m_nativeMagnification *= 1 + gesture->value();
            // Two changes of 0.1 make the magnification 1.1, then 1.21.
            pinch(m_nativeMagnification);
            return true;
        case Qt::EndNativeGesture:
            if (m_pinching)
                endPinch();
            m_nativeMagnification = 1;
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void ZoomCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A smaller canvas allows less panning.
    m_model.dragEnded(canvasSize());
    // Placed without a spring: the new limits take effect at once.
    follow();
    layoutControls();
}

void ZoomCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Nothing moves on a press: a drag begins only past dragThreshold, so a plain click or double
    // click does not jiggle the picture.
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position();
}

void ZoomCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseMoveEvent(event);
    // The translation counts from the press point, not from the last move, so the model is given
    // the whole drag every time.
    const QPointF translation = event->position() - m_pressPos;
    if (!m_dragging && std::hypot(translation.x(), translation.y()) < dragThreshold)
        return;
    m_dragging = true;
    m_model.dragChanged(translation, canvasSize());
    follow();
}

void ZoomCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // A release of another button, or one with no press seen, goes to the base class.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        // The model pulls an offset past the new limits back in, and follow() shows that without a
        // spring.
        m_model.dragEnded(canvasSize());
        follow();
    }
}

void ZoomCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    settle([this] { m_model.doubleClicked(canvasSize()); });
}

void ZoomCanvas::wheelEvent(QWheelEvent *event)
{
    // The sheet's hint names the wheel: it zooms here, with or without Ctrl (nothing in the sheet
    // scrolls). A sequence of wheel events is one pinch, ended by the touchpad's end of scrolling or
    // by a pause: released one small step at a time, a fine wheel would spring back every time.
    const int units = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // An event with no angle, such as a touchpad's end of scrolling, still reaches the
    // end-of-sequence check below.
    if (units != 0) {
        if (!m_wheeling) {
            m_wheeling = true;
            m_wheelMagnification = 1;
        }
        // Kept within what the zoom can reach, so turning back takes effect at once.
        const qreal stored = m_model.storedScale();
        // A notch of 120 units multiplies by 2^(120/480), about 1.19. The bounds keep the stored
        // scale times the magnification within the model's minimum and maximum scales.
        m_wheelMagnification = std::clamp(m_wheelMagnification * std::pow(2.0, units / wheelUnitsPerDoubling),
                                          ZoomModel::minimumScale / stored, ZoomModel::maximumScale / stored);
        pinch(m_wheelMagnification);
    }
    if (m_wheeling) {
        if (event->phase() == Qt::ScrollEnd)
            endWheel();
        else
            m_wheelPause->start();
    }
    // Accepted so that the wheel never scrolls anything behind the canvas.
    event->accept();
}

void ZoomCanvas::endWheel()
{
    // Reached from the timer or from ScrollEnd. Stopping the timer and the guard together mean a
    // sequence ends only once.
    m_wheelPause->stop();
    if (!m_wheeling)
        return;
    m_wheeling = false;
    endPinch();
}
