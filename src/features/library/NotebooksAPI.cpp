/*
 * Declares the notebook service's four endpoints and wraps each in a coroutine task: the list, one
 * course's notebook, a save, and the PDF. Each course id goes into the path through
 * Endpoint::segment. Every path except the list is built inside a lambda handed to withPathId.
 */
#include "features/library/NotebooksAPI.h"

#include "network/OrvaneAPI.h"

using namespace OrvaneAPI;

namespace NotebooksAPI {

Endpoint Endpoints::notebooks()
{
    return makeEndpoint(QStringLiteral("notebooks"), getMethod);
}

Endpoint Endpoints::notebook(const QString &courseId)
{
    return makeEndpoint(QStringLiteral("courses/") + Endpoint::segment(courseId) + QStringLiteral("/notebook"),
                        getMethod);
}

Endpoint Endpoints::saveNotebook(const QString &courseId, const QString &html, qint64 expectedVersion)
{
    // The save uses PUT on the same path as the fetch. The new HTML and `expectedVersion` travel
    // together in a NotebookBody.
    return makeEndpointWithBody(QStringLiteral("courses/") + Endpoint::segment(courseId) + QStringLiteral("/notebook"),
                                putMethod, NotebookBody{html, expectedVersion});
}

Endpoint Endpoints::notebookPDF(const QString &courseId)
{
    // Same course path as the notebook, with ".pdf". Its task reads the answer as raw bytes
    // through bytesOf, not as a Notebook.
    return makeEndpoint(QStringLiteral("courses/") + Endpoint::segment(courseId) + QStringLiteral("/notebook.pdf"),
                        getMethod);
}

QCoro::Task<std::vector<Notebook>> notebooks()
{
    // The list needs no course id, so it goes straight to itemsOf without withPathId.
    return itemsOf<Notebook>(Endpoints::notebooks());
}

QCoro::Task<Notebook> notebook(QString courseId)
{
    return withPathId(&answerOf<Notebook>, [&] { return Endpoints::notebook(courseId); });
}

QCoro::Task<Notebook> saveNotebook(QString courseId, QString html, qint64 expectedVersion)
{
    return withPathId(&answerOf<Notebook>, [&] { return Endpoints::saveNotebook(courseId, html, expectedVersion); });
}

QCoro::Task<QByteArray> notebookPDF(QString courseId)
{
    return withPathId(&bytesOf, [&] { return Endpoints::notebookPDF(courseId); });
}

} // namespace NotebooksAPI
