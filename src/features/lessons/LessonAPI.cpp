/*
 * Builds the request descriptions for the lesson, a quiz attempt, the assistant history and a
 * notebook append, and wraps each in a task that sends it. appendQuote sits on top of these. It
 * checks the course and the passage, turns the passage into a quoted HTML fragment, awaits the
 * append and reports the outcome as a toast.
 */
#include "features/lessons/LessonAPI.h"

#include "app/Toasts.h"
#include "network/OrvaneAPI.h"
#include "support/ErrorText.h"

namespace LessonAPI {

using namespace OrvaneAPI;

Endpoint Endpoints::lesson(const QString &id)
{
    return makeEndpoint(QStringLiteral("lessons/") + Endpoint::segment(id), getMethod);
}

Endpoint Endpoints::submitQuiz(const QString &lessonId, const QString &quizItemId, qint64 answerIndex)
{
    // The chosen index goes into the body as a JSON value, next to the quiz item id.
    const QuizAttemptBody body{quizItemId, JSONValue(answerIndex), false};
    return makeEndpointWithBody(
        QStringLiteral("lessons/") + Endpoint::segment(lessonId) + QStringLiteral("/quiz-attempts"), postMethod, body);
}

Endpoint Endpoints::assistantHistory(const std::optional<QString> &courseId)
{
    Endpoint endpoint = makeEndpoint(QStringLiteral("assistant/history"), getMethod);
    // The course filter is added to the query only when given; an empty id still adds course_id,
    // with an empty value.
    if (courseId)
        endpoint.query.push_back({QStringLiteral("course_id"), *courseId});
    return endpoint;
}

Endpoint Endpoints::appendToNotebook(const QString &courseId, const QString &html)
{
    return makeEndpointWithBody(QStringLiteral("courses/") + Endpoint::segment(courseId) +
                                    QStringLiteral("/notebook/append"),
                                postMethod, NotebookAppendBody{html});
}

QCoro::Task<Lesson> lesson(QString id)
{
    return withPathId(&answerOf<Lesson>, [&] { return Endpoints::lesson(id); });
}

QCoro::Task<AttemptResult> submitQuiz(QString lessonId, QString quizItemId, qint64 answerIndex)
{
    return withPathId(&answerOf<AttemptResult>,
                      [&] { return Endpoints::submitQuiz(lessonId, quizItemId, answerIndex); });
}

QCoro::Task<AssistantHistory> assistantHistory(std::optional<QString> courseId)
{
    // Unlike the other calls, this one is not routed through withPathId; its only id goes into the
    // query, not the path.
    return APIClient::shared().send<AssistantHistory>(Endpoints::assistantHistory(courseId));
}

QCoro::Task<void> appendToNotebook(QString courseId, QString html)
{
    return withPathId(&sendIgnoringAnswer, [&] { return Endpoints::appendToNotebook(courseId, html); });
}

QString quoteHtml(const QString &passage)
{
    QString escaped = passage.trimmed();
    // The ampersand first: an entity already in the passage is quoted as the student wrote it.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    // This runs after the ampersand pass, so the & of each new &lt; or &gt; is not escaped a
    // second time. For example, "  a<b & c " ends as <blockquote>a&lt;b &amp; c</blockquote>.
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return QStringLiteral("<blockquote>") + escaped + QStringLiteral("</blockquote>");
}

QCoro::Task<void> appendQuote(QString passage, std::optional<QString> courseId, std::optional<QString> courseName,
                              Toasts &toasts)
{
    // The course is checked first, so a blank passage without a course gets the course message.
    if (!courseId) {
        toasts.show(QStringLiteral("这段对话没有关联科目，先从课节里打开助教。"));
        co_return;
    }
    if (passage.trimmed().isEmpty()) {
        toasts.show(QStringLiteral("先选中一段课件正文，再加入科目笔记"));
        co_return;
    }
    const QString html = quoteHtml(passage);
    const QString id = *courseId;
    // Only failures derived from std::exception are caught; keeping the pointer lets orvaneMessage
    // turn it into text after the try block.
    std::exception_ptr failure;
    try {
        co_await appendToNotebook(id, html);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // A course name that is present but empty falls through to the generic message.
    if (failure)
        toasts.show(orvaneMessage(failure));
    else if (courseName && !courseName->isEmpty())
        toasts.show(QStringLiteral("已加入《") + *courseName + QStringLiteral("》科目笔记"));
    else
        toasts.show(QStringLiteral("已加入科目笔记"));
}

} // namespace LessonAPI
