#pragma once

#include <QAbstractButton>
#include <QLayout>

// A button that draws nothing of its own: the widgets laid out on it are its look, and the whole
// of its rectangle takes the click. Title rows that fold and unfold their content use it.
class BareButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override {}
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
};
