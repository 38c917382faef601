/*
 * Builds a foldable group: a BareButton header holding a chevron and a title, and a content box
 * below it that starts hidden. A header click runs toggle(), which shows or hides the content at
 * once and animates the chevron between 0 and 90 degrees. setOpen() jumps to either state without
 * animating. The chevron reads the group's m_angle by reference on each paint, so setAngle only
 * has to store the angle and repaint it. In the card look the group paints its own rounded,
 * shadowed background, which follows the open and hover state.
 */
#include "design/CollapsedSection.h"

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
constexpr qreal chevronSide = 11;
// 11 + 3 = 14 px square, a little larger than the 11 px pixmap that turns inside it.
constexpr int chevronBox = int(chevronSide) + 3;

// The chevron, turned by the group.
class Chevron : public QWidget
{
public:
    explicit Chevron(const qreal &angle)
        : m_angle(angle)
    {
        setFixedSize(chevronBox, chevronBox);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Smooth transform keeps the pixmap from looking jagged at the in-between angles of a
        // turn.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the origin to the centre first makes the rotation turn the pixmap about its own
        // middle, because it is drawn at -5.5, -5.5.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle);
        painter.drawPixmap(QPointF(-chevronSide / 2, -chevronSide / 2),
                           OrganicIcon::pixmap(QStringLiteral("chevron.right"), chevronSide, Organic::neutral800,
                                               devicePixelRatioF()));
    }

private:
    const qreal &m_angle;
};

} // namespace

CollapsedSection::CollapsedSection(const QString &title, QWidget *content, Look look, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_look(look)
    , m_header(new BareButton)
    , m_chevron(new Chevron(m_angle))
    , m_content(content)
    , m_contentBox(new QWidget)
    , m_turn(new QVariantAnimation(this))
{
    const bool card = look == Look::Card;
    auto *column = new QVBoxLayout(this);
    // The card look reserves the shadow's margins around everything, and paintEvent removes the
    // same margins to find the card's shape, so the shadow stays inside the widget.
    column->setContentsMargins(card ? OrganicShadow::margins(Organic::shadowSm) : QMargins());
    column->setSpacing(0);

    m_header->setText(title);
    m_header->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(card ? QMargins(18, 14, 18, 14) : QMargins(0, 4, 0, 4));
    row->setSpacing(card ? 10 : 8);
    QLabel *label =
        plainLabel(title, OrganicFont::body(13.5, card ? QFont::Bold : QFont::DemiBold), Organic::neutral800, true);
    // Both are transparent to the mouse, so a press on the chevron or the label reaches the header
    // button and counts as a click on it.
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    row->addWidget(label, 1);
    column->addWidget(m_header);

    // A card insets its content on every side; the plain look indents it under the title.
    auto *inner = new QVBoxLayout(m_contentBox);
    // In the plain look, 11 + 11 = 22 px equals the 14 px chevron box plus the row's 8 px spacing,
    // so the content lines up under the title's text.
    inner->setContentsMargins(card ? QMargins(18, 4, 18, 18) : QMargins(int(chevronSide) + 11, 0, 0, 0));
    inner->addWidget(m_content);
    // Hidden to match m_open's starting value of false.
    m_contentBox->hide();
    column->addWidget(m_contentBox);

    m_hover = new HoverState(m_header);
    // A hover change repaints the whole group, because background() depends on the hover state.
    connect(m_hover, &HoverState::hoveringChanged, this, qOverload<>(&QWidget::update));
    connect(m_header, &QAbstractButton::clicked, this, &CollapsedSection::toggle);

    m_turn->setDuration(turnMs);
    m_turn->setEasingCurve(OrganicMotion::easeOut());
    // Each animation frame goes through setAngle, which stores the angle and repaints the chevron.
    connect(m_turn, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setAngle(value.toReal()); });
}

bool CollapsedSection::isHovering() const
{
    return m_hover->isHovering();
}

QColor CollapsedSection::background() const
{
    if (m_look == Look::Plain)
        return Qt::transparent;
    return m_open || isHovering() ? Organic::neutral100 : Organic::neutral200;
}

void CollapsedSection::setOpen(bool open)
{
    // A turn that is still running is stopped first; otherwise its later frames would overwrite
    // the angle set here.
    m_turn->stop();
    m_open = open;
    m_contentBox->setVisible(open);
    setAngle(open ? 90.0 : 0.0);
    update();
}

void CollapsedSection::toggle()
{
    // Only the chevron animates: the content appears or disappears at once.
    m_open = !m_open;
    m_contentBox->setVisible(m_open);
    m_turn->stop();
    // The turn starts from the current angle, so a second click mid-turn reverses from where the
    // chevron is, e.g. 45 → 0 over the full 200 ms.
    m_turn->setStartValue(m_angle);
    m_turn->setEndValue(m_open ? 90.0 : 0.0);
    m_turn->start();
    update();
}

void CollapsedSection::setAngle(qreal angle)
{
    m_angle = angle;
    m_chevron->update();
}

void CollapsedSection::paintEvent(QPaintEvent *)
{
    // The plain look draws nothing, so whatever is behind the group shows through.
    if (m_look == Look::Plain)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).marginsRemoved(OrganicShadow::margins(Organic::shadowSm));
    OrganicShadow::paint(painter, shape, cornerRadius, Organic::shadowSm);
    QPainterPath path;
    path.addRoundedRect(shape, cornerRadius, cornerRadius);
    painter.fillPath(path, background());
}
