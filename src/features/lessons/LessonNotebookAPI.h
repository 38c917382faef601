#pragma once

#include "model/JsonCoding.h"
#include "network/Endpoint.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Toasts;

// Adds a passage to a course's subject notebook without opening it: the lesson article and the
// lesson assistant hand over a text, which goes to the service as one quoted HTML fragment.
namespace LessonNotebookAPI {

struct AppendBody
{
    QString html;

    static constexpr auto jsonFields() { return std::tuple{coding::field("html", &AppendBody::html)}; }
};

// POST courses/<id>/notebook/append, 30 s, with {"html": html}. The id goes in as one path
// segment; one that can never be a segment throws APIError before anything is sent.
Endpoint appendEndpoint(const QString &courseId, const QString &html);
// The passage trimmed and escaped (&, <, > in that order) inside a blockquote.
QString quoteHtml(const QString &passage);

// Sends the fragment as it is; any 2xx answer is success, every failure is thrown unchanged.
QCoro::Task<void> append(QString courseId, QString html);

// Quotes `passage` into the course's notebook and tells the outcome in a toast of `toasts`,
// which must outlive the call. Never throws. Without a course, or with nothing but blanks to
// add, it sends nothing.
QCoro::Task<void> appendQuote(QString passage, std::optional<QString> courseId, std::optional<QString> courseName,
                              Toasts &toasts);

} // namespace LessonNotebookAPI
