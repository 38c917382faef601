/*
 * A rounded card whose header button shows or hides a content box, turning a chevron from 0 to 90
 * degrees as it opens. The chevron holds a reference to the section's m_angle, so the section's
 * animation writes the angle and only has to repaint the chevron. The section paints its own
 * shadow and rounded fill, lighter while open or while the pointer hovers over the header.
 */
#include "features/lessons/CollapsedSection.h"

#include "design/BareButton.h"
#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/OrganicMotion.h"
#include "design/OrganicShadow.h"
#include "design/PlainLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr qreal cornerRadius = 26;
constexpr int turnMs = 200;

// The chevron, turned by the card.
class Chevron : public QWidget
{
public:
    // The referenced angle must outlive the chevron. Here the chevron sits in m_header's layout,
    // so it goes with the section that owns m_angle.
    explicit Chevron(const qreal &angle) : m_angle(angle) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle);
        const qreal side = 11;
        // After the translate, the icon is centred on the origin, so the rotation turns it about
        // the widget's centre. At 0 it points right, and at 90 it points down.
        painter.drawPixmap(QPointF(-side / 2, -side / 2),
                           OrganicIcon::pixmap(QStringLiteral("chevron.right"), side, Organic::neutral800,
                                               devicePixelRatioF()));
    }

private:
    const qreal &m_angle;
};

} // namespace

CollapsedSection::CollapsedSection(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_header(new BareButton)
    , m_content(content)
    , m_contentBox(new QWidget)
    , m_turn(new QVariantAnimation(this))
{
    // The shadow needs room outside the card's shape. paintEvent removes these same margins to
    // find the shape.
    const QMargins room = OrganicShadow::margins(Organic::shadowSm);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(room);
    column->setSpacing(0);

    m_header->setText(title);
    m_header->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(10);
    auto *chevron = new Chevron(m_angle);
    QLabel *label = plainLabel(title, OrganicFont::body(13.5, QFont::Bold), Organic::neutral800, true);
    // These let clicks that land on the chevron or the title reach the header button, whose
    // clicked signal toggles the section.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    row->addWidget(label, 1);
    column->addWidget(m_header);

    auto *inner = new QVBoxLayout(m_contentBox);
    inner->setContentsMargins(18, 4, 18, 18);
    inner->addWidget(m_content);
    // The section starts closed with its content hidden, and the first toggle opens it.
    m_contentBox->hide();
    column->addWidget(m_contentBox);

    m_hover = new HoverState(m_header);
    // A change in hover repaints the section, because background() depends on the hover state.
    connect(m_hover, &HoverState::hoveringChanged, this, qOverload<>(&QWidget::update));
    connect(m_header, &QAbstractButton::clicked, this, &CollapsedSection::toggle);

    m_turn->setDuration(turnMs);
    m_turn->setEasingCurve(OrganicMotion::easeOut());
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this, chevron](const QVariant &value) {
        m_angle = value.toReal();
        chevron->update();
    });
}

bool CollapsedSection::isHovering() const
{
    return m_hover->isHovering();
}

QColor CollapsedSection::background() const
{
    return m_open || isHovering() ? Organic::neutral100 : Organic::neutral200;
}

void CollapsedSection::toggle()
{
    m_open = !m_open;
    m_contentBox->setVisible(m_open);
    m_turn->stop();
    // The turn starts from the current angle, so a second click during a turn reverses it from
    // mid-way.
    m_turn->setStartValue(m_angle);
    m_turn->setEndValue(m_open ? 90.0 : 0.0);
    m_turn->start();
    // The fill colour follows m_open, so the card is repainted after every toggle.
    update();
}

void CollapsedSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).marginsRemoved(OrganicShadow::margins(Organic::shadowSm));
    OrganicShadow::paint(painter, shape, cornerRadius, Organic::shadowSm);
    QPainterPath path;
    path.addRoundedRect(shape, cornerRadius, cornerRadius);
    painter.fillPath(path, background());
}
