#pragma once

#include "design/CardButton.h"

#include <optional>

class ClampedText;
class HoverState;
class OnOffProgress;
class QLabel;
class QVariantAnimation;

// The Moodle sync state as the digest words it; a click starts a sync. While a sync runs the
// card takes no click and its icon turns (not with reduce motion).
class HomeMoodleCard : public CardButton
{
    Q_OBJECT

public:
    static constexpr int turnMs = 1400;
    static constexpr int settleMs = 350;
    static constexpr int hoverMs = 200;
    static constexpr qreal symbolSize = 16;

    HomeMoodleCard(const QString &title, const QString &detail, const std::optional<QString> &message, bool syncing,
                   bool failed, QWidget *parent = nullptr);

    void setData(const QString &title, const QString &detail, const std::optional<QString> &message, bool syncing,
                 bool failed);

    bool isSyncing() const { return m_syncing; }
    bool isFailed() const { return m_failed; }
    // The icon's turn is on.
    bool isSpinning() const { return m_spinning; }
    // The icon's turn as drawn now, in degrees: 0 at rest.
    qreal iconAngle() const { return m_angle; }
    // Hovered and not syncing: the card is drawn raised.
    bool isLit() const;
    QColor iconColor() const;
    QLabel *titleLabel() const { return m_title; }
    ClampedText *detailText() const { return m_detail; }
    HoverState *hover() const { return m_hover; }
    OnOffProgress *litLook() const { return m_lit; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class Icon;
    void updateSpin();
    void updateLook();

    bool m_syncing = false;
    bool m_failed = false;
    bool m_spinning = false;
    qreal m_angle = 0;
    Icon *m_icon;
    QLabel *m_title;
    ClampedText *m_detail;
    HoverState *m_hover;
    // How far the card has come to its lit look, eased like the hover.
    OnOffProgress *m_lit;
    QVariantAnimation *m_turn;
    QVariantAnimation *m_settle; // a stopped turn easing back to rest
};
