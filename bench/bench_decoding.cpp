/*
 * Builds JSON pages of notifications, community posts and a lesson at a chosen size, and times how
 * fast decodeRecord turns them into records. Each benchmark builds its input once, before the
 * timed loop, so only decoding or derivation is measured. Two benchmarks decode once and then time
 * only work derived from the records: post tags and section ids. Throughput counters scale page
 * size and item count by the number of iterations.
 */
#include "model/AccountRecords.h"
#include "model/Coding.h"
#include "model/CommunityRecords.h"
#include "model/LessonRecords.h"
#include "model/ListEnvelope.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray notificationPage(int count)
{
    // The result is one object: an "items" array of `count` notifications, then "total". With a
    // count of 0 it is {"items":[],"total":0}.
    QByteArray out = R"({"items":[)";
    for (int i = 0; i < count; ++i) {
        // A comma goes only before the second and later items, so the array stays valid JSON.
        if (i)
            out += ',';
        out +=
            QStringLiteral(
                R"({"id":"n%1","kind":"reply","title":"林同学回复了你的帖子","body":"药物代谢动力学第 %1 讲的笔记整理得很清楚，谢谢！",)"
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
        // The notification type is written with ListEnvelope, so the page must keep the
        // items-and-total shape built above.
        auto envelope = decodeRecord<ListEnvelope<OrvaneNotification>>(page);
        benchmark::DoNotOptimize(envelope);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * page.size());
    // Items are counted per notification (range(0) each round), not per byte.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(decodeNotificationList)->Arg(1000)->Unit(benchmark::kMillisecond);

// Builds one post object, left open so that replies can be appended before the closing brace at
// the end.
QByteArray communityPost(int i, bool withReplies)
{
    QByteArray out =
        QStringLiteral(
            R"({"id":"p%1","body":"#药理学 #期末复习 第 %1 条：β 受体阻断药的临床应用总结，欢迎补充。\n#笔记",)"
            R"("visibility":"public","created_at":"2024-03-05T01:02:03.120Z",)"
            R"("media":[{"id":"m%1","type":"image","object_key":"community/u%2/m%1.jpg",)"
            R"("file_name":"IMG_%1.jpg","mime_type":"image/jpeg","size_bytes":482113,)"
            R"("url":"https://media.example.edu/community/u%2/m%1.jpg"}],)"
            R"("author":{"id":"u%2","name":"林同学","initials":"林","program":"药学","year_label":"大三",)"
            R"("avatar_url":"https://media.example.edu/avatars/u%2.jpg"},)"
            R"("counts":{"likes":%3,"bookmarks":4,"reposts":1,"replies":2},)"
            R"("viewer":{"liked":false,"bookmarked":true,"reposted":false})")
            .arg(i)
            .arg(i % 37)
            .arg(i % 91)
            .toUtf8();
    // Replies are built with withReplies false, so nesting is one level deep; post 3's replies are
    // p3001 and p3002.
    if (withReplies)
        out += ",\"replies\":[" + communityPost(i * 1000 + 1, false) + "," + communityPost(i * 1000 + 2, false) + "]";
    return out + "}";
}

QByteArray communityPage(int count)
{
    QByteArray out = R"({"items":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        // Every tenth post carries two replies. A 1000-post page therefore holds 100 threaded
        // posts and 1200 post objects in all, while the items counter reports only the 1000
        // top-level ones.
        out += communityPost(i, i % 10 == 0);
    }
    return out + R"(],"total":)" + QByteArray::number(count) + "}";
}

void decodeCommunityPage(benchmark::State &state)
{
    const QByteArray page = communityPage(int(state.range(0)));
    for (auto _ : state) {
        auto envelope = decodeRecord<ListEnvelope<Post>>(page);
        benchmark::DoNotOptimize(envelope);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * page.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(decodeCommunityPage)->Arg(1000)->Unit(benchmark::kMillisecond);

// The feed derives every post's tags on each render.
void communityPageTags(benchmark::State &state)
{
    // Decoding happens once, outside the loop, so each round times only tags() over the already
    // decoded posts.
    const auto envelope = decodeRecord<ListEnvelope<Post>>(communityPage(int(state.range(0))));
    for (auto _ : state) {
        std::size_t count = 0;
        // Summing the tag counts and passing the sum to DoNotOptimize keeps the tags() calls from
        // being dropped as unused.
        for (const auto &post : envelope.items)
            count += post.tags().size();
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(communityPageTags)->Arg(1000)->Unit(benchmark::kMillisecond);

QByteArray lessonJson(int sections)
{
    // The section figure index comes in every legacy shape the service has used.
    static const char *const indexForms[] = {"3", R"("p12")", R"(["x","p7"])", "[4,5]", "null", R"("无")"};
    // Only the number of sections varies. The 50 assets, 20 knowledge points and 10 quiz items are
    // fixed, so a larger argument grows the sections alone.
    QByteArray out =
        R"({"id":"l1","course_id":"c1","title":"药物代谢动力学","summary":"吸收、分布、代谢与排泄",)"
        R"("state":"published","duration_min":45,"progress":30,"position":2,"source_name":"第三讲.pptx",)"
        R"("source_pages":"1-80","updated_at":"2024-03-05T01:02:03.120Z","course":{"id":"c1","name":"药理学"},)"
        R"("content":{"objectives":["理解一级动力学","掌握半衰期计算"],"sections":[)";
    for (int i = 0; i < sections; ++i) {
        if (i)
            out += ',';
        // Each arg fills the lowest marker still left, in order %1 to %5. %4 is inserted unquoted,
        // so each index form becomes a JSON value of its own shape, and the six forms repeat every
        // sixth section. Pages wrap at 80, so section 85 has source_pages "6-7".
        out += QStringLiteral(
                   R"({"heading":"第 %1 节 药物的体内过程","body":"药物自给药部位进入血液循环的过程称为吸收。)"
                   R"(影响吸收的因素包括药物的理化性质、给药途径、首过消除以及吸收环境等，第 %1 段。",)"
                   R"("explanation":"口服给药经胃肠道吸收，首过消除使生物利用度降低。","source_pages":"%2-%3",)"
                   R"("image_index":%4,"layout":"knowledge_unit","collapsed":false,"blocks":[)"
                   R"({"body":"一级动力学：单位时间内按恒定比例消除。","source_pages":[%2,%3],"image_index":%5},)"
                   R"({"body":"零级动力学：单位时间内按恒定数量消除。","page_reference_index":%5}]})")
                   .arg(i)
                   .arg(i % 80 + 1)
                   .arg(i % 80 + 2)
                   .arg(QString::fromUtf8(indexForms[i % 6]))
                   .arg(i % 50)
                   .toUtf8();
    }
    // Blocks use image_index values from 0 to 49 (i % 50), a range that matches the 50 assets
    // written here.
    out += R"(],"assets":[)";
    for (int i = 0; i < 50; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
                   R"({"object_key":"lessons/l1/page-%1.png","mime_type":"image/png","page":%1,"alt":"第 %1 页",)"
                   R"("url":"https://media.example.edu/lessons/l1/page-%1.png"})")
                   .arg(i + 1)
                   .toUtf8();
    }
    // The "]}" closes the assets array and the content object before the top-level lists begin.
    out += R"(]},"knowledge_points":[)";
    for (int i = 0; i < 20; ++i) {
        if (i)
            out += ',';
        out +=
            QStringLiteral(
                R"({"id":"k%1","title":"半衰期 %1","explanation":"血药浓度下降一半所需时间","source_pages":"12","position":%1})")
                .arg(i)
                .toUtf8();
    }
    out += R"(],"quiz":[)";
    for (int i = 0; i < 10; ++i) {
        if (i)
            out += ',';
        out +=
            QStringLiteral(
                R"({"id":"q%1","knowledge_point_id":"k%1","item_type":"single","prompt":"下列哪项描述一级动力学？",)"
                R"("options":["恒比消除","恒量消除","不消除","先快后慢"],"explanation":"按恒定比例","difficulty":"medium",)"
                R"("viewer_attempt":{"attempt_id":"a%1","answer":0,"correct":true,"score":1.0,"correct_answer":0}})")
                .arg(i)
                .toUtf8();
    }
    // Closes the quiz array and then the lesson object.
    return out + "]}";
}

void decodeLesson(benchmark::State &state)
{
    const QByteArray lesson = lessonJson(int(state.range(0)));
    for (auto _ : state) {
        auto decoded = decodeRecord<Lesson>(lesson);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * lesson.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(decodeLesson)->Arg(200)->Unit(benchmark::kMillisecond);

// Section identities are derived whenever the reader lays out its sections.
void lessonSectionIds(benchmark::State &state)
{
    // The loop below dereferences content and sections without a check, relying on lessonJson
    // always writing both.
    const auto lesson = decodeRecord<Lesson>(lessonJson(int(state.range(0))));
    for (auto _ : state) {
        qsizetype length = 0;
        for (const auto &section : *lesson.content->sections)
            length += section.id().size();
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(lessonSectionIds)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main(), which runs every benchmark registered with BENCHMARK.
BENCHMARK_MAIN();
