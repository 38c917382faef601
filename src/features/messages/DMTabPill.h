#pragma once

#include "design/PillToggle.h"

class HoverState;

// A tab of the inbox column: the chip of PillToggle, a darker fill under the pointer while off,
// and a count capsule after the label from 1 on.
class DMTabPill : public PillToggle
{
    Q_OBJECT

public:
    DMTabPill(const QString &label, int count, bool isOn = false, QWidget *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    bool isHovering() const;
    QColor fillColor() const;
    // "消息请求，3 条", or the label alone without a count.
    static QString accessibleText(const QString &label, int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont countFont() const;
    QSizeF countSize() const;
    QRectF capsule() const;

    int m_count;
    HoverState *m_hover;
};
