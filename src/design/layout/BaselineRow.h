#pragma once

#include <QHBoxLayout>

#include <optional>

// A row whose items sit on one first text baseline: each item keeps its natural height at the
// row's top, and each is moved down until the baseline of its first line meets the lowest one
// among them (a larger title beside a small time, a heading beside its tags). Items that draw
// no text (a stretch, a spacer) keep their place at the top. A column of texts (a label above its
// detail line) stands on the first baseline of its first text.
//
// Knows where the design's text widgets draw their first line: a label (its text centred in it
// when there is room, as a label draws it), a clamped text (its first line at the top), a tag
// and a pill button (their text centred in their padding).
class BaselineRow : public QHBoxLayout
{
public:
    explicit BaselineRow(QWidget *parent = nullptr);

    void addText(QWidget *widget, int stretch = 0);
    // Takes `column` at its natural height, its first item a text widget.
    void addColumn(QLayout *column, int stretch = 0);

    // Where `widget`, `height` points tall, draws its first baseline, from its top; none when it
    // draws no text this row knows.
    static std::optional<qreal> firstBaseline(const QWidget *widget, int height);

    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    int heightForWidth(int width) const override;

private:
    // How far the row grows below its tallest item, at the items' natural heights or at those
    // they have been given.
    qreal extraHeight(bool laidOut) const;
    // Where `item` draws its first baseline, from its top.
    static std::optional<qreal> itemBaseline(QLayoutItem *item, bool laidOut);
    static int itemHeight(QLayoutItem *item, bool laidOut);
};
