#pragma once

#include <QString>
#include <QWidget>

class HoverState;
class QAbstractButton;
class QVariantAnimation;

// A folded group: a header line with a chevron and the title, and the content below it once the
// student opens the group with a click on the header. It starts closed; whether it is open and
// whether the pointer is over its header belong to the group alone, and a list drawn again hands
// the open flag on with setOpen().
class CollapsedSection : public QWidget
{
    Q_OBJECT

public:
    enum class Look {
        // A rounded card with a shadow, lighter while open or under the pointer; the content inset.
        Card,
        // A bare title line, the content indented under the title; nothing drawn behind either.
        Plain,
    };

    // `content` becomes the group's child.
    CollapsedSection(const QString &title, QWidget *content, Look look = Look::Card, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    Look look() const { return m_look; }
    bool isOpen() const { return m_open; }
    bool isHovering() const;
    QAbstractButton *header() const { return m_header; }
    QWidget *content() const { return m_content; }
    // The group's ground: for a card, lighter while open or under the pointer; none for the plain look.
    QColor background() const;
    // The chevron's turn in degrees: 0 closed (pointing right), 90 open (pointing down).
    qreal chevronAngle() const { return m_angle; }

    // Opens or closes at once, the chevron already turned: for a group that takes another's place.
    void setOpen(bool open);
    // What a click on the header does: opens or closes, turning the chevron.
    void toggle();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setAngle(qreal angle);

    QString m_title;
    Look m_look;
    QAbstractButton *m_header;
    QWidget *m_chevron;
    QWidget *m_content;
    QWidget *m_contentBox;
    HoverState *m_hover;
    QVariantAnimation *m_turn;
    bool m_open = false;
    qreal m_angle = 0;
};
