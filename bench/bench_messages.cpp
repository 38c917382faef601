#include "BenchApplication.h"
#include "features/messages/DMBubble.h"
#include "features/messages/DMTranscriptItem.h"
#include "features/messages/DMTranscriptView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>

namespace {

const QString messagesViewer = QStringLiteral("u_linzhixia");

// A conversation with the AI correspondent as long as `count`: the student's questions, short and
// long, and the correspondent's answers in inline markup, some fifty a day over the days before
// today; every fourth question carries a reply state to show.
struct MessagesConversation
{
    std::vector<ChatMessage> messages;
    std::map<QString, OrvaneAIReply> replies;
};

MessagesConversation messagesConversation(int count)
{
    static const QString questions[] = {
        QStringLiteral("好的"),
        QStringLiteral("半衰期和清除率是什么关系？"),
        QStringLiteral("能不能再举一个例子？比如肝功能不全时地西泮的半衰期为什么会延长，和分布容积、清除率分别有什么"
                       "关系，考试的时候应该怎么写才能拿满分。"),
    };
    static const QString answers[] = {
        QStringLiteral("可以。**t½ = 0.693 × Vd / CL**，所以清除率下降时半衰期会延长。"),
        QStringLiteral("举个例子：地西泮主要经 *CYP3A4* 和 *CYP2C19* 代谢。肝功能不全时 **CL 下降**、Vd 变化不大，"
                       "因此 t½ 明显延长。\n\n答题时先写公式，再分别说明 `Vd` 和 `CL` 的变化，最后给出结论。"),
        QStringLiteral("对，记住三点：\n1. **一级动力学**下 t½ 恒定；\n2. 约 5 个 t½ 达稳态；\n3. 负荷剂量 = "
                       "Css × Vd。"),
    };
    static const char *const states[] = {"queued", "running", "failed", "upgrade_required"};
    MessagesConversation out;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-(count / 50 + 1));
    for (int index = 0; index < count; ++index) {
        ChatMessage message;
        message.id = QStringLiteral("m%1").arg(index);
        const bool mine = index % 2 == 0;
        message.senderId = mine ? messagesViewer : QStringLiteral("orvane-intelligence");
        message.body = mine ? questions[index % 3] : answers[(index / 2) % 3];
        message.createdAt = start.addSecs(qint64(index / 50) * 86400 + (index % 50) * 600).toString(Qt::ISODate);
        message.readAt = message.createdAt;
        if (mine && index % 8 == 0) {
            OrvaneAIReply reply;
            reply.state = QString::fromLatin1(states[(index / 8) % 4]);
            out.replies.emplace(message.id, reply);
        }
        out.messages.push_back(std::move(message));
    }
    return out;
}

DMTranscriptContext messagesContext(const MessagesConversation &conversation)
{
    DMTranscriptContext context;
    context.viewerId = messagesViewer;
    context.orvaneIntelligence = true;
    context.canReply = true;
    context.replies = &conversation.replies;
    return context;
}

std::size_t messagesHeapInUse()
{
    return mallinfo2().uordblks;
}

// Runs fifty turns of the event loop; the longest, in milliseconds.
double messagesSettle()
{
    double longest = 0;
    for (int turn = 0; turn < 50; ++turn) {
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        longest = std::max(longest, timer.nsecsElapsed() / 1e6);
    }
    return longest;
}

// The middle of `values`.
double messagesMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A conversation of `range(0)` messages opening in a transcript 900 by 800, scrolled to its end:
// the rows handed over and laid out, then the turns of the event loop that follow. Reported: the
// whole open, the longest single step of an open (the hand-over or one later turn; the median
// over the rounds, as the machine is shared), the bubbles built, and the heap the open transcript
// holds. The first round pays for what the process has not drawn before (faces, shadows).
void messagesOpenConversation(benchmark::State &state)
{
    benchApplication();
    const MessagesConversation conversation = messagesConversation(int(state.range(0)));
    const DMTranscriptContext context = messagesContext(conversation);
    std::vector<double> longestSteps;
    double bubbles = 0;
    double heapKiB = 0;
    for (auto _ : state) {
        messagesSettle();
        const std::size_t heapBefore = messagesHeapInUse();
        auto view = std::make_unique<DMTranscriptView>();
        view->resize(900, 800);
        view->show();
        messagesSettle();
        QElapsedTimer timer;
        timer.start();
        view->setItems(dmTranscriptItems(conversation.messages, context), DMTranscriptView::ToEnd::Jump);
        const double handOver = timer.nsecsElapsed() / 1e6;
        const double later = messagesSettle();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        longestSteps.push_back(std::max(handOver, later));
        bubbles = double(view->findChildren<DMBubble *>().size());
        heapKiB = double(messagesHeapInUse() - heapBefore) / 1024;
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["max_step_ms"] = messagesMedian(longestSteps);
    state.counters["bubbles"] = bubbles;
    state.counters["heap_KiB"] = heapKiB;
}
BENCHMARK(messagesOpenConversation)->Arg(50)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// The open transcript of `range(0)` messages made narrower and wider again, three widths within
// one turn of the event loop (a window dragged by its edge): the turn and the ones after it, and
// the longest of them (the median over the rounds).
void messagesResizeConversation(benchmark::State &state)
{
    benchApplication();
    const MessagesConversation conversation = messagesConversation(int(state.range(0)));
    const DMTranscriptContext context = messagesContext(conversation);
    auto view = std::make_unique<DMTranscriptView>();
    view->resize(900, 800);
    view->show();
    view->setItems(dmTranscriptItems(conversation.messages, context), DMTranscriptView::ToEnd::Jump);
    messagesSettle();
    std::vector<double> longestSteps;
    int round = 0;
    for (auto _ : state) {
        const int base = round++ % 2 == 0 ? 700 : 900;
        QElapsedTimer timer;
        timer.start();
        view->resize(base + 40, 800);
        view->resize(base + 20, 800);
        view->resize(base, 800);
        const double resizing = timer.nsecsElapsed() / 1e6;
        const double later = messagesSettle();
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        longestSteps.push_back(std::max(resizing, later));
    }
    state.counters["max_step_ms"] = messagesMedian(longestSteps);
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(messagesResizeConversation)
    ->Arg(50)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

} // namespace
