/*
 * Draws one conversation of the inbox as a pressable row. The constructor builds the avatar, the
 * name, the time, the preview and any unread mark from DMInboxTexts, and joins the three texts
 * into the row's accessible name. Being the open conversation shows as a tint: m_tint runs from 0
 * to 1, setActive eases it with a QVariantAnimation or sets it at once under reduced motion, and
 * fillColor turns it into the colour paintEvent fills with. The first row built installs an
 * accessibility factory that reports every row as a selectable button whose press clicks it.
 */
#include "features/messages/DMThreadRow.h"

#include "app/ReduceMotion.h"
#include "design/HoverState.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/PlainLabel.h"
#include "design/text/ClampedText.h"
#include "features/messages/DMAvatar.h"
#include "features/messages/DMInboxTexts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// What a screen reader learns of a row: a button it can press, selected while it is the open
// conversation.
class DMThreadRowAccessible : public QAccessibleWidget
{
public:
    explicit DMThreadRowAccessible(DMThreadRow *row)
        : QAccessibleWidget(row, QAccessible::Button)
    {}

    // Asks the row each time, so a screen reader sees the open conversation as it is now.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<const DMThreadRow *>(widget())->isActive();
        return state;
    }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }

    // A press from assistive technology clicks the row as the mouse would; any other action goes
    // to the base class.
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<DMThreadRow *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *threadRowAccessible(const QString &className, QObject *object)
{
    // Qt asks every installed factory about each object; returning null for other classes leaves
    // them to the other factories.
    if (className == QLatin1String("DMThreadRow") && object->isWidgetType())
        return new DMThreadRowAccessible(static_cast<DMThreadRow *>(object));
    return nullptr;
}

// The unread mark: a count capsule or a dot; nothing when none is due.
QWidget *unreadBadge(const DMInboxTexts::UnreadMark &mark, QWidget *parent)
{
    using Kind = DMInboxTexts::UnreadMark::Kind;
    // Kind::None gives null, and the caller then adds nothing.
    if (mark.kind == Kind::None)
        return nullptr;
    QLabel *badge = nullptr;
    if (mark.kind == Kind::Count) {
        badge = new QLabel(mark.text, parent);
        badge->setTextFormat(Qt::PlainText);
        badge->setFont(OrganicFont::fixedBody(10.5, QFont::Bold));
        badge->setAlignment(Qt::AlignCenter);
        // Text width plus 12 of padding, at least 20: with height 20 and radius 10, a short count
        // draws as a circle and a longer one as a capsule.
        const int width = std::max(20, QFontMetrics(badge->font()).horizontalAdvance(mark.text) + 12);
        badge->setFixedSize(width, 20);
        badge->setStyleSheet(
            QStringLiteral("color: white; background: %1; border-radius: 10px;").arg(Organic::accent.name()));
        badge->setObjectName(QStringLiteral("dmUnreadCount"));
    } else {
        badge = new QLabel(parent);
        badge->setFixedSize(10, 10);
        // Ten square with radius 5 draws a round dot.
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(Organic::accent.name()));
        badge->setObjectName(QStringLiteral("dmUnreadDot"));
    }
    badge->setAccessibleName(mark.accessibleName);
    // Clicks on the mark go through to the row.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    return badge;
}

} // namespace

DMThreadRow::DMThreadRow(const InboxThread &row, const std::optional<QString> &viewerId, bool isActive,
                         const QDateTime &now, QWidget *parent)
    : FocusRingButton(parent)
    , m_row(row)
    , m_active(isActive)
    , m_tint(isActive ? 1 : 0)
    , m_hover(new HoverState(this))
    , m_tintEase(new QVariantAnimation(this))
{
    // The comma expression installs the factory on the first row built; the static's
    // initialisation runs once, so later rows skip it.
    static const bool accessible = (QAccessible::installFactory(threadRowAccessible), true);
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("dmThreadRow"));
    // Each animation step stores the tint and repaints, over 200 ms.
    m_tintEase->setDuration(200);
    m_tintEase->setEasingCurve(OrganicMotion::easeOut());
    connect(m_tintEase, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_tint = value.toReal();
        update();
    });
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const QString name = DMInboxTexts::displayName(row);
    const QString time = DMInboxTexts::time(row, now);
    const QString preview = DMInboxTexts::preview(row, viewerId);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 13, 14, 13);
    layout->setSpacing(12);
    // The avatar stays out of the mouse's way, so a press on it presses the row.
    QWidget *avatar = dmAvatar(row.thread.otherUser, row.isOrvaneIntelligence(), 44, false, this);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(avatar, 0, Qt::AlignVCenter);

    // The name and the preview stand centred on the avatar as one block, rather than each drawn
    // from the top of a share of the avatar's height.
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addStretch(1);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *nameLabel = new ClampedText(name, OrganicFont::body(14, QFont::Bold), Organic::text, 1);
    nameLabel->setObjectName(QStringLiteral("dmRowName"));
    top->addWidget(nameLabel, 1);
    QLabel *timeLabel = plainLabel(time, OrganicFont::body(11), Organic::neutral600);
    timeLabel->setObjectName(QStringLiteral("dmRowTime"));
    top->addWidget(timeLabel, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(top);
    auto *previewLabel = new ClampedText(preview, OrganicFont::body(12), Organic::neutral700, 1);
    previewLabel->setObjectName(QStringLiteral("dmRowPreview"));
    column->addWidget(previewLabel);
    column->addStretch(1);
    layout->addLayout(column, 1);
    for (QWidget *text : std::initializer_list<QWidget *>{nameLabel, timeLabel, previewLabel})
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only a due mark is added, at the trailing end.
    if (QWidget *badge = unreadBadge(DMInboxTexts::unreadMark(row, viewerId), this))
        layout->addWidget(badge, 0, Qt::AlignVCenter);

    setAccessibleName(QStringList{name, time, preview}.join(QStringLiteral("，")));
}

void DMThreadRow::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // Announces that the selected state changed; the reader then asks state() for the new value.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);

    // The ease restarts from the current tint, so turning back midway does not jump: at 0.4,
    // deactivating eases 0.4 to 0.
    m_tintEase->stop();
    const qreal target = active ? 1 : 0;
    // With reduced motion the tint jumps to its end and the row repaints once.
    if (ReduceMotion::isOn()) {
        m_tint = target;
        update();
        return;
    }
    m_tintEase->setStartValue(m_tint);
    m_tintEase->setEndValue(target);
    m_tintEase->start();
}

QColor DMThreadRow::fillColor() const
{
    const QColor base = m_hover->isHovering() ? Organic::neutral100 : QColor(Qt::transparent);
    // At rest the fill is the hover base alone; once fully active it is accent100 whatever the
    // hover.
    if (m_tint <= 0)
        return base;
    if (m_tint >= 1)
        return Organic::accent100;
    // Over the bare ground the tint comes in as it grows opaque, never through a darker colour.
    if (base.alpha() == 0) {
        QColor tint = Organic::accent100;
        tint.setAlphaF(float(m_tint));
        return tint;
    }
    // Over the hover fill the two colours blend by the tint.
    return Organic::mix(base, Organic::accent100, m_tint);
}

QSize DMThreadRow::sizeHint() const
{
    // A row never asks for less than 70 in height, nor for more than its layout needs above that.
    return {240, std::max(70, layout()->sizeHint().height())};
}

void DMThreadRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(shape, fillColor());
    // The ring is drawn over the fill with the same corner radius.
    paintFocusRing(painter, QRectF(rect()), radius);
}
