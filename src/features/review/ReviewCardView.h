#pragma once

#include "design/OrganicCard.h"
#include "model/ReviewRecords.h"

#include <QDateTime>
#include <QPointer>

class Eyebrow;
class QLabel;
class SpacedText;
class QVariantAnimation;

// The face of the card in front: course line, question and foot, and once turned the answer
// under a dashed rule. A click on an unturned card asks to turn it; a turned card ignores clicks.
class ReviewCardView : public OrganicCard
{
    Q_OBJECT

public:
    static constexpr int minimumCardHeight = 300;
    static constexpr int answerTransitionMs = 280;
    static constexpr qreal answerSize = 16.5;
    static constexpr qreal promptLineSpacing = 8;

    ReviewCardView(const ReviewCard &card, const QDateTime &now, QWidget *parent = nullptr);

    const ReviewCard &card() const { return m_card; }
    bool isTurned() const { return m_answer != nullptr; }
    // Shows the answer; with `animated` it fades in while it slides up into place.
    void turn(bool animated);

    // "药理学 · 标题": the parts that are there and not blank.
    static QString courseLine(const ReviewCard &card);
    static QString accessibleText(bool turned);
    static const QString noAnswerText;

    Eyebrow *courseLabel() const { return m_course; }
    SpacedText *promptLabel() const { return m_prompt; }
    QLabel *footLabel() const { return m_foot; }
    // Null until turned.
    QWidget *answerBlock() const { return m_answer; }
    // The answer's entrance while it runs, else null.
    QVariantAnimation *answerAnimation() const { return m_animation; }

Q_SIGNALS:
    void turnRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *answerBlockFor(const ReviewCard &card);

    ReviewCard m_card;
    Eyebrow *m_course;
    SpacedText *m_prompt;
    QLabel *m_foot;
    QWidget *m_answer = nullptr;
    QPointer<QVariantAnimation> m_animation;
    bool m_pressed = false;
};
