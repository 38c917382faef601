#pragma once

#include "model/AssistantRecords.h"
#include "model/LessonRecords.h"
#include "model/ReviewRecords.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Toasts;

// The calls of the lesson reader and its assistant, which only this area makes: the lesson,
// its quiz answers, the assistant's stored conversation, and a passage added to the course's
// subject notebook without opening it. Ids go into the path as one segment each; one that can
// never be a segment fails the call's task before anything is sent.
namespace LessonAPI {

namespace Endpoints {

Endpoint lesson(const QString &id);
Endpoint submitQuiz(const QString &lessonId, const QString &quizItemId, qint64 answerIndex);
Endpoint assistantHistory(const std::optional<QString> &courseId);
// POST courses/<id>/notebook/append with {"html": html}. Throws APIError for a course id that
// can never be a segment.
Endpoint appendToNotebook(const QString &courseId, const QString &html);

} // namespace Endpoints

QCoro::Task<Lesson> lesson(QString id);
// `answerIndex` is the chosen option as the caller counts it; it goes out as a JSON number.
QCoro::Task<AttemptResult> submitQuiz(QString lessonId, QString quizItemId, qint64 answerIndex);
// No course id: the history across courses; an empty one is still sent.
QCoro::Task<AssistantHistory> assistantHistory(std::optional<QString> courseId);
// Sends the fragment as it is; any 2xx answer is success.
QCoro::Task<void> appendToNotebook(QString courseId, QString html);

// The passage trimmed and escaped (&, <, > in that order) inside a blockquote.
QString quoteHtml(const QString &passage);

// Quotes `passage` into the course's notebook and tells the outcome in a toast of `toasts`,
// which must outlive the call. Never throws. Without a course, or with nothing but blanks to
// add, it sends nothing.
QCoro::Task<void> appendQuote(QString passage, std::optional<QString> courseId, std::optional<QString> courseName,
                              Toasts &toasts);

} // namespace LessonAPI
