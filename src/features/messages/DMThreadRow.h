#pragma once

#include "design/FocusRingButton.h"
#include "model/MessageRecords.h"

#include <QDateTime>

#include <optional>

class HoverState;

// One conversation of the inbox column: the avatar, the name and time, the last message on one
// line and the unread mark. The whole row is one button; the open conversation's row is tinted.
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
    HoverState *m_hover;
};
