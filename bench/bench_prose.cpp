#include "design/text/Prose.h"

#include <QLocale>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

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

// Arguments: stray markers or not, and the paragraph's length. The 20,000-character pair is the
// comparison; the longer pair shows the time growing with the length alone.
void proseInlineParagraph(benchmark::State &state)
{
    const bool stray = state.range(0) != 0;
    const QString text = proseParagraph(stray, qsizetype(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Prose::parseInline(text));
    state.SetLabel(QLocale(QLocale::English).toString(qlonglong(text.size())).toStdString() +
                   (stray ? " characters, stray markers" : " characters, plain"));
}

} // namespace

BENCHMARK(proseInlineParagraph)
    ->Args({0, 20000})
    ->Args({1, 20000})
    ->Args({0, 80000})
    ->Args({1, 80000})
    ->Unit(benchmark::kMillisecond);
