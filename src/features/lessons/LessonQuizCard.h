#pragma once

#include "model/LessonRecords.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class SpacedText;
class QVBoxLayout;

// One question of the lesson quiz. It keeps nothing of its own: what it shows (the pick, the
// service's verdict, a send in flight, a failure) is what the lesson store holds for the item,
// handed in through setState, so results restored with the lesson look exactly like fresh ones.
// A click on an enabled option reports the option's index; the store decides what comes of it.
class LessonQuizCard : public QWidget
{
    Q_OBJECT

public:
    using PickHandler = std::function<void(qint64 index)>;

    struct State
    {
        std::optional<qint64> picked;
        std::optional<AttemptResult> result;
        bool isSubmitting = false;
        std::optional<QString> errorMessage;
    };

    // What one option shows, derived from the item and the state.
    struct OptionLook
    {
        bool chosen = false;
        bool right = false;
        bool revealed = false;
        bool highlighted = false;
        bool disabled = false;
    };

    // `index` counts from 1 among `total` questions.
    LessonQuizCard(const QuizItem &item, int index, int total, PickHandler onPick, QWidget *parent = nullptr);

    void setState(const State &state);
    const State &state() const { return m_state; }

    // The option's badge: "A" to "Z" for the first 26, then the option's number ("27").
    static QString letter(qint64 index);
    // The verdict line of a result.
    static QString feedback(const AttemptResult &result);
    // The line under a wrong answer naming the knowledge point put into the review plan.
    static QString reviewNote(const AttemptResult &result, const QString &knowledgePointId);
    static OptionLook optionLook(qint64 index, const State &state);
    // An option's fill and its stroke (also the badge's circle).
    static QColor optionFill(const OptionLook &look);
    static QColor optionStroke(const OptionLook &look);

    const QuizItem &item() const { return m_item; }
    QAbstractButton *optionButton(int index) const;
    int optionCount() const { return int(m_options.size()); }
    // The mark an option shows after the verdict: "checkmark", "xmark", or "" for none.
    QString optionMark(int index) const;

private:
    void render();

    QuizItem m_item;
    PickHandler m_onPick;
    State m_state;
    std::vector<QAbstractButton *> m_options;
    SpacedText *m_error;
    QWidget *m_sending;
    SpacedText *m_verdict;
    QLabel *m_note;
};
