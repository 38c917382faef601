#include "features/lessons/LessonStore.h"

#include "features/lessons/LessonAPI.h"
#include "network/OrvaneAPI/Courses.h"
#include "support/ErrorText.h"

#include <algorithm>
#include <cmath>

namespace {

const QString sendFailed = QStringLiteral("提交失败，请再选一次。");

} // namespace

LessonStore::LessonStore(QObject *parent)
    : QObject(parent)
    , m_lesson([this] { Q_EMIT changed(); }, {}, [this](Lesson lesson) { return adopt(std::move(lesson)); })
{}

LessonStore::~LessonStore() = default;

qint64 LessonStore::progress() const
{
    const Lesson *lesson = m_lesson.state().value();
    if (!lesson)
        return 0;
    const qint64 base = lesson->progress.value_or(0);
    if (!lesson->quiz || lesson->quiz->empty())
        return base;
    const double share = double(m_results.size()) / double(lesson->quiz->size()) * 100.0;
    const qint64 answered = qint64(std::trunc(share));
    return std::min<qint64>(std::max(base, answered), 100);
}

QString LessonStore::sendFailureText(const QString &message)
{
    if (message.isEmpty())
        return sendFailed;
    return sendFailed + QStringLiteral("（") + message + QStringLiteral("）");
}

void LessonStore::clearQuiz()
{
    ++m_round;
    m_results.clear();
    m_answers.clear();
    m_submitting.clear();
    m_errors.clear();
}

Lesson LessonStore::adopt(Lesson lesson)
{
    // The service reports the attempts of an earlier visit with the items; a quiz that lists
    // an id twice keeps the first attempt found for it.
    std::map<QString, AttemptResult> earlier;
    if (lesson.quiz) {
        for (const QuizItem &item : *lesson.quiz) {
            if (item.viewerAttempt)
                earlier.emplace(item.id, *item.viewerAttempt);
        }
    }
    m_results = std::move(earlier);
    return lesson;
}

QCoro::Task<void> LessonStore::load(QString id, bool force)
{
    if (!force && m_loadedId == id)
        co_return;
    m_loadedId = id;
    clearQuiz();
    // A cancelled load shows nothing, never the lesson before it.
    m_lesson.forget();

    // Each load has a kind of its own: a later load does not abort this one, the loader
    // decides what its outcome may still change.
    const QString kind = QStringLiteral("lesson#") + QString::number(++m_callSerial);
    QCoro::Task<Lesson> call = m_requests.run(kind, &LessonAPI::lesson, id);
    const LoadOutcome outcome = co_await m_lesson.load(std::move(call));
    if (!outcome.loaded())
        co_return;
    const QString courseId = m_lesson.state().value()->courseId;
    co_await loadOutline(courseId, id);
}

QCoro::Task<void> LessonStore::loadOutline(QString courseId, QString lessonId)
{
    if (m_course && m_course->id == courseId && !m_outline.empty())
        co_return; // the lessons of this course are on show already

    const QString kind = QStringLiteral("course#") + QString::number(++m_callSerial);
    std::optional<Course> course;
    try {
        Course answer = co_await m_requests.run(kind, &OrvaneAPI::course, courseId);
        course = std::move(answer);
    } catch (const std::exception &) {
    }

    if (m_loadedId != lessonId)
        co_return; // the outline belongs to whichever lesson is asked for now
    if (course) {
        m_outline = course->lessons.value_or(std::vector<Lesson>{});
        m_course = std::move(course);
    } else if (!m_course || m_course->id != courseId) {
        // Nothing is said: the rail shows its own placeholder in place of the outline.
        m_course.reset();
        m_outline.clear();
    }
    Q_EMIT changed();
}

QCoro::Task<void> LessonStore::answer(QString lessonId, QuizItem item, qint64 index)
{
    const QString itemId = item.id;
    if (m_results.count(itemId) || m_submitting.count(itemId))
        co_return;
    const qint64 round = m_round;
    m_answers[itemId] = index;
    m_submitting.insert(itemId);
    m_errors.erase(itemId);
    Q_EMIT changed();

    // Sends never abort each other: each has its own kind, and `round` decides what counts.
    const QString kind = QStringLiteral("answer#") + QString::number(++m_callSerial);
    std::optional<AttemptResult> result;
    std::exception_ptr failure;
    try {
        AttemptResult answer = co_await m_requests.run(kind, &LessonAPI::submitQuiz, lessonId, itemId, index);
        result = std::move(answer);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }

    if (m_round != round)
        co_return; // a reset or a load came in between and emptied the quiz state already
    m_submitting.erase(itemId);
    if (result) {
        m_results[itemId] = std::move(*result);
    } else {
        m_answers.erase(itemId);
        m_errors[itemId] = sendFailureText(orvaneMessage(failure));
    }
    Q_EMIT changed();
}

void LessonStore::resetQuiz()
{
    clearQuiz();
    Q_EMIT changed();
}

void LessonStore::cancelWork()
{
    m_requests.cancelAll();
}
