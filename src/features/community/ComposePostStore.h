#pragma once

#include "features/community/CommunityImageImporter.h"
#include "network/RequestBodies.h"
#include "network/RequestScope.h"

#include <QObject>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// What the compose sheet keeps while the student writes a post: the text, who may see it, up to
// four converted photos with their descriptions, and the staged publish (announce the photos,
// put them one after another, complete them, then hand text, visibility and media entries to
// the owner's publish call).
//
// Publishing takes text, visibility and photos as they are when it starts; a change made while it
// runs is shown but not sent. Every failure keeps all that was entered and names the error; a new
// attempt starts over with a new announcement. An import still running when the sheet goes ends
// with the store: its photos are shown nowhere.
class ComposePostStore : public QObject
{
    Q_OBJECT

public:
    using Publish =
        std::function<QCoro::Task<void>(QString body, QString visibility, std::vector<OrvaneAPI::PostMediaBody> media)>;

    static constexpr int characterLimit = 10000;
    static constexpr int maximumPhotos = 4;
    static inline const QString publicVisibility = QStringLiteral("public");
    static inline const QString followersVisibility = QStringLiteral("followers");
    static inline const QString idleStep = QStringLiteral("发布");

    // `imageCap` is the largest JPEG a photo may become.
    explicit ComposePostStore(Publish publish, qint64 imageCap = CommunityImageImporter::maxBytes,
                              QObject *parent = nullptr);
    ~ComposePostStore() override;

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QString &visibility() const { return m_visibility; }
    void setVisibility(const QString &visibility);
    const std::vector<PendingPostPhoto> &photos() const { return m_photos; }
    void setAlt(const QUuid &photo, const QString &alt);
    void removePhoto(const QUuid &photo);
    bool isImporting() const { return m_importing; }
    bool isPublishing() const { return m_publishing; }
    const QString &publishStep() const { return m_publishStep; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    // The text without blanks and line breaks at its ends, and its length as a reader counts
    // characters: a sequence of code points drawn as one character counts once.
    QString trimmedText() const;
    int characterCount() const;
    bool canPublish() const;

    // Asks the panel (over `panelParent`) for as many pictures as still fit, then imports them.
    QCoro::Task<void> pickImages(QWidget *panelParent);
    // Converts `files` one after another off the main thread and attaches those that fit.
    QCoro::Task<void> importFiles(QStringList files);
    // Starts publishing when canPublish(); published() on success.
    void publish();

Q_SIGNALS:
    void changed();
    // The post is out; the store may be deleted from the handler.
    void published();

private:
    QCoro::Task<void> performPublish(QString body, QString visibility, std::vector<PendingPostPhoto> photos);
    QCoro::Task<std::vector<OrvaneAPI::PostMediaBody>> uploadPhotos(std::vector<PendingPostPhoto> photos);
    void setStep(const QString &step);

    Publish m_publish;
    qint64 m_imageCap;
    QString m_text;
    QString m_visibility = publicVisibility;
    std::vector<PendingPostPhoto> m_photos;
    bool m_importing = false;
    bool m_publishing = false;
    QString m_publishStep = idleStep;
    std::optional<QString> m_errorText;
    RequestScope m_requests; // last: aborts this store's calls first when it goes
};
