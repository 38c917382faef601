#pragma once

#include <QWidget>

class QVariantAnimation;

// Holds one widget and, when asked, eases its own height from the old one to the held widget's
// new one: rows that leave or join a list close or open their room instead of jumping. What does
// not fit yet is clipped; at rest it takes whatever its layout gives the held widget.
class EasedHeight : public QWidget
{
    Q_OBJECT

public:
    EasedHeight(QWidget *inner, int durationMs, QWidget *parent = nullptr);

    QWidget *inner() const { return m_inner; }
    QVariantAnimation *motion() const { return m_motion; }
    // Eases from `fromHeight` to the held widget's height now, when they differ.
    void easeFrom(int fromHeight);

private:
    QWidget *m_inner;
    QVariantAnimation *m_motion;
};
