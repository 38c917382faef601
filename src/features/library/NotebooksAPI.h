#pragma once

#include "model/LibraryRecords.h"
#include "network/Endpoint.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

// The subject notebooks' calls: the list, one course's notebook, its save under the version it
// started from, and the PDF the service renders of it. (The lesson reader's append is its own.)
namespace NotebooksAPI {

namespace Endpoints {

Endpoint notebooks();
Endpoint notebook(const QString &courseId);
Endpoint saveNotebook(const QString &courseId, const QString &html, qint64 expectedVersion);
Endpoint notebookPDF(const QString &courseId);

} // namespace Endpoints

// One notebook per course, in the service's order.
QCoro::Task<std::vector<Notebook>> notebooks();
QCoro::Task<Notebook> notebook(QString courseId);
// The saved notebook with its new version; a stale expected version fails with the service's 409.
QCoro::Task<Notebook> saveNotebook(QString courseId, QString html, qint64 expectedVersion);
// The answer's bytes as they came; nothing checks that they are a PDF.
QCoro::Task<QByteArray> notebookPDF(QString courseId);

} // namespace NotebooksAPI
