#pragma once

// A course's subject notebook as a whole. No area edits it yet (the lesson area only appends
// to it, through its own call); the notebook area, alone, takes these calls into its own API.

#include "model/LibraryRecords.h"
#include "network/Endpoint.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace OrvaneAPI {

namespace Endpoints {

Endpoint notebook(const QString &courseId);
Endpoint saveNotebook(const QString &courseId, const QString &html, qint64 expectedVersion);
Endpoint notebookPDF(const QString &courseId);

} // namespace Endpoints

QCoro::Task<Notebook> notebook(QString courseId);
QCoro::Task<Notebook> saveNotebook(QString courseId, QString html, qint64 expectedVersion);
// The answer's bytes as they came; nothing checks that they are a PDF.
QCoro::Task<QByteArray> notebookPDF(QString courseId);

} // namespace OrvaneAPI
