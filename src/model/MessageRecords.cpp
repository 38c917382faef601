#include "model/MessageRecords.h"

bool InboxThread::isOrvaneIntelligence() const
{
    if (isOrvaneAi.value_or(false))
        return true;
    // A row flagged false still counts when the other person is the AI itself.
    return thread.otherUser && thread.otherUser->id == QLatin1String("orvane-intelligence");
}
