/*
 * Backs the shared-resource library: a list keyed by search text and category, plus downloads and
 * opens that first ask the service for a signed link and accept it only on the storage domain.
 * Search edits wait a debounce pause on the injected clock before loading, while a category change
 * or searchNow loads at once. A download picks a path in a file panel, streams the grant into it
 * with fetchInto, then reveals the file and reloads the list. m_downloading holds the ids in
 * flight. Calls run through m_requests under a kind, and cancelling a kind stops them.
 */
#include "features/library/ResourcesStore.h"

#include "app/FileReveal.h"
#include "app/MediaLinks.h"
#include "app/Toasts.h"
#include "design/FilePanel.h"
#include "features/library/LibraryListPolicy.h"
#include "features/library/PendingResourceFile.h"
#include "network/APIClient.h"
#include "network/APIError.h"
#include "network/CancelToken.h"
#include "network/OrvaneAPI/Resources.h"
#include "network/ReplyAwaiter.h"
#include "network/TransferError.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <memory>
#include <optional>
#include <utility>

namespace {

const QString listKind = QStringLiteral("list");
const QString searchKind = QStringLiteral("search");

// The grant's file, streamed into `path` as it arrives. Written whole or not at all: the file
// already there stays until the new one is complete, and then the new one takes its place.
// The request carries nothing of the session (no bearer, no cookies) and follows no redirect:
// the grant is the one address that was checked. A transfer that stays silent for `inactivity`
// ends as timed out.
QCoro::Task<void> fetchInto(QUrl url, QString path, std::chrono::milliseconds inactivity)
{
    // Read before the first co_await; the reply is attached to it so that a cancel reaches the
    // transfer.
    CancelToken token = CancelToken::current();
    // Shared so the readyRead lambda and this coroutine both hold it; QSaveFile writes aside and
    // replaces the path only on commit().
    auto out = std::make_shared<QSaveFile>(path);
    if (!out->open(QIODevice::WriteOnly))
        throw FileSystemError(out->errorString());

    QNetworkRequest request(url);
    // A redirect comes back as its own 3xx answer, and that answer then fails the status check
    // below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Qt restarts this timeout with each transferred byte, so it bounds silence, not the whole
    // download.
    request.setTransferTimeout(int(inactivity.count()));
    QNetworkReply *reply = APIClient::shared().network().get(request);
    token.attach(reply);

    // Only a good answer's body reaches the file; a refusal's page is read and dropped.
    auto writeFailed = std::make_shared<bool>(false);
    // Each chunk is read even when it is dropped; after one short write, later chunks are skipped.
    const auto copy = [reply, out, writeFailed] {
        const QByteArray chunk = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299 || *writeFailed)
            return;
        if (out->write(chunk) != chunk.size())
            *writeFailed = true;
    };
    // The reply is the context, so the connection goes with the reply.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, copy);
    ReplyFinished finished(reply);
    QNetworkReply *ended = co_await finished;
    // A null result is treated as a cancel, and the partial file is discarded.
    if (!ended) {
        out->cancelWriting();
        throw OperationCancelled();
    }
    // Takes any bytes that came after the last readyRead before the status and errors are judged.
    copy();
    ended->deleteLater();
    token.detach(ended);
    // Checked before the reply's error, so the student's cancel is not reported as a network
    // failure.
    if (token.isCancelled()) {
        out->cancelWriting();
        throw OperationCancelled();
    }
    const QVariant status = ended->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status outside 2xx comes before the error code: a 404 ends as DownloadFailed, not as a
    // TransferError.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        out->cancelWriting();
        throw ResourceError(ResourceError::Kind::DownloadFailed);
    }
    // The student's cancel was told apart above: what is left is the inactivity timeout.
    if (endedByTimeout(ended->error())) {
        out->cancelWriting();
        throw APIError::timedOut();
    }
    if (ended->error() != QNetworkReply::NoError) {
        out->cancelWriting();
        throw TransferError(ended->error(), ended->errorString());
    }
    // No status and no error means nothing showed a good answer, so the file is still discarded.
    if (!status.isValid()) {
        out->cancelWriting();
        throw ResourceError(ResourceError::Kind::DownloadFailed);
    }
    // A short write or a failed commit leaves the file that was already there in place.
    if (*writeFailed || !out->commit())
        throw FileSystemError(out->errorString());
}

} // namespace

ResourceError::ResourceError(Kind kind)
    : m_kind(kind)
    , m_what(text(kind).toStdString())
{}

QString ResourceError::text(Kind kind)
{
    switch (kind) {
    case Kind::UnsafeDestination:
        return QStringLiteral("下载地址不在可信的存储域名上，已拒绝打开。");
    case Kind::DownloadFailed:
        return QStringLiteral("文件下载失败，请稍后再试。");
    }
    return {};
}

const QStringList &ResourcesStore::categories()
{
    // The filter chips: "全部" first, then the same four names the upload store offers.
    static const QStringList all{allCategories(), QStringLiteral("学习资料"), QStringLiteral("复习资料"),
                                 QStringLiteral("实验资料"), QStringLiteral("笔记")};
    return all;
}

QString ResourcesStore::allCategories()
{
    return QStringLiteral("全部");
}

ResourcesStore::ResourcesStore(QString storageDomain, Toasts *toasts, SleepClock &clock, QObject *parent)
    : QObject(parent)
    , m_storageDomain(std::move(storageDomain))
    , m_toasts(toasts)
    , m_clock(clock)
    , m_category(allCategories())
    , m_list([this] { Q_EMIT changed(); }, libraryListPolicy())
    , m_reveal(&FileReveal::reveal)
    , m_openURL([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    // A newline is in no category, so no search and category pair reads as another.
    m_list.keyedBy([this] { return m_search.trimmed() + u'\n' + m_category; });
}

ResourcesStore::~ResourcesStore() = default;

void ResourcesStore::setReveal(std::function<void(const QString &)> reveal)
{
    m_reveal = std::move(reveal);
}

void ResourcesStore::setOpenURL(std::function<void(const QUrl &)> open)
{
    m_openURL = std::move(open);
}

void ResourcesStore::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT changed();
    // The text shows at once; the load waits for the debounce pause.
    scheduleSearch();
}

void ResourcesStore::scheduleSearch()
{
    searchAfterPause();
}

QCoro::Task<void> ResourcesStore::searchAfterPause()
{
    const std::chrono::milliseconds pause = searchDebounce;
    try {
        // A sleep cancelled under searchKind, as by searchNow or cancelPending, ends quietly
        // without loading.
        co_await m_requests.run(searchKind, &SleepClock::sleep, &m_clock, pause);
    } catch (const OperationCancelled &) {
        co_return;
    }
    co_await perform();
}

void ResourcesStore::select(const QString &category)
{
    if (category == m_category)
        return;
    m_category = category;
    // The old category's rows are forgotten with ShowLoading before the new load starts.
    restart(true);
}

void ResourcesStore::restart(bool showLoading)
{
    if (showLoading)
        m_list.forget(LoaderPolicy::Forget::ShowLoading);
    perform();
}

void ResourcesStore::searchNow()
{
    // Drops the pending debounced search so it doesn't load a second time; the current rows stay
    // while this load runs.
    m_requests.cancel(searchKind);
    restart(false);
}

QCoro::Task<void> ResourcesStore::load()
{
    co_await perform();
}

void ResourcesStore::cancelPending()
{
    m_requests.cancel(searchKind);
    m_requests.cancel(listKind);
}

QCoro::Task<void> ResourcesStore::perform()
{
    const QString search = m_search.trimmed();
    // A blank search after trimming sends no query, and "全部" sends no category filter.
    const std::optional<QString> query = search.isEmpty() ? std::nullopt : std::optional<QString>(search);
    const std::optional<QString> filter =
        m_category == allCategories() ? std::nullopt : std::optional<QString>(m_category);
    QCoro::Task<List> call = m_requests.run(listKind, &OrvaneAPI::resources, query, filter);
    co_await m_list.load(std::move(call));
}

