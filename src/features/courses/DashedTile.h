#pragma once

#include <QAbstractButton>

#include <functional>

class HoverState;

// An action tile drawn as a dashed outline with a centred title; the outline and the title take
// the accent colour under the pointer.
class DashedTile : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int hoverDurationMs = 180;

    DashedTile(const QString &title, int minHeight, std::function<void()> action, QWidget *parent = nullptr);

    QString title() const { return text(); }
    bool isHovering() const;
    // The outline's and the title's colour now.
    QColor inkColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    int m_minHeight;
    HoverState *m_hover;
};
