#pragma once

#include "model/AgentRecords.h"
#include "model/CourseRecords.h"

#include <QString>
#include <QWidget>

#include <optional>

class PillButton;
class ClampedText;
class ShellStore;

// The card of a lesson generated from the courseware, with the button that opens it on top of the
// workspace; going back returns to the workspace.
class CourseAgentPublishedCard : public QWidget
{
    Q_OBJECT

public:
    struct Lesson
    {
        QString id;
        QString title;
        friend bool operator==(const Lesson &, const Lesson &) = default;
    };

    // The lesson the card opens, if the workspace shows one: with a job, the lesson its run
    // produced or else the courseware's published one, once the run succeeded or the courseware
    // has a lesson; without a job, the courseware's published lesson. The title is the published
    // lesson's, or the thread's while the courseware record does not name one yet.
    static std::optional<Lesson> lessonFor(const std::optional<AgentThread> &thread,
                                           const LogicalCourseware &courseware);

    explicit CourseAgentPublishedCard(ShellStore &shell, QWidget *parent = nullptr);

    void setLesson(const Lesson &lesson);
    const Lesson &lesson() const { return m_lesson; }
    ClampedText *titleText() const { return m_title; }
    PillButton *startButton() const { return m_start; }

private:
    void open();

    ShellStore &m_shell;
    Lesson m_lesson;
    ClampedText *m_title;
    PillButton *m_start;
};
