#include "model/AccountRecords.h"
#include "model/ListEnvelope.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray notificationPage(int count)
{
    QByteArray out = R"({"items":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(R"({"id":"n%1","kind":"reply","title":"林同学回复了你的帖子","body":"药物代谢动力学第 %1 讲的笔记整理得很清楚，谢谢！",)"
                              R"("action_url":"/community/posts/p%1","entity_type":"post","entity_id":"p%1",)"
                              R"("read_at":null,"read":false,"created_at":"2024-03-05T01:02:03.120Z"})")
                   .arg(i)
                   .toUtf8();
    }
    out += R"(],"total":)" + QByteArray::number(count) + "}";
    return out;
}

void decodeNotificationList(benchmark::State &state)
{
    const QByteArray page = notificationPage(int(state.range(0)));
    for (auto _ : state) {
        auto envelope = decodeJson<ListEnvelope<OrvaneNotification>>(page);
        benchmark::DoNotOptimize(envelope);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * page.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(decodeNotificationList)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
