/*
 * Builds the lesson quiz's view: a heading, one LessonQuizCard per quiz item, and a summary panel
 * with the score, a note and a retry button. The section keeps no quiz state of its own; render
 * reads the store's picks, results, sends in flight and errors by item id, hands each card a
 * State, and shows the summary once the number of results reaches the number of items. A pick and
 * the retry click both go to the store, whose changed signal runs render again. The store is held
 * through a QPointer, so render and the retry handler do nothing once it is gone.
 */
#include "features/lessons/LessonQuizSection.h"

#include "design/Organic.h"
#include "design/OrganicFont.h"
#include "design/PillButton.h"
#include "design/PlainLabel.h"
#include "design/SpacedText.h"
#include "design/SurfaceWidget.h"
#include "features/lessons/LessonQuizCard.h"
#include "features/lessons/LessonStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

LessonQuizSection::LessonQuizSection(const Lesson &lesson, LessonStore &store, QWidget *parent)
    : QWidget(parent)
    , m_lessonId(lesson.id)
    , m_items(lesson.quiz.value_or(std::vector<QuizItem>{}))
    , m_store(&store)
    , m_summary(new SurfaceWidget(Organic::sage200, 26))
    , m_score(plainLabel(QString(), OrganicFont::fixedHeading(28), Organic::accent700))
    , m_note(new SpacedText(QString(), OrganicFont::body(13.5), Organic::neutral800, noteLineSpacing))
    , m_retry(new PillButton(QStringLiteral("重新作答"), QStringLiteral("arrow.counterclockwise"),
                             PillButton::Style::Outline, PillButton::Size::Compact))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(plainLabel(QStringLiteral("随堂小测"), OrganicFont::heading(26), Organic::text));
    column->addSpacing(14);

    auto *stack = new QVBoxLayout;
    stack->setSpacing(14);
    const int total = int(m_items.size());
    for (int i = 0; i < total; ++i) {
        const QuizItem &item = m_items[std::size_t(i)];
        // The closure copies the store pointer, the lesson id and the item, so a pick never reads
        // back through the section.
        QPointer<LessonStore> target = m_store;
        const QString lessonId = m_lessonId;
        // The card's number counts from 1, so the first of three items shows as 1 of 3.
        auto *card = new LessonQuizCard(item, i + 1, total, [target, lessonId, item](qint64 index) {
            // Nothing waits for the send: the store's changes redraw the card.
            if (target)
                target->answer(lessonId, item, index);
        });
        // m_cards keeps the order of m_items; render pairs them by position.
        m_cards.push_back(card);
        stack->addWidget(card);
    }

    auto *scoreColumn = new QVBoxLayout;
    scoreColumn->setSpacing(2);
    scoreColumn->addWidget(m_score);
    scoreColumn->addWidget(
        plainLabel(QStringLiteral("本次正确"), OrganicFont::body(11.5, QFont::Bold), Organic::neutral600));
    auto *summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(20, 20, 20, 20);
    summaryRow->setSpacing(16);
    summaryRow->addLayout(scoreColumn);
    summaryRow->addWidget(m_note, 1);
    summaryRow->addWidget(m_retry, 0, Qt::AlignVCenter);
    // resetQuiz empties every quiz map and emits changed, so render blanks each card and hides the
    // summary again.
    connect(m_retry, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->resetQuiz();
    });
    stack->addWidget(m_summary);
    column->addLayout(stack);

    // The section is the connection's context, so the connection ends with the section; the direct
    // render call then shows results the store already holds, such as attempts restored with the
    // lesson, without waiting for a change.
    connect(&store, &LessonStore::changed, this, &LessonQuizSection::render);
    render();
}

// Only an exact match picks the first note: 3 of 3 gives the normal-interval text, 2 of 3 the
// earlier-review text.
QString LessonQuizSection::summaryNote(int correct, int total)
{
    return correct == total ? QStringLiteral("掌握得很好，这些知识点会按正常间隔复习。")
                            : QStringLiteral("尚未掌握的知识点已安排更早复习。");
}

void LessonQuizSection::render()
{
    if (!m_store)
        return;
    const auto &answers = m_store->answers();
    const auto &results = m_store->results();
    const auto &submitting = m_store->submitting();
    const auto &errors = m_store->errors();
    int correct = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const QString &id = m_items[i].id;
        // A fresh State per item means anything the store no longer holds, such as an error
        // cleared by a new pick, also disappears from the card.
        LessonQuizCard::State state;
        if (const auto it = answers.find(id); it != answers.end())
            state.picked = it->second;
        if (const auto it = results.find(id); it != results.end()) {
            state.result = it->second;
            // Each result adds its correct field, so the sum counts the items answered right.
            correct += it->second.correct;
        }
        state.isSubmitting = submitting.contains(id);
        if (const auto it = errors.find(id); it != errors.end())
            state.errorMessage = it->second;
        m_cards[i]->setState(state);
    }
    // The count of results, not which ids they are for, as the store keeps them per item id.
    const int total = int(m_items.size());
    // With 3 items and 2 results the summary stays hidden; the third result makes it 3 of 3 and
    // shows it.
    const bool complete = int(results.size()) == total;
    m_summary->setVisible(complete);
    // While hidden, the score and note keep whatever they last showed.
    if (!complete)
        return;
    // Two right of three items reads "2/3".
    m_score->setText(QString::number(correct) + u'/' + QString::number(total));
    m_note->setText(summaryNote(correct, total));
}
