#pragma once

#include "features/home/HomeDigest.h"

#include <QWidget>

#include <vector>

class ClampedText;
class QLabel;
class QVariantAnimation;

// The ring of the week's mastery. It sweeps to a new percent along a fast-out curve: 1.1 s when
// the card appears, 0.9 s for a later change; with reduce motion it is there at once.
class HomeMasteryRing : public QWidget
{
    Q_OBJECT

public:
    static constexpr int firstSweepMs = 1100;
    static constexpr int changeSweepMs = 900;

    explicit HomeMasteryRing(QWidget *parent = nullptr);

    // The drawn fraction of the ring, 0 … 1.
    qreal ringValue() const { return m_value; }
    qint64 percent() const { return m_percent; }
    void animateTo(qint64 percent, bool first);
    // Back to an empty ring at once, for the next sweep.
    void empty();

    QSize sizeHint() const override { return {104, 104}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_percent = 0;
    qreal m_value = 0;
    QVariantAnimation *m_animation;
};

// One day's column: the bar in its track over the day's label.
class HomeWeekBarColumn : public QWidget
{
    Q_OBJECT

public:
    static constexpr int trackHeight = 74;
    static constexpr int barWidth = 16;
    static constexpr int heightChangeMs = 600;

    explicit HomeWeekBarColumn(const HomeWeekBar &bar, QWidget *parent = nullptr);

    const HomeWeekBar &bar() const { return m_bar; }
    // A new height eases there over 0.6 s, or at once with reduce motion.
    void setBar(const HomeWeekBar &bar);
    // The bar's height as drawn now.
    qreal drawnHeight() const { return m_drawnHeight; }
    QLabel *label() const { return m_label; }

private:
    class Track;
    void applyLook();

    HomeWeekBar m_bar;
    qreal m_drawnHeight;
    Track *m_track;
    QLabel *m_label;
    QVariantAnimation *m_animation;
};

// The head of the right column: the week's mastery ring beside the week's sentence, over the
// seven day bars.
class HomeWeekCard : public QWidget
{
    Q_OBJECT

public:
    HomeWeekCard(qint64 masteryPct, const QString &summary, const std::vector<HomeWeekBar> &bars,
                 QWidget *parent = nullptr);

    // A new digest: the ring moves from where it is, the bars grow or shrink to their heights.
    void setData(qint64 masteryPct, const QString &summary, const std::vector<HomeWeekBar> &bars);

    HomeMasteryRing *ring() const { return m_ring; }
    ClampedText *summaryText() const { return m_summary; }
    const std::vector<HomeWeekBarColumn *> &columns() const { return m_columns; }

protected:
    // Each time the card is shown (not a window coming back from the dock), the ring sweeps
    // from empty to the percent.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_masteryPct;
    bool m_shown = false;
    HomeMasteryRing *m_ring;
    ClampedText *m_summary;
    class QHBoxLayout *m_barsRow;
    std::vector<HomeWeekBarColumn *> m_columns;
};
