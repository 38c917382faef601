/*
 * Keeps the upload form's state and runs its file read, course list and upload as coroutines
 * through m_requests, emitting changed() after each visible change so the sheet can render again.
 * Setters ignore equal values. loadFile reads the chosen file on a background pool and may fill a
 * blank title. loadCourses fills the course menu. upload sends a create call, then the bytes to
 * the descriptor that create returned, then a completion, and emits completed() only when all
 * three succeed.
 */
#include "features/library/ResourceUploadStore.h"

#include "app/Toasts.h"
#include "features/library/ResourcesAPI.h"
#include "network/OrvaneAPI/Courses.h"
#include "network/OrvaneAPI/Resources.h"
#include "network/OrvaneAPI/Uploads.h"
#include "network/RequestBodies.h"
#include "support/Background.h"

#include <QFileInfo>

#include <utility>

namespace {

// Kinds under which m_requests groups this store's calls; the three calls of one upload share a
// single kind.
const QString uploadKind = QStringLiteral("upload");
const QString coursesKind = QStringLiteral("courses");

// The path is captured by value, so the lambda owns its own copy while the read runs off this
// thread.
QCoro::Task<PendingResourceFile> readInBackground(QString path)
{
    const auto read = [path] { return PendingResourceFile::read(path); };
    PendingResourceFile file = co_await inBackground(read);
    co_return file;
}

} // namespace

const QStringList &ResourceUploadStore::categories()
{
    static const QStringList all{QStringLiteral("学习资料"), QStringLiteral("复习资料"), QStringLiteral("实验资料"),
                                 QStringLiteral("笔记")};
    return all;
}

ResourceUploadStore::ResourceUploadStore(Toasts *toasts, QObject *parent)
    : QObject(parent)
    , m_toasts(toasts)
    , m_category(categories().front())
{}

ResourceUploadStore::~ResourceUploadStore() = default;

void ResourceUploadStore::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT changed();
}

void ResourceUploadStore::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    Q_EMIT changed();
}

void ResourceUploadStore::setCategory(const QString &category)
{
    // A name outside categories() changes nothing, so m_category stays one of the four it starts
    // from.
    if (category == m_category || !categories().contains(category))
        return;
    m_category = category;
    Q_EMIT changed();
}

void ResourceUploadStore::setCourseId(const std::optional<QString> &courseId)
{
    if (courseId == m_courseId)
        return;
    m_courseId = courseId;
    Q_EMIT changed();
}

void ResourceUploadStore::setConfirmsRights(bool confirms)
{
    if (confirms == m_confirmsRights)
        return;
    m_confirmsRights = confirms;
    Q_EMIT changed();
}

bool ResourceUploadStore::canSubmit() const
{
    // A title of spaces only, such as "  ", trims to empty and keeps submit off.
    return m_file && !m_title.trimmed().isEmpty() && m_confirmsRights;
}

QString ResourceUploadStore::selectedCourseLabel() const
{
    if (m_courseId) {
        for (const Course &course : m_courses) {
            if (course.id == *m_courseId)
                return course.code + QStringLiteral(" · ") + course.name;
        }
    }
    // Also reached when m_courseId names no course in the list: with courses present it reads
    // "不指定科目".
    if (!m_courses.empty() || m_coursesLoading)
        return QStringLiteral("不指定科目");
    return QStringLiteral("没有已同步的课程");
}

QCoro::Task<void> ResourceUploadStore::loadFile(QString path)
{
    // The old error is cleared and shown as gone before the read starts.
    m_errorText.reset();
    Q_EMIT changed();
    try {
        PendingResourceFile file = co_await m_requests.run(QString(), &readInBackground, path);
        m_file = std::move(file);
        // Only a blank title is filled: "/x/notes.v2.pdf" gives "notes.v2", since completeBaseName
        // drops only the last suffix.
        if (m_title.trimmed().isEmpty())
            m_title = QFileInfo(path).completeBaseName();
    } catch (const OperationCancelled &) {
        co_return;
    } catch (const std::exception &error) {
        // A failed read also drops any file chosen earlier, so canSubmit turns false until another
        // read succeeds.
        m_file.reset();
        m_errorText = orvaneMessage(error);
    }
    Q_EMIT changed();
}

QCoro::Task<void> ResourceUploadStore::loadCourses()
{
    m_coursesLoading = true;
    Q_EMIT changed();
    try {
        std::vector<Course> courses = co_await m_requests.run(coursesKind, &OrvaneAPI::courses);
        m_courses = std::move(courses);
    } catch (const std::exception &) {
        // A failed list is left empty, so once loading ends the label reads "没有已同步的课程".
        m_courses.clear();
    }
    m_coursesLoading = false;
    Q_EMIT changed();
}

QCoro::Task<void> ResourceUploadStore::upload()
{
    // Stops a second start while one runs and a start from a form that is not ready.
    if (!m_file || !canSubmit() || m_uploading)
        co_return;
    m_uploading = true;
    m_errorText.reset();
    Q_EMIT changed();

    // The form is copied now; edits made during the upload don't reach this attempt.
    const QByteArray data = m_file->data;
    OrvaneAPI::ResourceBody body;
    body.title = m_title.trimmed();
    body.description = m_description.trimmed();
    body.category = m_category;
    body.courseId = m_courseId;
    body.fileName = m_file->name;
    body.mimeType = m_file->mimeType;
    body.sizeBytes = data.size();
    try {
        const SharedResource created = co_await m_requests.run(uploadKind, &ResourcesAPI::createResource, body);
        // Without a descriptor there is nowhere to send the bytes, so this ends in the catch below
        // like any failed call.
        if (!created.upload)
            throw ResourceUploadError(ResourceUploadError::Kind::MissingUpload);
        const UploadDescriptor descriptor = *created.upload;
        co_await m_requests.run(uploadKind, &OrvaneAPI::upload, data, descriptor);
        const QString id = created.id;
        const qint64 size = data.size();
        // The completion names the created record and the byte count that was sent.
        co_await m_requests.run(uploadKind, &OrvaneAPI::completeResource, id, size);
    } catch (const std::exception &error) {
        // Everything entered stays; a new attempt starts over with a new record.
        m_errorText = orvaneMessage(error);
        m_uploading = false;
        Q_EMIT changed();
        co_return;
    }
    // The service publishes the file after its own check, which the client never sees pass.
    if (m_toasts)
        m_toasts->show(QStringLiteral("资料已上传，通过安全检查后发布"));
    // The sheet may close, and this store go, in answer.
    QPointer<ResourceUploadStore> self(this);
    Q_EMIT completed();
    // Once the store is gone, no member is touched.
    if (!self)
        co_return;
    // m_uploading stays true while completed() is handled, so no second upload can start from its
    // handlers.
    m_uploading = false;
    Q_EMIT changed();
}
