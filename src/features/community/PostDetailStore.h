#pragma once

#include "features/community/CommunityInteraction.h"
#include "model/CommunityRecords.h"
#include "network/Loader.h"
#include "network/RequestScope.h"
#include "support/Loadable.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorotask.h>

class ShellStore;

// What the post page shows and sends: the post with its replies, a reply on its way, the
// interactions in flight and a deletion. The page holds it so that what a button started (a
// reply, a like, a deletion) runs to its end after the page has gone, touching only this object
// and the shell's toasts; the page hears of it through the signals while it is there.
//
// Of overlapping loads only the newest applies. A post once shown survives a failed refresh (a
// toast says why) and a cancelled one as it is then, with what the service confirmed meanwhile;
// a first load that fails shows the failure. Only the load the page starts when it appears is
// cancelled when it goes.
class PostDetailStore : public QObject
{
    Q_OBJECT

public:
    PostDetailStore(QString postId, ShellStore &shell, QObject *parent = nullptr);
    ~PostDetailStore() override;

    const QString &postId() const { return m_postId; }
    const Loadable<Post> &state() const { return m_post.state(); }
    bool isSending() const { return m_sending; }
    bool isDeleting() const { return m_deleting; }
    bool isInteracting(const QString &kind) const;

    // Never throw.
    QCoro::Task<void> load();
    // The page's own load when it appears without a post; cancelled by stopAppearing().
    QCoro::Task<void> appear();
    void stopAppearing();
    // Sets a like, bookmark or repost at once, then as the service says; a failure undoes it and
    // toasts. A second ask for the same kind while one runs does nothing.
    QCoro::Task<void> toggle(QString kind, bool active);
    // Sends `text` trimmed as a reply, then reloads; replySent() on success. Nothing for blank
    // text or while a reply is on its way.
    QCoro::Task<void> send(QString text);
    // Deletes the post once: deleted() on success, a toast either way.
    QCoro::Task<void> deletePost();

Q_SIGNALS:
    void changed();
    void replySent();
    void deleted();

private:
    QCoro::Task<void> loadAs(QString kind);
    std::optional<CommunityInteraction::Mark> apply(const QString &kind, bool active, std::optional<qint64> count);
    void takeBack(const QString &kind, const CommunityInteraction::Mark &step);
    void toast(const QString &text);

    QString m_postId;
    QPointer<ShellStore> m_shell;
    Loader<Post> m_post;
    bool m_sending = false;
    bool m_deleting = false;
    QSet<QString> m_activeInteractions;
    RequestScope m_requests; // last: aborts this store's requests first when it goes
};
