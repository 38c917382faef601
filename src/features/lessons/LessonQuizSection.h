#pragma once

#include "model/LessonRecords.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class LessonQuizCard;
class LessonStore;
class PillButton;
class QLabel;
class SpacedText;

// The lesson's quiz: the heading, one card per question and, once every question has a result,
// the score with the way to answer the whole quiz again. Everything it shows is the lesson
// store's quiz state, read again on each of the store's changes; a pick goes to the store, which
// sends it and guards against a second send.
class LessonQuizSection : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal noteLineSpacing = 4;

    // `lesson` has a quiz that is not empty; `store` outlives the section.
    LessonQuizSection(const Lesson &lesson, LessonStore &store, QWidget *parent = nullptr);

    const std::vector<LessonQuizCard *> &cards() const { return m_cards; }
    // Shown only while every question has a result.
    QWidget *summary() const { return m_summary; }
    QLabel *score() const { return m_score; }
    SpacedText *note() const { return m_note; }
    PillButton *retryButton() const { return m_retry; }

    // The summary's note for `correct` of `total` right answers.
    static QString summaryNote(int correct, int total);

private:
    void render();

    QString m_lessonId;
    std::vector<QuizItem> m_items;
    QPointer<LessonStore> m_store;
    std::vector<LessonQuizCard *> m_cards;
    QWidget *m_summary;
    QLabel *m_score;
    SpacedText *m_note;
    PillButton *m_retry;
};
