/*
 * Keeps the compose sheet's draft and runs its two long jobs as coroutines: importing pictures and
 * publishing. Setters change the draft and emit changed() only when something differs, and the
 * sheet reads the getters again on that signal. Importing converts files one by one through
 * m_requests, then appends what still fits under maximumPhotos. Publishing snapshots the trimmed
 * text, visibility and photos, then runs presign, one upload per photo, completion and the owner's
 * Publish call in that order, updating publishStep at each stage. The m_importing and m_publishing
 * flags keep canPublish() false while either job runs, and m_importing stops a second import from
 * starting.
 */
#include "features/community/ComposePostStore.h"

#include "network/APIError.h"
#include "network/OrvaneAPI/Uploads.h"
#include "support/ErrorText.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QString imagePurpose = QStringLiteral("community_image");

// Blanks and line breaks at both ends, as a reader sees the text's edges.
QString trimmedBlankAndBreaks(const QString &text)
{
    // QString::trimmed removes Unicode whitespace at either end, so spaces, tabs and line breaks
    // all go while inner ones stay.
    return text.trimmed();
}

int graphemeCount(const QString &text)
{
    // Empty text counts 0 without building a finder.
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // Counts the boundaries after the start, one per grapheme: "e" followed by a combining acute
    // accent is two code units but meets a single boundary, so it counts 1.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

ComposePostStore::ComposePostStore(Publish publish, qint64 imageCap, QObject *parent)
    : QObject(parent)
    , m_publish(std::move(publish))
    , m_imageCap(imageCap)
{}

ComposePostStore::~ComposePostStore() = default;

void ComposePostStore::setText(const QString &text)
{
    // Setting the same text again returns without emitting changed().
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}

void ComposePostStore::setVisibility(const QString &visibility)
{
    if (visibility == m_visibility)
        return;
    m_visibility = visibility;
    Q_EMIT changed();
}

void ComposePostStore::setAlt(const QUuid &photo, const QString &alt)
{
    // Sets the description on the photo with this id and emits no changed(); an id that is not
    // attached changes nothing.
    for (PendingPostPhoto &pending : m_photos)
        if (pending.id == photo)
            pending.alt = alt;
}

void ComposePostStore::removePhoto(const QUuid &photo)
{
    // remove_if keeps the remaining photos in their order and moves matches to the tail; when none
    // match, nothing is erased and no signal fires.
    const auto gone = std::remove_if(m_photos.begin(), m_photos.end(),
                                     [&photo](const PendingPostPhoto &pending) { return pending.id == photo; });
    if (gone == m_photos.end())
        return;
    m_photos.erase(gone, m_photos.end());
    Q_EMIT changed();
}

QString ComposePostStore::trimmedText() const
{
    return trimmedBlankAndBreaks(m_text);
}

int ComposePostStore::characterCount() const
{
    return graphemeCount(trimmedText());
}

bool ComposePostStore::canPublish() const
{
    const int count = characterCount();
    // Counted after trimming, so text made only of blanks counts 0 and cannot be published, and
    // 10,001 characters is over characterLimit and is blocked too.
    return count > 0 && count <= characterLimit && !m_publishing && !m_importing;
}

QCoro::Task<void> ComposePostStore::pickImages(QWidget *panelParent)
{
    if (m_importing || int(m_photos.size()) >= maximumPhotos)
        co_return;
    // The picker is asked only for the free places: with one photo attached, limit is 3.
    const int limit = maximumPhotos - int(m_photos.size());
    // The store may be deleted while the picker is open; the QPointer is null then and the
    // coroutine stops before touching any member.
    QPointer<ComposePostStore> self(this);
    const QStringList files = co_await CommunityImageImporter::pickImageFiles(panelParent, limit);
    if (!self || files.isEmpty())
        co_return;
    co_await importFiles(files);
}

QCoro::Task<void> ComposePostStore::importFiles(QStringList files)
{
    if (files.isEmpty() || m_importing)
        co_return;
    // Set before the first await, so canPublish() is false and a second import returns at the
    // guard until this one ends.
    m_importing = true;
    m_errorText.reset();
    Q_EMIT changed();
    std::vector<PendingPostPhoto> converted;
    QStringList failed;
    // Named apart: "无法读取" would send the student looking for a fault in a file that is fine.
    QStringList tooLarge;
    for (int position = 0; position < files.size(); ++position) {
        const QString file = files.at(position);
        const qint64 cap = m_imageCap;
        const QString kind;
        // One at a time: the next file waits for this one, so a batch never holds more than one
        // full-size picture in memory.
        const std::variant<QByteArray, CommunityImageImportError> encoded =
            co_await m_requests.run(kind, &CommunityImageImporter::jpegInBackground, file, cap);
        if (const auto *jpeg = std::get_if<QByteArray>(&encoded)) {
            PendingPostPhoto photo;
            photo.id = QUuid::createUuid();
            photo.data = *jpeg;
            // A failed file keeps its place in the numbering, so a batch's numbers can skip.
            photo.fileName = CommunityImageImporter::photoFileName(int(m_photos.size()) + position + 1);
            converted.push_back(std::move(photo));
        } else if (std::get<CommunityImageImportError>(encoded) == CommunityImageImportError::TooManyPixels) {
            tooLarge.append(QFileInfo(file).fileName());
        } else {
            failed.append(QFileInfo(file).fileName());
        }
    }
    // Room is measured here, after every await; converted photos beyond it are not attached and
    // add nothing to the error text.
    const int room = std::max(0, maximumPhotos - int(m_photos.size()));
    for (int index = 0; index < int(converted.size()) && index < room; ++index)
        m_photos.push_back(converted[std::size_t(index)]);
    // Both kinds of skip can appear together: the unreadable list comes first and the too-large
    // sentence is appended after it.
    QString skipped;
    if (!failed.isEmpty())
        skipped = QStringLiteral("无法读取 ") + failed.join(QStringLiteral("、")) + QStringLiteral("，已自动略过。");
    if (!tooLarge.isEmpty())
        skipped += tooLarge.join(QStringLiteral("、")) + QStringLiteral(" 太大了，已自动略过，请换一张小一些的图片。");
    if (!skipped.isEmpty())
        m_errorText = skipped;
    // Cleared before the last changed(), so the sheet sees the import end together with the new
    // photos and any error.
    m_importing = false;
    Q_EMIT changed();
}

void ComposePostStore::publish()
{
    // canPublish() also turns away a second call while one runs, because m_publishing is true
    // then.
    if (!canPublish())
        return;
    m_publishing = true;
    m_publishStep = QStringLiteral("正在准备…");
    m_errorText.reset();
    Q_EMIT changed();
    performPublish(trimmedText(), m_visibility, m_photos);
}

void ComposePostStore::setStep(const QString &step)
{
    m_publishStep = step;
    Q_EMIT changed();
}

QCoro::Task<std::vector<OrvaneAPI::PostMediaBody>> ComposePostStore::uploadPhotos(std::vector<PendingPostPhoto> photos)
{
    const QString kind;
    std::vector<OrvaneAPI::UploadFileBody> files;
    for (const PendingPostPhoto &photo : photos)
        files.push_back(OrvaneAPI::UploadFileBody{photo.fileName, photo.mimeType, qint64(photo.data.size())});
    // One presign request covers the whole batch; each entry carries the photo's file name, MIME
    // type and JPEG byte count.
    const PresignedUpload presigned = co_await m_requests.run(kind, &OrvaneAPI::presignUploads, imagePurpose, files);
    // Photos and addresses pair by position; a short or long answer would pair them wrongly.
    if (presigned.items.size() != photos.size())
        throw APIError::server(0, QStringLiteral("upload_contract"));
    std::vector<QString> ids;
    // Each upload awaits the one before it, and a presigned id is collected only after its bytes
    // have been put.
    for (std::size_t index = 0; index < photos.size(); ++index) {
        const QByteArray bytes = photos[index].data;
        const UploadDescriptor descriptor = presigned.items[index].upload;
        co_await m_requests.run(kind, &OrvaneAPI::upload, bytes, descriptor);
        ids.push_back(presigned.items[index].id);
    }
    setStep(QStringLiteral("正在安全检查…"));
    const CompletedUploads completed = co_await m_requests.run(kind, &OrvaneAPI::completeUploads, ids);
    // A completion that names fewer or more objects than were put would drop photos from the
    // post without a word: it fails as a short announcement does.
    if (completed.items.size() != photos.size())
        throw APIError::server(0, QStringLiteral("upload_contract"));
    std::vector<OrvaneAPI::PostMediaBody> media;
    // Media entries follow the photos' order, taking the id from the completion answer and the
    // description trimmed the same way as the body.
    for (std::size_t index = 0; index < photos.size(); ++index) {
        OrvaneAPI::PostMediaBody entry;
        entry.id = completed.items[index].id;
        entry.alt = trimmedBlankAndBreaks(photos[index].alt);
        media.push_back(entry);
    }
    co_return media;
}

QCoro::Task<void> ComposePostStore::performPublish(QString body, QString visibility,
                                                   std::vector<PendingPostPhoto> photos)
{
    try {
        // Stays empty for a text-only post, which skips every upload stage and goes straight to
        // publishing.
        std::vector<OrvaneAPI::PostMediaBody> media;
        if (!photos.empty()) {
            setStep(QStringLiteral("正在上传图片…"));
            media = co_await uploadPhotos(photos);
        }
        setStep(QStringLiteral("正在发布…"));
        // Copied into the coroutine frame before the await, so the call does not read the member
        // while it runs.
        const Publish publish = m_publish;
        const QString kind;
        co_await m_requests.run(kind, publish, body, visibility, media);
        // The sheet closes from the handler, taking the store with it.
        Q_EMIT published();
    } catch (const std::exception &error) {
        // Text, visibility and photos stay as they were; publishing again starts over.
        m_errorText = orvaneMessage(error);
        // Reset only on failure; after a success m_publishing stays true, which keeps canPublish()
        // false until the sheet closes.
        m_publishing = false;
        m_publishStep = idleStep;
        Q_EMIT changed();
    }
}
