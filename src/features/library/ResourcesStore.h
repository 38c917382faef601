#pragma once

#include "app/SleepClock.h"
#include "model/LibraryRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/ErrorText.h"
#include "support/Loadable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QWidget;
class Toasts;

// Why a shared file could not be had, in the words the toast shows.
class ResourceError
    : public std::exception
    , public DescribedError
{
public:
    enum class Kind { UnsafeDestination, DownloadFailed };

    explicit ResourceError(Kind kind);

    Kind kind() const { return m_kind; }
    static QString text(Kind kind);
    QString errorDescription() const override { return text(m_kind); }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    std::string m_what;
};

// The shared resources screen's store: the list for one category and one search, and the
// downloads and browser openings of single files.
//
// Which outcomes it drops: the list is keyed by the search (trimmed) and the category, so an
// answer or a failure applies only while it is the newest load's and both are still the ones it
// was asked with: an answer that arrives after further typing is dropped even before a newer
// request starts. A reload keeps a list on show until its answer, quietly; a category switch
// shows "loading" at once. A failed load shows its failure, also over a list; a cancelled one
// changes nothing (a "loading" stays until the next load). Every load is one kind of request:
// a new one replaces the one still running. The search waits 350 ms on the clock after each
// edit, under a kind that the next edit supersedes.
//
// A file is fetched only through a grant the service hands out per request, accepted only when
// it is https (or the loopback storage of the bundled service) on the storage domain it was given.
// Downloads and openings are not tied to the screen: the screen holds this store so that they
// run to their end (see Outliving).
class ResourcesStore : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds searchDebounce{350};
    // How long a file download may stay silent before it ends as timed out.
    static constexpr std::chrono::milliseconds downloadTimeout{60'000};

    // "全部" (no filter, never sent) and the four categories, each both label and value.
    static const QStringList &categories();
    static QString allCategories();

    // `storageDomain`: where grants may point. `clock` (the debounce) must outlive the store;
    // `toasts` may be null or go first.
    ResourcesStore(QString storageDomain, Toasts *toasts, SleepClock &clock = SleepClock::monotonic(),
                   QObject *parent = nullptr);
    ~ResourcesStore() override;

    using List = std::vector<SharedResource>;

    const Loadable<List> &state() const { return m_list.state(); }
    const QString &search() const { return m_search; }
    const QString &category() const { return m_category; }
    const std::set<QString> &downloadingIds() const { return m_downloading; }
    bool isDownloading(const QString &id) const { return m_downloading.count(id) != 0; }

    // The search field's text as the student typed it; searches once the typing pauses.
    void setSearch(const QString &text);
    void scheduleSearch();
    // Another category shows the loading state at once and loads; the selected one does nothing.
    void select(const QString &category);
    // Starts a load and returns; `showLoading` takes a list on show away while it runs.
    void restart(bool showLoading);
    // Return in the search field: the pending pause is dropped and the search runs now.
    void searchNow();
    // A load, awaited: a list on show stays until the answer replaces it.
    QCoro::Task<void> load();
    // The screen is hidden: the pending search and the running load end without a trace.
    void cancelPending();

    // Asks where to save, then downloadTo(). Never throws; reports through toasts.
    QCoro::Task<void> download(SharedResource resource, QWidget *panelParent);
    // Fetches the file into `path` (replacing a file there), shows it in the file manager and
    // reloads the list. Nothing while a download of the same resource runs.
    QCoro::Task<void> downloadTo(SharedResource resource, QString path);
    QCoro::Task<void> openInBrowser(SharedResource resource);

    // The name the save panel proposes for the service's file name: its last path component,
    // with separators and control characters replaced; "资料" for one of dots and spaces only.
    static QString proposedFileName(const QString &serviceName);

    // How a saved file is shown and a link opened; the desktop's by default.
    void setReveal(std::function<void(const QString &path)> reveal);
    void setOpenURL(std::function<void(const QUrl &url)> open);
    void setDownloadTimeout(std::chrono::milliseconds timeout) { m_downloadTimeout = timeout; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> perform();
    QCoro::Task<void> searchAfterPause();
    QCoro::Task<QUrl> signedDownloadURL(QString id, QString kind);
    void finishDownload(const QString &id);
    void toast(const QString &text);

    QString m_storageDomain;
    QPointer<Toasts> m_toasts;
    SleepClock &m_clock;
    QString m_search;
    QString m_category;
    Loader<List> m_list;
    std::set<QString> m_downloading;
    std::function<void(const QString &)> m_reveal;
    std::function<void(const QUrl &)> m_openURL;
    std::chrono::milliseconds m_downloadTimeout = downloadTimeout;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