QString ResourcesStore::proposedFileName(const QString &serviceName)
{
    // The service's name is data: a "/" or ".." in it must not choose the folder.
    QString name = serviceName.section(QLatin1Char('/'), -1);
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : std::as_const(name)) {
        // Colons, backslashes and control characters become "-": "x:y\z" becomes "x-y-z".
        if (c == QLatin1Char(':') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            cleaned.append(QLatin1Char('-'));
        else
            cleaned.append(c);
    }
    // Of dots and spaces only it is no name: the panel would open a folder for "." or "..", and
    // stay with any other such name until another is typed.
    if (FilePanel::namesNothing(cleaned))
        return QStringLiteral("资料");
    return cleaned;
}

QCoro::Task<void> ResourcesStore::download(SharedResource resource, QWidget *panelParent)
{
    // A second click on a resource that is already downloading does nothing, and no panel opens.
    if (isDownloading(resource.id))
        co_return;
    FilePanelOptions options;
    options.title = QStringLiteral("下载资料");
    options.acceptLabel = QStringLiteral("保存");
    options.acceptMode = QFileDialog::AcceptSave;
    options.fileMode = QFileDialog::AnyFile;
    options.proposedName = proposedFileName(resource.fileName);
    // A name typed without the resource's extension at its end gets it, so that the file still opens.
    options.defaultSuffix = QFileInfo(options.proposedName).suffix();
    const QString extension = options.defaultSuffix.toLower();
    if (PendingResourceFile::mimeTypeFor(extension))
        options.nameFilters = {extension.toUpper() + QStringLiteral(" 文件 (*.") + extension + QLatin1Char(')')};
    QPointer<ResourcesStore> self(this);
    const QStringList chosen = co_await FilePanel::choose(panelParent, options);
    // The store may be gone when the panel returns, and an empty choice means the student
    // cancelled.
    if (!self || chosen.isEmpty())
        co_return;
    co_await downloadTo(std::move(resource), chosen.first());
}

QCoro::Task<void> ResourcesStore::downloadTo(SharedResource resource, QString path)
{
    const QString id = resource.id;
    // Checked again, since downloadTo can be called directly and the panel's wait gives room for
    // another start.
    if (isDownloading(id))
        co_return;
    m_downloading.insert(id);
    Q_EMIT changed();
    // One kind per id, so downloads of different resources run and cancel separately.
    const QString kind = QStringLiteral("download:") + id;
    try {
        const QUrl url = co_await signedDownloadURL(id, kind);
        co_await m_requests.run(kind, &fetchInto, url, path, m_downloadTimeout);
    } catch (const OperationCancelled &) {
        // Every exit clears the id, so the resource can be downloaded again.
        finishDownload(id);
        co_return;
    } catch (const std::exception &error) {
        toast(orvaneMessage(error));
        finishDownload(id);
        co_return;
    }
    // The service's name, also when the student saved it under another.
    toast(QStringLiteral("已下载 ") + resource.fileName);
    if (m_reveal)
        m_reveal(path);
    // The id stays marked until the reload ends.
    co_await load();
    finishDownload(id);
}

QCoro::Task<void> ResourcesStore::openInBrowser(SharedResource resource)
{
    const QString id = resource.id;
    try {
        // Its own kind per id, separate from a download of the same resource.
        const QUrl url = co_await signedDownloadURL(id, QStringLiteral("open:") + id);
        if (m_openURL)
            m_openURL(url);
    } catch (const OperationCancelled &) {
        co_return;
    } catch (const std::exception &error) {
        toast(orvaneMessage(error));
        co_return;
    }
    co_await load();
}

QCoro::Task<QUrl> ResourcesStore::signedDownloadURL(QString id, QString kind)
{
    const ResourceDownload grant = co_await m_requests.run(kind, &OrvaneAPI::resourceDownload, id);
    const std::optional<QString> link = grant.downloadUrl;
    // Any link MediaLinks::safeURL rejects for the storage domain ends as UnsafeDestination and is
    // never fetched or opened.
    const std::optional<QUrl> url = MediaLinks::safeURL(link, m_storageDomain);
    if (!url)
        throw ResourceError(ResourceError::Kind::UnsafeDestination);
    QUrl accepted = *url;
    co_return accepted;
}

void ResourcesStore::finishDownload(const QString &id)
{
    m_downloading.erase(id);
    Q_EMIT changed();
}

void ResourcesStore::toast(const QString &text)
{
    // With no toasts, the message is dropped.
    if (m_toasts)
        m_toasts->show(text);
}
