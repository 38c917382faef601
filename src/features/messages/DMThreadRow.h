#pragma once

#include "design/FocusRingButton.h"
#include "model/MessageRecords.h"

#include <QDateTime>

#include <optional>

class HoverState;
class QVariantAnimation;

// One conversation of the inbox column: the avatar, the name and time, the last message on one
// line and the unread mark. The whole row is one button; the open conversation's row is tinted,
// the tint easing in and out over 0.2 s unless motion is reduced, and screen readers hear it as
// the selected row.
class DMThreadRow : public FocusRingButton
{
    Q_OBJECT

public:
    static constexpr qreal radius = 24;

    DMThreadRow(const InboxThread &row, const std::optional<QString> &viewerId, bool isActive,
                const QDateTime &now = QDateTime::currentDateTimeUtc(), QWidget *parent = nullptr);

    const InboxThread &row() const { return m_row; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // The fill as drawn now: the tint when active, else a light fill under the pointer.
    QColor fillColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    InboxThread m_row;
    bool m_active;
    qreal m_tint; // how far the active tint is in: 0 none, 1 all
    HoverState *m_hover;
    QVariantAnimation *m_tintEase;
};
