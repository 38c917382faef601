#pragma once

#include <QAbstractButton>

class HoverState;

// The capsule under an assistant answer that adds the answer to the course's notebook. Its title
// is plain text on one line, cut at the end when the panel is too narrow.
class NotePill : public QAbstractButton
{
    Q_OBJECT

public:
    explicit NotePill(const QString &title, QWidget *parent = nullptr);

    bool isHovering() const;
    HoverState *hover() const { return m_hover; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HoverState *m_hover;
};
