#pragma once

#include <QString>
#include <QWidget>

class HoverState;
class QAbstractButton;
class QVariantAnimation;

// A folded card around a section: a header line with a chevron and the title, and the section
// below it once the student opens the card with a click. It starts closed; whether it is open
// and whether the pointer is over its header belong to the card alone.
class CollapsedSection : public QWidget
{
    Q_OBJECT

public:
    // `content` becomes the card's child.
    CollapsedSection(const QString &title, QWidget *content, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    bool isOpen() const { return m_open; }
    bool isHovering() const;
    QAbstractButton *header() const { return m_header; }
    QWidget *content() const { return m_content; }
    // The card's ground: lighter while open or under the pointer.
    QColor background() const;
    // The chevron's turn in degrees: 0 closed (pointing right), 90 open (pointing down).
    qreal chevronAngle() const { return m_angle; }

    void toggle();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QAbstractButton *m_header;
    QWidget *m_content;
    QWidget *m_contentBox;
    HoverState *m_hover;
    QVariantAnimation *m_turn;
    bool m_open = false;
    qreal m_angle = 0;
};
