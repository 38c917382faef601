#pragma once

#include <QWidget>

class QVariantAnimation;

// Holds one widget at its full height and, when asked, eases its own height from the old one to
// the new: rows that leave or join a list close or open their room instead of jumping. The held
// widget keeps its own size throughout (nothing in it is squeezed); what does not fit yet is
// clipped.
class EasedHeight : public QWidget
{
    Q_OBJECT

public:
    EasedHeight(QWidget *inner, int durationMs, QWidget *parent = nullptr);

    QWidget *inner() const { return m_inner; }
    QVariantAnimation *motion() const { return m_motion; }
    // Eases from `fromHeight` to the held widget's height now, when they differ.
    void easeFrom(int fromHeight);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int innerHeight(int width) const;
    void placeInner();

    QWidget *m_inner;
    QVariantAnimation *m_motion;
};
