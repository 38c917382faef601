/*
 * Shows one review card with its question first and reveals the answer once. The constructor lays
 * out the course line, prompt and foot in the card's content layout. turn inserts an answer block
 * after the prompt, optionally fading and sliding it in, and isTurned holds from then on. A left
 * press and release inside an unturned card emits turnRequested instead of turning the card, so
 * the listener decides when to call turn.
 */
#include "features/review/ReviewCardView.h"

#include "design/Eyebrow.h"
#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/OrganicMotion.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "features/review/ReviewAnswerText.h"
#include "features/review/ReviewControls.h"
#include "features/review/ReviewSchedule.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariantAnimation>

const QString ReviewCardView::noAnswerText = QStringLiteral("这张卡片还没有写答案。");

ReviewCardView::ReviewCardView(const ReviewCard &card, const QDateTime &now, QWidget *parent)
    : OrganicCard(Organic::neutral100, 36, 34, Organic::shadowLg, nullptr, parent)
    , m_card(card)
{
    setMinimumHeight(minimumCardHeight);
    setCursor(Qt::PointingHandCursor);
    // The accessible name starts with the unturned wording; turn switches it.
    setAccessibleName(accessibleText(false));

    QVBoxLayout *layout = contentLayout();
    layout->setSpacing(0);
    m_course = new Eyebrow(courseLine(card), Organic::accent700);
    layout->addWidget(m_course);
    layout->addSpacing(18);
    m_prompt = new SpacedText(card.item.prompt, OrganicFont::heading(28), Organic::text, promptLineSpacing);
    m_prompt->setObjectName(QStringLiteral("reviewPrompt"));
    layout->addWidget(m_prompt);
    // The stretch pushes the foot to the bottom when the card is taller than its text, as the 300
    // minimum height often makes it.
    layout->addStretch(1);
    layout->addSpacing(20);
    m_foot =
        plainLabel(ReviewSchedule::foot(card, now), OrganicFont::body(12.5, QFont::Bold), Organic::neutral500, true);
    layout->addWidget(m_foot);
}

QString ReviewCardView::courseLine(const ReviewCard &card)
{
    QStringList parts;
    // The course name and the title are read in that order, and blank or missing parts are
    // skipped. A title alone gives just the title with no separator, and neither gives an empty
    // string.
    for (const std::optional<QString> &part : {card.item.courseName, std::optional<QString>(card.item.title)}) {
        const QString trimmed = part ? part->trimmed() : QString();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(QStringLiteral(" · "));
}

QString ReviewCardView::accessibleText(bool turned)
{
    return turned ? QStringLiteral("复习卡片，已翻面") : QStringLiteral("复习卡片，空格翻面");
}

QWidget *ReviewCardView::answerBlockFor(const ReviewCard &card)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ReviewDashedRule);
    column->addSpacing(18);
    column->addWidget(new Eyebrow(QStringLiteral("答案"), Organic::sage700));
    column->addSpacing(9);
    // A missing or whitespace-only explanation shows the fixed noAnswerText instead of an empty
    // answer.
    const QString answer = card.item.explanation.value_or(QString()).trimmed();
    if (answer.isEmpty()) {
        auto *none =
            new SpacedText(noAnswerText, OrganicFont::body(answerSize), Organic::neutral800, promptLineSpacing);
        none->setObjectName(QStringLiteral("reviewNoAnswer"));
        column->addWidget(none);
    } else {
        column->addWidget(new ReviewAnswerText(answer, answerSize));
    }
    return block;
}

void ReviewCardView::turn(bool animated)
{
    // Later calls return here, so the answer block is inserted only once.
    if (m_answer)
        return;
    m_answer = answerBlockFor(m_card);
    auto *layout = contentLayout();
    // After the prompt: course, spacing, prompt, then the answer 22 pt below the prompt.
    layout->insertSpacing(3, 22);
    layout->insertWidget(4, m_answer);
    setAccessibleName(accessibleText(true));
    setCursor(Qt::ArrowCursor);
    // Without animation the answer appears at once, at full opacity and its final position.
    if (!animated)
        return;
    auto *fade = new QGraphicsOpacityEffect(m_answer);
    fade->setOpacity(0);
    m_answer->setGraphicsEffect(fade);
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(answerTransitionMs);
    animation->setEasingCurve(OrganicMotion::easeOut());
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QWidget *answer = m_answer;
    // Each step sets opacity t and a top margin that shrinks from 14 to 0. For example, t = 0.5
    // gives a margin of 7, so the block rises while it fades in. The connection's context is the
    // answer widget, so the connection ends with that widget.
    connect(animation, &QVariantAnimation::valueChanged, answer, [answer, fade](const QVariant &value) {
        const qreal t = value.toReal();
        fade->setOpacity(t);
        answer->setContentsMargins(0, int(std::lround(14 * (1 - t))), 0, 0);
    });
    connect(animation, &QVariantAnimation::finished, answer, [answer] {
        // At the end the opacity effect is removed so the answer draws without it, and the margin
        // is reset to exactly 0.
        answer->setGraphicsEffect(nullptr);
        answer->setContentsMargins(0, 0, 0, 0);
    });
    // m_animation is a QPointer, so it reads null once the animation deletes itself on stopping.
    m_animation = animation;
    // The margin is set to 14 before the first frame, so the block does not show at its final
    // place first.
    answer->setContentsMargins(0, 14, 0, 0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ReviewCardView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ReviewCardView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs the left button both pressed and released, with the release inside the card.
    // Pressing and then releasing outside does not turn the card.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click && !isTurned())
        Q_EMIT turnRequested();
}
