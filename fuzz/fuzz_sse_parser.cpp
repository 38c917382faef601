// The event-stream parser fed arbitrary bytes in arbitrary chunks. Besides the sanitizers it
// checks what the parser promises: where the transfer cuts a body never changes its events, and
// each byte is scanned for line breaks at most twice (once more for a CR that ends a chunk).
//
// Input: one control byte that picks the chunk sizes, then the body.

#include "network/ServerSentEvents.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Parsed
{
    std::vector<ServerSentEvent> events;
    qint64 scanned = 0;
};

template<class NextSize> Parsed parse(const QByteArray &body, NextSize nextSize)
{
    SseParser parser;
    Parsed out;
    qsizetype at = 0;
    while (at < body.size()) {
        const qsizetype size = std::min<qsizetype>(nextSize(), body.size() - at);
        for (auto &event : parser.feed(body.sliced(at, size)))
            out.events.push_back(std::move(event));
        at += size;
    }
    for (auto &event : parser.finish())
        out.events.push_back(std::move(event));
    out.scanned = parser.bytesScanned();
    return out;
}

void require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::uint32_t state = data[0] * 2654435761u + 1;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const Parsed whole = parse(body, [&] { return body.size(); });
    const Parsed bytes = parse(body, [] { return qsizetype(1); });
    const Parsed chunks = parse(body, [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return qsizetype(1 + state % 16);
    });

    require(bytes.events == whole.events, "single-byte chunks give other events than the whole body");
    require(chunks.events == whole.events, "chunks give other events than the whole body");
    require(bytes.scanned <= 2 * qint64(body.size()), "bytes scanned more than twice");
    require(chunks.scanned <= 2 * qint64(body.size()), "bytes scanned more than twice");
    return 0;
}
