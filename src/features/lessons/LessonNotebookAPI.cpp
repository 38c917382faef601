/*
 * Builds and sends the notebook append request, and wraps it for callers that want a toast instead
 * of an exception: appendQuote() checks the course and the passage, quotes the passage with
 * quoteHtml(), awaits append() and reports the outcome once.
 */
#include "features/lessons/LessonNotebookAPI.h"

#include "app/Toasts.h"
#include "network/APIClient.h"
#include "network/RequestBodies.h"
#include "support/ErrorText.h"

namespace LessonNotebookAPI {

Endpoint appendEndpoint(const QString &courseId, const QString &html)
{
    // The course id is encoded as a single path segment between the fixed parts.
    Endpoint endpoint{QStringLiteral("courses/") + Endpoint::segment(courseId) + QStringLiteral("/notebook/append"),
                      QStringLiteral("POST")};
    endpoint.body = OrvaneAPI::encodeBody(AppendBody{html});
    // In seconds.
    endpoint.timeout = 30;
    return endpoint;
}

QString quoteHtml(const QString &passage)
{
    // Example: "  a<b & c " becomes <blockquote>a&lt;b &amp; c</blockquote>.
    QString escaped = passage.trimmed();
    // The ampersand first: an entity already in the passage is quoted as the student wrote it.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return QStringLiteral("<blockquote>") + escaped + QStringLiteral("</blockquote>");
}

QCoro::Task<void> append(QString courseId, QString html)
{
    const Endpoint endpoint = appendEndpoint(courseId, html);
    // The reply's body is not read; only a thrown error counts as failure.
    co_await APIClient::shared().send(endpoint);
}

QCoro::Task<void> appendQuote(QString passage, std::optional<QString> courseId, std::optional<QString> courseName,
                              Toasts &toasts)
{
    // The course is checked before the passage, so a blank passage without a course gets the
    // course toast.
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
    // The error is kept and reported after the try block, so every outcome reaches exactly one of
    // the three toasts below.
    std::exception_ptr failure;
    try {
        co_await append(id, html);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure)
        toasts.show(orvaneMessage(failure));
    else if (courseName && !courseName->isEmpty())
        toasts.show(QStringLiteral("已加入《") + *courseName + QStringLiteral("》科目笔记"));
    else
        toasts.show(QStringLiteral("已加入科目笔记"));
}

} // namespace LessonNotebookAPI
