#include "network/ServerSentEvents.h"

#include <benchmark/benchmark.h>

namespace {

// About `bytes` of an event stream as the lesson assistant and the agent jobs send it, written with
// every line ending the parser accepts: named events, JSON data split over several "data:" lines,
// comments and other fields the parser skips, keep-alive blank lines.
QByteArray eventStream(qsizetype bytes)
{
    static const char *const endings[] = {"\n", "\r\n", "\r"};
    QByteArray out;
    out.reserve(bytes + 1024);
    for (int i = 0; out.size() < bytes; ++i) {
        const QByteArray eol = endings[i % 3];
        if (i % 10 == 0)
            out += ": keep-alive " + QByteArray::number(i) + eol;
        if (i % 7 == 0)
            out += "id: " + QByteArray::number(i) + eol + "retry: 3000" + eol;
        out += (i % 4 == 0 ? "event: meta" : "event: delta") + eol;
        out += "data: {\"delta\":\"" + QStringLiteral("第 %1 段：β 受体阻断药的药理作用与临床应用").arg(i).toUtf8() +
               "\"," + eol;
        out += "data:  \"index\":" + QByteArray::number(i) + "," + eol;
        out += "data:\t\"more\":\"" + QByteArray(40 + i % 200, 'x') + "\"}" + eol;
        out += eol;
    }
    return out;
}

// Parses 10 MB of events handed over in the chunk size given (a network read delivers a few KB);
// "MB" is the rate in MB (10^6 bytes) per second of CPU time.
void parseEventStream(benchmark::State &state)
{
    const QByteArray body = eventStream(10 * 1000 * 1000);
    const qsizetype chunk = state.range(0);
    std::size_t events = 0;
    for (auto _ : state) {
        SseParser parser;
        events = 0;
        for (qsizetype at = 0; at < body.size(); at += chunk)
            events += parser.feed(body.sliced(at, std::min(chunk, body.size() - at))).size();
        events += parser.finish().size();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.counters["MB"] = benchmark::Counter(double(body.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["events"] = double(events);
}
BENCHMARK(parseEventStream)->Arg(16 * 1024)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace
