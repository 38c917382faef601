/*
 * Holds the assistant transcript and drives its two requests, the history fetch and the streamed
 * answer, each run under the request scope by its own kind. ask() appends the question, raises
 * thinking and starts answer(), which passes each stream update to apply() to add or grow the
 * reply, set the conversation and attach citations. restoreHistory() swaps the whole transcript
 * for the stored one unless a question is pending. Each change goes out through a signal: a reset,
 * an added or changed index, thinking or the conversation.
 */
#include "features/lessons/LessonAssistantStore.h"

#include "features/lessons/LessonAPI.h"
#include "support/ErrorText.h"

#include <QUuid>

namespace {

const QString answerKind = QStringLiteral("answer");
const QString historyKind = QStringLiteral("history");

// An upper-case UUID without braces, used for questions, error entries and replies whose stream
// gave no message id.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// A fresh store holds just the welcome entry, so the transcript has something to show before any
// history arrives.
LessonAssistantStore::LessonAssistantStore(QObject *parent)
    : QObject(parent)
    , m_messages{welcome()}
{}

LessonAssistantStore::~LessonAssistantStore() = default;

LessonAssistantMessage LessonAssistantStore::welcome()
{
    return {welcomeId,
            LessonAssistantMessage::Role::Assistant,
            QStringLiteral("你好！我读得到这一节的课件和你的科目笔记。想先过一遍知识点，还是直接出几道题？"),
            {}};
}

bool LessonAssistantStore::isAnswering() const
{
    // Asks the request scope whether anything still runs under the answer kind.
    return m_requests.isRunning(answerKind);
}

QCoro::Task<void> LessonAssistantStore::restoreHistory(QString courseId)
{
    // While a question is in flight its conversation stays the one the answer continues.
    if (!m_thinking)
        setConversation(std::nullopt);
    const std::optional<QString> course = courseId;
    AssistantHistory history;
    try {
        // Runs under the history kind, apart from the answer's reads.
        AssistantHistory fetched = co_await m_requests.run(historyKind, &LessonAPI::assistantHistory, course);
        history = std::move(fetched);
    } catch (const std::exception &) {
        co_return; // cancelled or failed: the transcript stays as it is
    }
    // A question sent meanwhile, and the answer on its way, must not be overwritten.
    if (m_thinking)
        co_return;
    setConversation(history.conversation ? std::optional(history.conversation->id) : std::nullopt);
    std::vector<LessonAssistantMessage> restored;
    for (AssistantHistory::StoredMessage &stored : history.items) {
        // Any role other than "user", unknown ones included, becomes Assistant.
        const auto role =
            stored.role == u"user" ? LessonAssistantMessage::Role::User : LessonAssistantMessage::Role::Assistant;
        restored.push_back({stored.id, role, stored.content, std::move(stored.citations)});
    }
    // An empty stored conversation shows the welcome again.
    if (restored.empty())
        restored.push_back(welcome());
    m_messages = std::move(restored);
    Q_EMIT messagesReset();
}

void LessonAssistantStore::ask(const QString &question, const QString &lessonId, const QString &courseId,
                               bool reducedMotion)
{
    append({newId(), LessonAssistantMessage::Role::User, question, {}});
    setThinking(true);
    // Started at once: it replaces the stream of the answer before, which ends superseded and
    // leaves its partial text and `thinking` alone.
    answer(question, lessonId, courseId, reducedMotion, ++m_answerSerial);
}

void LessonAssistantStore::cancelAnswer()
{
    m_requests.cancel(answerKind);
    m_answer.close();
}

QCoro::Task<void> LessonAssistantStore::answer(QString question, QString lessonId, QString courseId, bool reducedMotion,
                                               int serial)
{
    // Assigning replaces the previous answer's stream; the conversation id goes out as it is known
    // at this moment.
    m_answer = OrvaneAPI::streamAssistant(question, lessonId, courseId, m_conversationId, std::nullopt, reducedMotion);
    std::optional<QString> replyId;
    std::optional<QString> failure;
    try {
        while (true) {
            // An empty update means the stream ended normally.
            std::optional<AssistantStreamUpdate> update = co_await m_requests.next(answerKind, m_answer);
            if (!update)
                break;
            apply(*update, replyId);
        }
    } catch (const OperationCancelled &) {
        // Stopped by the panel: no entry, the text so far stays.
    } catch (const std::exception &error) {
        failure = orvaneMessage(error);
    }
    // A newer question's answer ends superseded before it gets here; the check keeps any other
    // way of outliving it from clearing the newer question's `thinking`.
    if (serial != m_answerSerial)
        co_return;
    // Only a failure other than cancellation leaves a visible entry, with its text taken from the
    // error.
    if (failure)
        append({newId(), LessonAssistantMessage::Role::Assistant, *failure, {}});
    setThinking(false);
}

void LessonAssistantStore::apply(const AssistantStreamUpdate &update, std::optional<QString> &replyId)
{
    if (const AssistantStreamMeta *meta = update.meta()) {
        replyId = meta->messageId;
        setConversation(meta->conversationId);
    } else if (const QString *delta = update.delta()) {
        setThinking(false);
        // Without a message id from meta, the first delta makes one and keeps it in replyId so
        // later deltas join the same entry: deltas "Hel" then "lo" give one entry "Hello", first
        // messageAdded, then messageChanged.
        const QString id = replyId.value_or(newId());
        replyId = id;
        const int index = indexOf(id);
        if (index < 0) {
            append({id, LessonAssistantMessage::Role::Assistant, *delta, {}});
        } else {
            m_messages[std::size_t(index)].text += *delta;
            Q_EMIT messageChanged(index);
        }
    } else if (const AssistantStreamDone *done = update.done()) {
        setConversation(done->conversationId);
        // Citations go to the entry found by replyId, or by the done id when neither meta nor a
        // delta set one; if no entry matches, they are dropped.
        const int index = indexOf(replyId.value_or(done->id));
        if (index >= 0) {
            m_messages[std::size_t(index)].citations = done->citations;
            Q_EMIT messageChanged(index);
        }
    }
}

void LessonAssistantStore::append(LessonAssistantMessage message)
{
    m_messages.push_back(std::move(message));
    // Reports the new last index: after appending to a transcript of 3 entries, the index is 3.
    Q_EMIT messageAdded(int(m_messages.size()) - 1);
}

void LessonAssistantStore::setThinking(bool thinking)
{
    // Setting the same value again emits nothing; setConversation below follows the same rule.
    if (m_thinking == thinking)
        return;
    m_thinking = thinking;
    Q_EMIT thinkingChanged(thinking);
}

void LessonAssistantStore::setConversation(std::optional<QString> id)
{
    if (m_conversationId == id)
        return;
    m_conversationId = std::move(id);
    Q_EMIT conversationChanged();
}

int LessonAssistantStore::indexOf(const QString &id) const
{
    // Linear scan that returns the first match, or -1 when no entry has the id.
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        if (m_messages[i].id == id)
            return int(i);
    }
    return -1;
}
