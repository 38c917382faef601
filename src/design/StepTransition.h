#pragma once

#include "design/OrganicMotion.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

// The body of a card that goes through steps. One page shows at a time; when the step changes
// the leaving page fades while it slides out towards `edge`, the coming one fades in while it
// slides in from there, and the height follows from the old page's to the new one's, all at the
// card's spring. The coming page is live from the first frame (it takes focus and input at
// once); the leaving one is a picture of itself. Fading in is drawn as a veil of the card's own
// colour that clears, so pages with effects of their own keep them.
class StepTransition : public QWidget
{
    Q_OBJECT

public:
    // None only fades, for a change that does not move the content along.
    enum class Edge { Bottom, Trailing, None };

    StepTransition(Edge edge, const OrganicMotion::Spring &spring, const QColor &ground, QWidget *parent = nullptr);

    // Takes ownership; the first page added is the current one.
    int addPage(QWidget *page);
    int count() const { return int(m_pages.size()); }
    QWidget *page(int index) const { return m_pages.at(std::size_t(index)); }
    int currentIndex() const { return m_current; }
    QWidget *currentPage() const { return m_current >= 0 ? page(m_current) : nullptr; }
    // Animates while the widget is on screen and animated; otherwise the page changes at once.
    void setCurrentIndex(int index);
    // Off (reduced motion, as the owner's screen reads it): every change settles at once.
    void setAnimated(bool animated) { m_animated = animated; }
    bool isAnimated() const { return m_animated; }

    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }
    // The spring's position, 0 when a change starts and 1 when it has settled.
    qreal progress() const { return m_progress; }
    void finishAnimation();
    int animationDuration() const { return m_animation.duration(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The change of page has finished (at once when it was not animated).
    void settled();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Overlay;
    friend class Overlay;

    int pageHeight(const QWidget *page, int width) const;
    void layOutPages();
    void setProgress(qreal progress);
    QPoint offset(qreal amount, const QSize &size) const;

    Edge m_edge;
    QColor m_ground;
    bool m_animated = true;
    std::vector<QWidget *> m_pages;
    int m_current = -1;
    qreal m_progress = 1;
    QPixmap m_leaving;
    QSize m_leavingSize;
    int m_fromHeight = 0;
    QVariantAnimation m_animation;
    Overlay *m_overlay = nullptr;
};
