/*
 * Holds what the community screen and post page do alike. message is a coroutine: after checking
 * the author is not oneself, it awaits the thread list and opens the first matching thread through
 * the shell. Failing that, it selects Messages and schedules the compose signal on the clock.
 * confirmDeletion fills in the shared confirmation box.
 */
#include "features/community/CommunityHandOff.h"

#include "design/ConfirmBox.h"

#include "app/ShellStore.h"
#include "app/SleepClock.h"
#include "features/community/CommunityPostAPI.h"
#include "support/AppBus.h"

#include <QMessageBox>
#include <QVariantMap>

namespace CommunityHandOff {

QCoro::Task<void> message(QPointer<ShellStore> shell, SleepClock *clock, std::optional<QString> ownUserId,
                          OrvaneUser author)
{
    // One's own post: no lookup and no navigation.
    if (ownUserId && *ownUserId == author.id)
        co_return;
    std::optional<QString> open;
    try {
        const std::vector<InboxThread> threads = co_await CommunityPostAPI::threads();
        for (const InboxThread &row : threads) {
            const MessageThread &thread = row.thread;
            // The first thread with this author not in the "rejected" state wins.
            if (thread.otherUser && thread.otherUser->id == author.id &&
                thread.relationshipState != QLatin1String("rejected")) {
                open = thread.id;
                break;
            }
        }
    } catch (const std::exception &) {
        // Without the list the messages screen finds or starts the conversation itself.
    }
    // The shell is checked only after the await, because the asking screen and possibly the shell
    // may be gone by then.
    if (!shell)
        co_return;
    if (open) {
        shell->open(DetailRoute::thread(*open));
        co_return;
    }
    // Selecting first gives the messages screen time to appear before the delayed signal reaches
    // it.
    shell->select(AppDestination::Messages);
    const QVariantMap userInfo{{QStringLiteral("userId"), author.id}, {QStringLiteral("name"), author.name}};
    // userInfo is captured by value because the coroutine frame may end before the clock fires.
    clock->schedule(composeDelay, [userInfo] { Q_EMIT AppBus::instance().composeMessageTo(userInfo); });
}

QMessageBox *confirmDeletion(QWidget *parent, std::function<void()> confirmed)
{
    // The title doubles as the box's main text, with the message as its informative text.
    return askToConfirm(parent,
                        {.title = deletionTitle,
                         .text = deletionTitle,
                         .informativeText = deletionMessage,
                         .confirmText = deleteButtonText,
                         .icon = QMessageBox::Warning,
                         .objectName = QStringLiteral("communityDeleteConfirmation"),
                         .confirmObjectName = QStringLiteral("communityDeleteConfirm"),
                         .cancelObjectName = QStringLiteral("communityDeleteCancel")},
                        std::move(confirmed));
}

} // namespace CommunityHandOff
