#pragma once

#include "model/CourseRecords.h"
#include "model/LessonRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

// The lesson reader's store: the open lesson, its course's lessons for the outline, and the
// quiz state (picks, results, sends in flight, failures). Every load starts from nothing, and
// only the newest applies its outcome: whatever an earlier load brings back once another lesson
// (or the same one, forced) was asked for changes nothing, a failure or cancellation included.
// The outline is guarded by the lesson id it was fetched for, so it belongs to whichever lesson
// is asked for now. Quiz sends are guarded by `round`, which every load and reset moves on, so an
// answer that arrives after either counts for nothing.
class LessonStore : public QObject
{
    Q_OBJECT

public:
    explicit LessonStore(QObject *parent = nullptr);
    ~LessonStore() override;

    const Loadable<Lesson> &state() const { return m_lesson.state(); }
    const std::optional<Course> &course() const { return m_course; }
    const std::vector<Lesson> &outline() const { return m_outline; }
    const std::map<QString, AttemptResult> &results() const { return m_results; }
    const std::map<QString, qint64> &answers() const { return m_answers; }
    const std::set<QString> &submitting() const { return m_submitting; }
    const std::map<QString, QString> &errors() const { return m_errors; }
    const std::optional<QString> &loadedId() const { return m_loadedId; }
    qint64 round() const { return m_round; }

    // The lesson's progress in percent, raised by the quiz answered so far (never above 100
    // then); without a quiz, the service's figure as it is.
    qint64 progress() const;
    // What a quiz card shows after its send failed with `message`.
    static QString sendFailureText(const QString &message);

    // Fetches the lesson, then (after a success) its course for the outline. Without `force`,
    // the id loaded last is not fetched again, whatever came of it. Never throws for a failure.
    QCoro::Task<void> load(QString id, bool force);
    // Sends a pick; an item with a result or a send in flight takes none.
    QCoro::Task<void> answer(QString lessonId, QuizItem item, qint64 index);
    // Every item can be answered again; sends in flight count for nothing.
    void resetQuiz();
    // The screen's task ends: the calls in flight end as cancellations.
    void cancelWork();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadOutline(QString courseId, QString lessonId);
    void clearQuiz();
    Lesson adopt(Lesson lesson);

    Loader<Lesson> m_lesson;
    std::optional<Course> m_course;
    std::vector<Lesson> m_outline;
    std::map<QString, AttemptResult> m_results;
    std::map<QString, qint64> m_answers;
    std::set<QString> m_submitting;
    std::map<QString, QString> m_errors;
    std::optional<QString> m_loadedId;
    qint64 m_round = 0;
    qint64 m_callSerial = 0;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
