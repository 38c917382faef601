#include "features/library/NotebookEditorStore.h"

#include "app/FileReveal.h"
#include "app/MediaLinks.h"
#include "app/PendingWork.h"
#include "app/SleepClock.h"
#include "app/Toasts.h"
#include "design/FilePanel.h"
#include "design/media/JpegEncoder.h"
#include "design/photo/PhotoFile.h"
#include "features/library/NotebookPage.h"
#include "features/library/NotebookWebController.h"
#include "features/library/NotebooksAPI.h"
#include "network/APIError.h"
#include "network/OrvaneAPI/Uploads.h"
#include "support/Background.h"
#include "support/ErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace {

const QString loadKind = QStringLiteral("load");
const QString saveKind = QStringLiteral("save");
const QString autosaveKind = QStringLiteral("autosave");
const QString readBackKind = QStringLiteral("readBack");
const QString imageKind = QStringLiteral("image");
const QString exportKind = QStringLiteral("export");

const QString conflictText = QStringLiteral("笔记在另一台设备上已更新，请重新载入后合并。");
const QString imageUnreadableText = QStringLiteral("这张图片读不出来，换一张试试。");
const QString imageTooLargeText = QStringLiteral("图片压缩后仍超过 20 MB，请换一张更小的。");
const QString imageTooManyPixelsText = QStringLiteral("这张图片太大了，换一张小一点的试试。");
const QString imageNotInsertedText = QStringLiteral("图片未能插入笔记，请再试一次。");

using Encoded = std::variant<QByteArray, JpegEncoder::Failure>;

QString refusalText(JpegEncoder::Failure failure)
{
    switch (failure) {
    case JpegEncoder::Failure::Unreadable:
        return imageUnreadableText;
    case JpegEncoder::Failure::TooLarge:
        return imageTooLargeText;
    case JpegEncoder::Failure::TooManyPixels:
        break;
    }
    return imageTooManyPixelsText;
}

QCoro::Task<Encoded> encodeInBackground(QString file, JpegOptions options)
{
    const auto convert = [file, options] { return PhotoFile::jpeg(file, options); };
    Encoded encoded = co_await inBackground(convert);
    co_return encoded;
}

bool isConflict(const std::exception &error)
{
    const auto *api = dynamic_cast<const APIError *>(&error);
    return api && api->kind() == APIError::Kind::Server && api->status() == 409;
}

// Whether a failed save may still have been stored: no answer came, one that could not be read,
// or one from in front of the service (a gateway's 502, 503, 504, a limiter's 429) that does not
// say whether the service behind it took the save.
bool outcomeUnknown(const std::exception &error)
{
    const auto *api = dynamic_cast<const APIError *>(&error);
    if (!api)
        return false;
    switch (api->kind()) {
    case APIError::Kind::Offline:
    case APIError::Kind::TimedOut:
    case APIError::Kind::Unknown:
    case APIError::Kind::Decoding:
    case APIError::Kind::RateLimited:
        return true;
    case APIError::Kind::Server:
        return api->status() >= 500;
    default:
        return false;
    }
}

// Whether the service's copy is what a save sent, in the form saves are sent in.
bool holdsSent(const Notebook &notebook, const QString &sent)
{
    return NotebookPage::canonicalHtml(notebook.contentHtml.value_or(QString())) == sent;
}

// The texts of the failures an inserted picture can end with before anything is sent.
struct ImageRefused : std::exception
{
    explicit ImageRefused(QString text)
        : text(std::move(text))
    {}
    QString text;
};

} // namespace

NotebookEditorStore::NotebookEditorStore(QString courseId, SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_courseId(std::move(courseId))
    , m_clock(clock)
    , m_editor(new NotebookWebController(this))
    , m_reveal(&FileReveal::reveal)
{
    // A quit or a sign-out is coming: what is pending goes now, a failed save is tried once more.
    connect(&PendingWork::instance(), &PendingWork::saveRequested, this, [this] {
        if (hasPendingEdits())
            saveNow();
    });
    // The student chose to leave without them ("仍然退出"): nothing of them is sent again, and a
    // save of them under way ends, so that leaving does not wait on it.
    connect(&PendingWork::instance(), &PendingWork::unsavedAbandoned, this, [this] {
        m_requests.cancel(autosaveKind);
        m_requests.cancel(saveKind);
        m_requests.cancel(readBackKind);
        m_unanswered.reset();
        m_lastSavedRevision = m_editRevision;
        markUnsaved();
    });
}

NotebookEditorStore::~NotebookEditorStore() = default;

void NotebookEditorStore::setToasts(Toasts *toasts)
{
    m_toasts = toasts;
}

void NotebookEditorStore::setReveal(std::function<void(const QString &)> reveal)
{
    m_reveal = std::move(reveal);
}

void NotebookEditorStore::toast(const QString &text)
{
    if (m_toasts)
        m_toasts->show(text);
}

void NotebookEditorStore::setSaveState(NotebookSaveState state)
{
    m_saveState = state;
    markUnsaved();
    Q_EMIT changed();
}

void NotebookEditorStore::markUnsaved()
{
    if (!hasPendingEdits())
        m_unsavedMark.reset();
    else if (!m_unsavedMark)
        m_unsavedMark = PendingWork::instance().unsaved();
}

void NotebookEditorStore::adopt(const Notebook &notebook)
{
    m_notebook = notebook;
    m_html = notebook.contentHtml.value_or(QString());
    m_editRevision = 0;
    m_lastSavedRevision = 0;
    m_unanswered.reset();
    markUnsaved();
}

QCoro::Task<void> NotebookEditorStore::loadIfNeeded()
{
    if (!m_notebook)
        co_await load();
}

QCoro::Task<void> NotebookEditorStore::load()
{
    m_state = Loadable<bool>::loading();
    Q_EMIT changed();
    std::optional<QString> signing;
    try {
        const Notebook loaded = co_await m_requests.run(loadKind, &NotebooksAPI::notebook, m_courseId);
        adopt(loaded);
        m_state = Loadable<bool>::loaded(true);
        m_saveState = NotebookSaveState::Saved;
        Q_EMIT changed();
        signing = m_html;
    } catch (const OperationCancelled &) {
        // The screen went; the next showing loads again, as no notebook is held.
    } catch (const std::exception &error) {
        m_state = Loadable<bool>::failed(orvaneMessage(error));
        Q_EMIT changed();
    }
    if (signing)
        co_await signExistingImages(*signing);
}

void NotebookEditorStore::pageReported(const QString &html, int generation)
{
    // Typed into a body that a reload has since replaced: that text is gone from the page.
    if (generation < m_bodyGeneration)
        return;
    editorChanged(html);
}

void NotebookEditorStore::editorChanged(const QString &html)
{
    m_html = html;
    ++m_editRevision;
    markUnsaved();
    if (m_saveState == NotebookSaveState::Conflict)
        return;
    m_saveState = NotebookSaveState::Unsaved;
    Q_EMIT changed();
    queueSave();
}

void NotebookEditorStore::queueSave()
{
    // A newer wait replaces the one still waiting, which then ends without saving.
    autosaveAfterPause();
}

QCoro::Task<void> NotebookEditorStore::autosaveAfterPause()
{
    const std::chrono::milliseconds pause = autosaveDelay;
    try {
        co_await m_requests.run(autosaveKind, &SleepClock::sleep, &m_clock, pause);
    } catch (const OperationCancelled &) {
        co_return;
    }
    co_await drainSaveQueue();
}

QCoro::Task<std::optional<Notebook>> NotebookEditorStore::readBack()
{
    std::optional<Notebook> current;
    try {
        current = co_await m_requests.run(readBackKind, &NotebooksAPI::notebook, m_courseId);
    } catch (const OperationCancelled &) {
        // Ended on leaving (the edits given up, the account closing): nothing to say.
    } catch (const std::exception &error) {
        setSaveState(NotebookSaveState::Failed);
        toast(orvaneMessage(error));
    }
    co_return current;
}

bool NotebookEditorStore::settleUnanswered(const Notebook &current)
{
    const UnansweredSave sent = *std::exchange(m_unanswered, std::nullopt);
    if (!holdsSent(current, sent.body))
        return false;
    // Stored after all: its version is the one the next save starts from.
    m_notebook = current;
    m_lastSavedRevision = std::max(m_lastSavedRevision, sent.revision);
    setSaveState(hasPendingEdits() ? NotebookSaveState::Unsaved : NotebookSaveState::Saved);
    return true;
}

QCoro::Task<void> NotebookEditorStore::drainSaveQueue()
{
    // In a conflict nothing is sent until the student has reloaded: an autosave armed before the
    // conflict showed would only meet it again.
    if (m_saveInFlight || m_saveState == NotebookSaveState::Conflict)
        co_return;
    m_saveInFlight = true;
    // Quitting waits for this drain: its edits exist nowhere else.
    const PendingWork::Hold hold = PendingWork::instance().hold();
    while (m_lastSavedRevision < m_editRevision && m_notebook) {
        if (m_unanswered) {
            // The last save's answer was lost: the version to send with depends on whether it was
            // stored.
            setSaveState(NotebookSaveState::Saving);
            const std::optional<Notebook> current = co_await readBack();
            if (!current)
                break;
            // A reload that ended meanwhile has replaced the notes, and with them what was sent.
            if (m_unanswered)
                settleUnanswered(*current);
            continue;
        }
        const int revision = m_editRevision;
        const QString body = NotebookPage::canonicalHtml(m_html);
        const qint64 expectedVersion = m_notebook->version;
        setSaveState(NotebookSaveState::Saving);
        try {
            const Notebook saved =
                co_await m_requests.run(saveKind, &NotebooksAPI::saveNotebook, m_courseId, body, expectedVersion);
            m_notebook = saved;
            m_lastSavedRevision = revision;
            setSaveState(m_editRevision == revision ? NotebookSaveState::Saved : NotebookSaveState::Unsaved);
            continue;
        } catch (const OperationCancelled &) {
            break; // ended on leaving, as the read-back's
        } catch (const std::exception &error) {
            if (isConflict(error) || outcomeUnknown(error))
                m_unanswered = UnansweredSave{body, revision};
            if (!isConflict(error)) {
                setSaveState(NotebookSaveState::Failed);
                toast(orvaneMessage(error));
                break;
            }
        }
        // Any 409, whatever its code. It may be this very save, stored by an earlier sending
        // whose answer was lost (an HTTP stack resends a request whose connection closed).
        const std::optional<Notebook> current = co_await readBack();
        if (!current)
            break;
        if (!m_unanswered)
            continue; // replaced by a reload meanwhile
        if (!settleUnanswered(*current)) {
            m_requests.cancel(autosaveKind);
            setSaveState(NotebookSaveState::Conflict);
            toast(conflictText);
            break;
        }
    }
    m_saveInFlight = false;
    Q_EMIT changed();
    Q_EMIT drainEnded();
}

QCoro::Task<void> NotebookEditorStore::saveNow()
{
    m_requests.cancel(autosaveKind);
    if (m_saveState == NotebookSaveState::Conflict)
        co_return;
    if (m_saveState == NotebookSaveState::Failed)
        setSaveState(NotebookSaveState::Unsaved);
    co_await drainSaveQueue();
}

bool NotebookEditorStore::prepareToLeave()
{
    m_requests.cancel(autosaveKind);
    return hasPendingEdits() && m_saveState != NotebookSaveState::Conflict;
}

QCoro::Task<void> NotebookEditorStore::reloadFromServer()
{
    if (m_reloading)
        co_return;
    m_reloading = true;
    m_requests.cancel(autosaveKind);
    Q_EMIT changed();
    std::optional<QString> signing;
    try {
        const Notebook loaded = co_await m_requests.run(loadKind, &NotebooksAPI::notebook, m_courseId);
        adopt(loaded);
        m_saveState = NotebookSaveState::Saved;
        // Reports still on their way from the replaced body are of text that is gone.
        ++m_bodyGeneration;
        m_editor->evaluate(NotebookPage::bodyReplacementScript(m_html, m_bodyGeneration));
        signing = m_html;
    } catch (const std::exception &error) {
        toast(orvaneMessage(error));
    }
    if (signing) {
        Q_EMIT changed();
        co_await signExistingImages(*signing);
        toast(QStringLiteral("已载入云端版本 v") + QString::number(m_notebook->version));
    }
    m_reloading = false;
    Q_EMIT changed();
}

QCoro::Task<void> NotebookEditorStore::signImagesAgain()
{
    co_await signExistingImages(m_html);
}

QCoro::Task<void> NotebookEditorStore::signExistingImages(QString html)
{
    const QStringList keys = NotebookPage::objectKeys(html);
    for (const QString &key : keys) {
        try {
            // Unkeyed: a reload's pass and a new page's may sign at once, and neither replaces the
            // other's requests (the reload would be left unfinished).
            const QString kind;
            const SignedObject signedObject = co_await m_requests.run(kind, &OrvaneAPI::signUploadedObject, key);
            // Only an address on the object store goes into the page, as for every other picture.
            if (MediaLinks::safeURL(signedObject.url))
                m_editor->evaluate(NotebookPage::imageSourceScript(key, signedObject.url));
        } catch (const std::exception &) {
            // The picture stays without an address; the next key may still sign.
        }
    }
}

QCoro::Task<void> NotebookEditorStore::insertImage(QWidget *panelParent)
{
    if (m_insertingImage)
        co_return;
    FilePanelOptions options;
    options.title = QStringLiteral("插入图片");
    options.acceptLabel = QStringLiteral("插入");
    options.nameFilters = FilePanel::imageNameFilters();
    options.selectedNameFilter = options.nameFilters.last();
    options.directory = FilePanel::picturesDirectory();
    QPointer<NotebookEditorStore> self(this);
    const QStringList chosen = co_await FilePanel::choose(panelParent, options);
    if (!self || chosen.isEmpty())
        co_return;
    co_await insertImageFrom(chosen.first());
}

QCoro::Task<void> NotebookEditorStore::insertImageFrom(QString file)
{
    if (m_insertingImage)
        co_return;
    m_insertingImage = true;
    Q_EMIT changed();
    try {
        JpegOptions options;
        options.maxSide = imageSide;
        options.maxBytes = m_imageByteCap;
        options.qualities = {imageQuality};
        options.background = Qt::white;
        const Encoded encoded = co_await m_requests.run(imageKind, &encodeInBackground, file, options);
        if (const auto *failure = std::get_if<JpegEncoder::Failure>(&encoded))
            throw ImageRefused(refusalText(*failure));
        const QByteArray jpeg = std::get<QByteArray>(encoded);

        const QString purpose = QStringLiteral("note_image");
        OrvaneAPI::UploadFileBody entry;
        entry.fileName = QStringLiteral("note-image.jpg");
        entry.mimeType = QStringLiteral("image/jpeg");
        entry.sizeBytes = jpeg.size();
        const std::vector<OrvaneAPI::UploadFileBody> files(1, entry);
        const PresignedUpload presigned =
            co_await m_requests.run(imageKind, &OrvaneAPI::presignUploads, purpose, files);
        if (presigned.items.empty())
            throw APIError::decoding(QStringLiteral("missing upload"));
        const PresignedUpload::Item item = presigned.items.front();
        const UploadDescriptor descriptor = item.upload;
        co_await m_requests.run(imageKind, &OrvaneAPI::upload, jpeg, descriptor);
        const std::vector<QString> ids(1, item.id);
        co_await m_requests.run(imageKind, &OrvaneAPI::completeUploads, ids);
        const QString objectKey = item.objectKey;
        const SignedObject signedObject = co_await m_requests.run(imageKind, &OrvaneAPI::signUploadedObject, objectKey);
        // The address the upload itself would have been refused for.
        if (!MediaLinks::safeURL(signedObject.url))
            throw APIError::server(0, QStringLiteral("unsafe_upload_destination"));
        // The page says whether the picture went in; when it did not (the page went, or had nowhere
        // to put it) the student hears so, and nothing was reported to save.
        QPointer<NotebookEditorStore> self(this);
        m_editor->insertImage(signedObject.url, item.objectKey, QFileInfo(file).completeBaseName(),
                              [self](bool inserted) {
                                  if (self && !inserted)
                                      self->toast(imageNotInsertedText);
                              });
    } catch (const ImageRefused &refused) {
        toast(refused.text);
    } catch (const std::exception &error) {
        // An object already uploaded stays in the store; nothing refers to it.
        toast(orvaneMessage(error));
    }
    m_insertingImage = false;
    Q_EMIT changed();
}

QCoro::Task<void> NotebookEditorStore::exportPDF(QWidget *panelParent)
{
    if (m_exporting)
        co_return;
    FilePanelOptions options;
    options.title = QStringLiteral("导出 PDF");
    options.acceptLabel = QStringLiteral("导出");
    options.nameFilters = {QStringLiteral("PDF 文档 (*.pdf)")};
    options.acceptMode = QFileDialog::AcceptSave;
    options.fileMode = QFileDialog::AnyFile;
    // A name typed without ".pdf" at its end would leave a file nothing opens as a PDF.
    options.defaultSuffix = QStringLiteral("pdf");
    options.proposedName =
        NotebookPage::pdfFileName(m_notebook ? m_notebook->title : QStringLiteral("Orvane 科目笔记"));
    QPointer<NotebookEditorStore> self(this);
    const QStringList chosen = co_await FilePanel::choose(panelParent, options);
    if (!self || chosen.isEmpty())
        co_return;
    co_await exportTo(chosen.first());
}

QCoro::Task<void> NotebookEditorStore::exportTo(QString path)
{
    if (m_exporting)
        co_return;
    m_exporting = true;
    Q_EMIT changed();
    // The service renders what it holds: what was typed a moment ago goes first.
    co_await saveNow();
    while (m_saveInFlight) {
        auto ended = qCoro(this, &NotebookEditorStore::drainEnded);
        co_await ended;
    }
    // In a conflict or after a failed save the service holds the cloud version only.
    const bool cloudOnly = hasPendingEdits();
    try {
        const QByteArray pdf = co_await m_requests.run(exportKind, &NotebooksAPI::notebookPDF, m_courseId);
        // Written whole or not at all: a file that is there stays until the new one is complete.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit()) {
            toast(out.errorString().isEmpty() ? QStringLiteral("无法写入文件。") : out.errorString());
        } else {
            const QString name = QFileInfo(path).fileName();
            toast(cloudOnly ? QStringLiteral("已导出 ") + name + QStringLiteral("（云端版本，不含尚未同步的修改）")
                            : QStringLiteral("已导出 ") + name);
            if (m_reveal)
                m_reveal(path);
        }
    } catch (const std::exception &error) {
        toast(orvaneMessage(error));
    }
    m_exporting = false;
    Q_EMIT changed();
}
