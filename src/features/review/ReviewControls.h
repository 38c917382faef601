#pragma once

#include "design/Organic.h"
#include "design/PillButton.h"
#include "features/review/ReviewGrade.h"

#include <QAbstractButton>
#include <QPointer>

class HoverState;
class OrganicShadowCaster;

// The small controls around a review card. None takes keyboard focus: the review screen keeps it,
// so Space and the arrows always reach the round, also after a click on a control.
class ReviewControl : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int hoverFadeMs = 180;

    explicit ReviewControl(QWidget *parent = nullptr);
    ~ReviewControl() override;

    bool isHovering() const;
    HoverState *hover() const { return m_hover; }

protected:
    // Draws `shadow` under the control's shape from outside it, on the screen's ground.
    void castShadow(const Organic::Shadow &shadow, qreal cornerRadius);
    void setShadowRadius(qreal cornerRadius);
    qreal hoverProgress() const;

private:
    HoverState *m_hover;
    QPointer<OrganicShadowCaster> m_caster;
};

// The wide dark capsule under an unturned card.
class ReviewFlipButton : public ReviewControl
{
    Q_OBJECT

public:
    explicit ReviewFlipButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

// One of the three grades under a turned card: its face, its label and the predicted interval.
class ReviewGradeTile : public ReviewControl
{
    Q_OBJECT

public:
    static constexpr qreal hoverLift = 2;

    ReviewGradeTile(ReviewGrade grade, const QString &next, QWidget *parent = nullptr);

    ReviewGrade grade() const { return m_grade; }
    QString next() const { return m_next; }
    // "模糊 · 3 天后（↓）" and "模糊，3 天后".
    static QString helpText(ReviewGrade grade, const QString &next);
    static QString accessibleText(ReviewGrade grade, const QString &next);
    // Fill at rest and under the pointer, and the colour of its texts.
    static QColor fill(ReviewGrade grade, bool hovering);
    static QColor ink(ReviewGrade grade);
    // The grade's face as drawn: empty where no installed font has it.
    QString face() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReviewGrade m_grade;
    QString m_next;
};

// The round close button of the screen's header, also on Esc. Neither a click nor Esc closes
// while a text field has the keyboard: there Esc belongs to the field.
class ReviewCloseButton : public ReviewControl
{
    Q_OBJECT

public:
    explicit ReviewCloseButton(QWidget *parent = nullptr);

    // Whether the window's keyboard focus is in a text field or text editor.
    static bool textFieldHasFocus();

    QSize sizeHint() const override;

Q_SIGNALS:
    // A click or Esc that was not a text field's.
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fire();
};

// The two buttons of the empty and finished rounds: the design's capsule in ink or outline.
class ReviewActionButton : public PillButton
{
    Q_OBJECT

public:
    enum class Style { Ink, Outline };

    ReviewActionButton(const QString &title, Style style, QWidget *parent = nullptr);

    // Larger than the design's regular pill, and flat.
    QFont titleFont() const override;
    QMargins padding() const override;
    bool hasShadow() const override { return false; }
};

// The dashed line between a card's question and its answer.
class ReviewDashedRule : public QWidget
{
    Q_OBJECT

public:
    explicit ReviewDashedRule(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
