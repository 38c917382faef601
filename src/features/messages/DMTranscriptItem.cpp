/*
 * Flattens a conversation's messages into transcript rows. Each group from dmDayGroups gives a day
 * row followed by its message rows. In the AI thread, each of the viewer's messages may be
 * followed by a status row carrying its reply state. Every key is the message or day id prefixed
 * by the row kind, so the view can match rows across updates.
 */
#include "features/messages/DMTranscriptItem.h"

#include "features/messages/DMDayGroups.h"
#include "features/messages/DMOrvaneReplyStatus.h"
#include "features/messages/DMViewer.h"

std::vector<DMTranscriptItem> dmTranscriptItems(const std::vector<ChatMessage> &messages,
                                                const DMTranscriptContext &context, const QDateTime &now)
{
    std::vector<DMTranscriptItem> items;
    // This allows one bubble and one status row per message; day rows may still grow the vector
    // past it.
    items.reserve(messages.size() * 2);
    for (const DMDayGroup &group : dmDayGroups(messages, now)) {
        DMTranscriptItem day;
        day.kind = DMTranscriptItem::Kind::Day;
        day.key = QStringLiteral("day:") + group.id;
        day.label = group.label;
        items.push_back(std::move(day));
        for (const ChatMessage &message : group.messages) {
            DMTranscriptItem bubble;
            bubble.kind = DMTranscriptItem::Kind::Bubble;
            bubble.key = QStringLiteral("message:") + message.id;
            bubble.message = message;
            // With no viewer id, no message counts as mine, so no status rows are made.
            bubble.mine = context.viewerId && DMViewer::is(message.senderId, context.viewerId);
            bubble.markdown = context.orvaneIntelligence && !bubble.mine;
            // Read before the move below leaves `bubble` emptied.
            const bool mine = bubble.mine;
            items.push_back(std::move(bubble));
            if (!context.orvaneIntelligence || !mine)
                continue;
            DMTranscriptItem status;
            status.kind = DMTranscriptItem::Kind::Status;
            status.key = QStringLiteral("status:") + message.id;
            status.message = message;
            if (context.replies) {
                const auto found = context.replies->find(message.id);
                if (found != context.replies->end())
                    status.reply = found->second;
            }
            // A state with nothing to show takes no row.
            if (DMOrvaneReplyStatus::kindOf(status.reply) == DMOrvaneReplyStatus::Kind::Nothing)
                continue;
            status.canReply = context.canReply;
            // Only the status row of the message being retried is busy; with no retrying id, no
            // row is.
            status.busy = context.retryingMessageId == message.id;
            items.push_back(std::move(status));
        }
    }
    return items;
}
