#pragma once

#include "features/library/PendingResourceFile.h"
#include "model/CourseRecords.h"
#include "network/RequestScope.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class Toasts;

// The upload sheet's store: the chosen document, what the student typed and ticked, the course
// list for the menu, and the upload's three calls (create, the bytes to the presigned address,
// complete). An upload takes the form as it is when it starts; a failure keeps everything
// entered, and the next attempt starts again with a new create call. Reads of chosen files are
// not serialised: each read that ends replaces the file (or clears it) with its own outcome.
class ResourceUploadStore : public QObject
{
    Q_OBJECT

public:
    // The four categories an upload may take, in the sheet's order.
    static const QStringList &categories();

    // `toasts` may be null or go first.
    explicit ResourceUploadStore(Toasts *toasts, QObject *parent = nullptr);
    ~ResourceUploadStore() override;

    const std::optional<PendingResourceFile> &file() const { return m_file; }
    const QString &title() const { return m_title; }
    const QString &description() const { return m_description; }
    const QString &category() const { return m_category; }
    const std::optional<QString> &courseId() const { return m_courseId; }
    const std::vector<Course> &courses() const { return m_courses; }
    bool coursesLoading() const { return m_coursesLoading; }
    bool confirmsRights() const { return m_confirmsRights; }
    bool isUploading() const { return m_uploading; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    void setTitle(const QString &title);
    void setDescription(const QString &description);
    void setCategory(const QString &category);
    void setCourseId(const std::optional<QString> &courseId);
    void setConfirmsRights(bool confirms);

    // A file, a title with visible text and the ticked box; whether an upload runs is not asked.
    bool canSubmit() const;
    // The course menu's text: the chosen course's code and name, "不指定科目" while there are
    // courses or the list is still coming, "没有已同步的课程" once it came empty or failed.
    QString selectedCourseLabel() const;

    // Reads `path` on the pool; a title left blank takes the file's name without its last extension.
    QCoro::Task<void> loadFile(QString path);
    // Once per sheet; a failure leaves the menu without courses and shows nothing.
    QCoro::Task<void> loadCourses();
    QCoro::Task<void> upload();

Q_SIGNALS:
    void changed();
    // After the toast of a finished upload, once per upload.
    void completed();

private:
    QPointer<Toasts> m_toasts;
    std::optional<PendingResourceFile> m_file;
    QString m_title;
    QString m_description;
    QString m_category;
    std::optional<QString> m_courseId;
    std::vector<Course> m_courses;
    bool m_coursesLoading = true;
    bool m_confirmsRights = false;
    bool m_uploading = false;
    std::optional<QString> m_errorText;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
