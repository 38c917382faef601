#include "design/text/Prose.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype proseParagraphLength = 20000;

// A generated paragraph of `length` characters: with stray markers, every word-initial "*" could
// open emphasis and none closes it, as in a formula-heavy answer, a stray "*" sits inside a bold
// span that closes before an emphasis, and link labels hold an escaped bracket or a code span that
// runs past their bracket; without, plain words.
QString proseParagraph(bool strayMarkers, qsizetype length)
{
    const QString piece = strayMarkers
                              ? QStringLiteral("*dose k **k*t** 与 *比例* [a\\]b](https://x) [c `d](https://y)` ")
                              : QStringLiteral("half life ");
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += piece;
    text.truncate(length);
    return text;
}

void proseInlineParagraph(benchmark::State &state)
{
    const QString text = proseParagraph(state.range(0) != 0, proseParagraphLength);
    for (auto _ : state)
        benchmark::DoNotOptimize(Prose::parseInline(text));
    state.SetLabel(state.range(0) != 0 ? "20,000 characters, stray markers" : "20,000 characters, plain");
}

} // namespace

BENCHMARK(proseInlineParagraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
