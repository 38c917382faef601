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

#include <utility>
#include <variant>
#include <vector>

namespace {

const QString loadKind = QStringLiteral("load");
const QString saveKind = QStringLiteral("save");
const QString autosaveKind = QStringLiteral("autosave");
const QString signKind = QStringLiteral("sign");
const QString imageKind = QStringLiteral("image");
const QString exportKind = QStringLiteral("export");

const QString conflictText = QStringLiteral("笔记在另一台设备上已更新，请重新载入后合并。");
const QString imageUnreadableText = QStringLiteral("这张图片读不出来，换一张试试。");
const QString imageTooLargeText = QStringLiteral("图片压缩后仍超过 20 MB，请换一张更小的。");

using Encoded = std::variant<QByteArray, JpegEncoder::Failure>;

QCoro::Task<Encoded> encodeInBackground(QString file, JpegOptions options)
{
    const auto convert = [file, options] { return PhotoFile::jpeg(file, options); };
    Encoded encoded = co_await inBackground(convert);
    co_return encoded;
}

bool isConflict(const APIError &error)
{
    return error.kind() == APIError::Kind::Server && error.status() == 409;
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
{}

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
    Q_EMIT changed();
}

void NotebookEditorStore::adopt(const Notebook &notebook)
{
    m_notebook = notebook;
    m_html = notebook.contentHtml.value_or(QString());
    m_editRevision = 0;
    m_lastSavedRevision = 0;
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

void NotebookEditorStore::editorChanged(const QString &html)
{
    m_html = html;
    ++m_editRevision;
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

QCoro::Task<void> NotebookEditorStore::drainSaveQueue()
{
    if (m_saveInFlight)
        co_return;
    m_saveInFlight = true;
    // Quitting waits for this drain: its edits exist nowhere else.
    const PendingWork::Hold hold = PendingWork::instance().hold();
    while (m_lastSavedRevision < m_editRevision && m_notebook) {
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
        } catch (const APIError &error) {
            // Any 409, whatever its code: "notebook_version_conflict"'s own text would not say what
            // to do next.
            if (isConflict(error)) {
                setSaveState(NotebookSaveState::Conflict);
                toast(conflictText);
            } else {
                setSaveState(NotebookSaveState::Failed);
                toast(orvaneMessage(error));
            }
            break;
        } catch (const std::exception &error) {
            setSaveState(NotebookSaveState::Failed);
            toast(orvaneMessage(error));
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
        m_editor->evaluate(NotebookPage::bodyReplacementScript(m_html));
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

QCoro::Task<void> NotebookEditorStore::signExistingImages(QString html)
{
    const QStringList keys = NotebookPage::objectKeys(html);
    for (const QString &key : keys) {
        try {
            const SignedObject signedObject = co_await m_requests.run(signKind, &OrvaneAPI::signUploadedObject, key);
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
            throw ImageRefused(*failure == JpegEncoder::Failure::Unreadable ? imageUnreadableText : imageTooLargeText);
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
        m_editor->insertImage(signedObject.url, item.objectKey, QFileInfo(file).completeBaseName());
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
    try {
        const QByteArray pdf = co_await m_requests.run(exportKind, &NotebooksAPI::notebookPDF, m_courseId);
        // Written whole or not at all: a file that is there stays until the new one is complete.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size() || !out.commit()) {
            toast(out.errorString().isEmpty() ? QStringLiteral("无法写入文件。") : out.errorString());
        } else {
            toast(QStringLiteral("已导出 ") + QFileInfo(path).fileName());
            if (m_reveal)
                m_reveal(path);
        }
    } catch (const std::exception &error) {
        toast(orvaneMessage(error));
    }
    m_exporting = false;
    Q_EMIT changed();
}
