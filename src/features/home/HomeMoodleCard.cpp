/*
 * Draws the Moodle sync card: a round icon whose symbol turns while a sync runs, a title and a
 * two-line detail. Two animations write one shared angle. m_turn loops while syncing, and m_settle
 * eases the icon back to rest afterwards. updateSpin alone switches between them; it runs from
 * setData, showEvent and the reduce-motion setting, while hideEvent stops both. Hover feeds a lit
 * state that stays off while syncing, and the progress of that state drives the background and
 * shadow in updateLook.
 */
#include "features/home/HomeMoodleCard.h"

#include "app/ReduceMotion.h"
#include "design/HoverState.h"
#include "design/OnOffProgress.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicIcon.h"
#include "design/PlainLabel.h"
#include "design/text/ClampedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

// The sync symbol on its circle, turned by the card's angle.
class HomeMoodleCard::Icon : public QWidget
{
public:
    explicit Icon(HomeMoodleCard *card)
        : QWidget(card)
        , m_card(card)
    {
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_card->iconColor());
        painter.drawEllipse(QRectF(rect()));
        const qreal side = HomeMoodleCard::symbolSize;
        const QPixmap symbol =
            OrganicIcon::pixmap(QStringLiteral("arrow.triangle.2.circlepath"), side, Qt::white, devicePixelRatioF());
        // The symbol is drawn about the widget's centre, so the rotation turns it in place.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_card->m_angle);
        painter.drawPixmap(QPointF(-side / 2, -side / 2), symbol);
    }

private:
    HomeMoodleCard *m_card;
};

// setData runs last, so the text, tooltip, enabled state and lit look come from the same path
// later loads use. Because the card is not yet visible, the spin waits for showEvent.
HomeMoodleCard::HomeMoodleCard(const QString &title, const QString &detail, const std::optional<QString> &message,
                               bool syncing, bool failed, QWidget *parent)
    : CardButton(Organic::surface, 26, QMargins(18, 18, 18, 18), Organic::Shadow::none(), parent)
    , m_hover(new HoverState(this, hoverMs))
    , m_lit(new OnOffProgress(this, false, hoverMs))
    , m_turn(new QVariantAnimation(this))
    , m_settle(new QVariantAnimation(this))
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_icon = new Icon(this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = plainLabel(title, OrganicFont::body(13.5, QFont::Bold), Organic::text);
    texts->addWidget(m_title);
    m_detail = new ClampedText(detail, OrganicFont::body(11.5), Organic::neutral700, 2);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    contentLayout()->addLayout(row);

    // A full turn every 1.4 s, at an even pace, for as long as it runs.
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(turnMs);
    // -1 keeps it looping until updateSpin or hideEvent stops it.
    m_turn->setLoopCount(-1);
    m_turn->setEasingCurve(QEasingCurve::Linear);
    // Both animations write the same angle, which paintEvent reads on each repaint.
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        m_icon->update();
    });
    m_settle->setDuration(settleMs);
    m_settle->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        m_icon->update();
    });
    // Entering or leaving hover recomputes the lit state, which stays off while syncing.
    connect(m_hover, &HoverState::hoveringChanged, this, [this] { m_lit->setOn(isLit()); });
    connect(m_lit, &OnOffProgress::valueChanged, this, [this] { updateLook(); });
    // Turning reduce motion on mid-sync stops the turn and puts the icon straight at rest.
    connect(&ReduceMotion::instance(), &ReduceMotion::changed, this, [this] { updateSpin(); });
    setData(title, detail, message, syncing, failed);
}

void HomeMoodleCard::setData(const QString &title, const QString &detail, const std::optional<QString> &message,
                             bool syncing, bool failed)
{
    // Taken before the store, so the spin is re-evaluated only on a real change.
    const bool syncingChanged = syncing != m_syncing;
    m_syncing = syncing;
    m_failed = failed;
    m_title->setText(title);
    m_detail->setText(detail);
    setEnabled(!syncing);
    // The tooltip prefers the job's message, then a syncing label or an idle one.
    setToolTip(plainToolTip(message ? *message : syncing ? QStringLiteral("正在同步") : QStringLiteral("同步 Moodle")));
    setAccessibleName(title);
    setAccessibleDescription(syncing ? QString() : QStringLiteral("同步 Moodle"));
    m_lit->setOn(isLit());
    updateLook();
    m_icon->update();
    // A hidden card leaves the spin to showEvent, which re-evaluates it on show.
    if (syncingChanged && isVisible())
        updateSpin();
}

bool HomeMoodleCard::isLit() const
{
    return m_hover->isHovering() && !m_syncing;
}

QColor HomeMoodleCard::iconColor() const
{
    return m_failed ? Organic::accent : Organic::accent2;
}

void HomeMoodleCard::updateLook()
{
    // Raised by as far as the lit look has come: the fill turns and the shadow fades in together.
    const qreal lit = m_lit->value();
    setBackground(Organic::mix(Organic::surface, Organic::neutral100, lit));
    Organic::Shadow shadow = Organic::shadowSm;
    // The shadow's alpha scales with lit, so at 0.5 the small shadow is half as opaque. At 0 no
    // shadow is set at all.
    shadow.color.setAlphaF(shadow.color.alphaF() * lit);
    setShadow(lit > 0 ? shadow : Organic::Shadow::none());
}

void HomeMoodleCard::updateSpin()
{
    const bool spin = m_syncing && !ReduceMotion::isOn();
    // Already in the wanted mode, so a running turn or settle is left alone.
    if (spin == m_spinning)
        return;
    m_spinning = spin;
    m_settle->stop();
    if (spin) {
        // Restarts from the current angle, so a settle cut off midway does not jump back to 0.
        m_turn->setStartValue(m_angle);
        m_turn->setEndValue(m_angle + 360.0);
        m_turn->start();
        return;
    }
    m_turn->stop();
    // The icon eases back to rest the short way round; with reduce motion it is there at once.
    const qreal turned = std::fmod(m_angle, 360.0);
    const qreal rest = turned > 180 ? 360.0 : 0.0;
    // Adding 1 to both sides lets qFuzzyCompare test against a rest of 0, which it cannot compare
    // directly.
    if (ReduceMotion::isOn() || qFuzzyCompare(turned + 1, rest + 1) || !isVisible()) {
        m_angle = 0;
        m_icon->update();
        return;
    }
    m_settle->setStartValue(turned);
    m_settle->setEndValue(rest);
    m_settle->start();
}

void HomeMoodleCard::showEvent(QShowEvent *event)
{
    CardButton::showEvent(event);
    updateSpin();
}

void HomeMoodleCard::hideEvent(QHideEvent *event)
{
    CardButton::hideEvent(event);
    // Hiding clears both animations and the spin flag, so a later show that is still syncing
    // starts a fresh turn from 0.
    m_turn->stop();
    m_settle->stop();
    m_spinning = false;
    m_angle = 0;
}
