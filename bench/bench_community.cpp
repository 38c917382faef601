#include "BenchApplication.h"
#include "app/NetworkPictureSource.h"
#include "design/PictureSource.h"
#include "design/media/FigureSource.h"
#include "features/community/CommunityFeedColumn.h"
#include "features/community/CommunityStore.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A post photo as the compose sheet uploads it: at most 2048 pixels, a quality-90 JPEG.
QByteArray postPhotoJpeg()
{
    QImage image(2048, 1536, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, image.width(), image.height());
    ground.setColorAt(0, QColor(92, 140, 196));
    ground.setColorAt(1, QColor(70, 88, 52));
    painter.fillRect(image.rect(), ground);
    for (int i = 0; i < 40; ++i)
        painter.fillRect(QRect(i * 50, (i * 37) % 1400, 120, 90), QColor::fromHsv((i * 23) % 360, 140, 200));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

// Pictures at hand: every request comes back answered with one decoded photo.
class DecodedPictures final : public PictureSource
{
public:
    explicit DecodedPictures(QImage image)
        : m_image(std::move(image))
    {}
    std::unique_ptr<PictureRequest> request(const QString &) override { return PictureRequest::answered(m_image); }

private:
    QImage m_image;
};

Post postWithPhoto(int index)
{
    Post post;
    post.id = QStringLiteral("p%1").arg(index);
    post.body = QStringLiteral("芦丁薄层色谱的 Rf 值总是偏大？检查一下展开剂是不是放久了挥发。#天然药物化学 #实验 %1")
                    .arg(index);
    post.author.id = QStringLiteral("u%1").arg(index % 7);
    post.author.name = QStringLiteral("韩晓鸥");
    post.author.initials = QStringLiteral("韩");
    post.author.program = QStringLiteral("中药学");
    post.createdAt = QStringLiteral("2026-12-15T08:00:00Z");
    PostMedia photo;
    photo.id = QStringLiteral("m%1").arg(index);
    photo.url = QStringLiteral("https://127.0.0.1/_objects/p%1.jpg").arg(index);
    photo.alt = QStringLiteral("TLC 图");
    post.media = std::vector<PostMedia>{photo};
    return post;
}

FigureSource sourceOf(PictureSource &pictures)
{
    FigureSource source;
    source.check = [](const std::optional<QString> &link) { return link ? std::optional(QUrl(*link)) : std::nullopt; };
    source.pictures = &pictures;
    return source;
}

// What one photo cost the GUI thread when the picture source decoded it whole on arrival; the
// source now does this on the thread pool, and only for the viewer, which zooms into the photo.
void communityPhotoDecodeWhole(benchmark::State &state)
{
    benchApplication();
    static const QByteArray jpeg = postPhotoJpeg();
    for (auto _ : state) {
        QImage image = NetworkPictureSource::decode(jpeg);
        benchmark::DoNotOptimize(image);
    }
    state.counters["photo_kB"] = double(jpeg.size()) / 1e3;
}
BENCHMARK(communityPhotoDecodeWhole)->Unit(benchmark::kMillisecond);

// A photo decoded for a feed cell, on the thread pool: one photo alone in its row (as wide as a
// 1440 point screen, 230 high), and one of a two-column grid (720 by 160).
void communityPhotoDecodeShown(benchmark::State &state)
{
    benchApplication();
    static const QByteArray jpeg = postPhotoJpeg();
    const QSize shown(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QImage image = NetworkPictureSource::decode(jpeg, shown);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(communityPhotoDecodeShown)->Args({1440, 230})->Args({720, 160})->Unit(benchmark::kMillisecond);

// One card of a post with a photo, built and laid out: the feed's smallest step.
void communityOneCard(benchmark::State &state)
{
    benchApplication();
    DecodedPictures pictures(QImage::fromData(postPhotoJpeg()));
    const FigureSource source = sourceOf(pictures);
    for (auto _ : state) {
        CommunityPostCard card(postWithPhoto(1), false, true, {}, source);
        card.resize(640, card.heightForWidth(640) > 0 ? card.heightForWidth(640) : 600);
        benchmark::DoNotOptimize(card.sizeHint());
    }
}
BENCHMARK(communityOneCard)->Unit(benchmark::kMillisecond);

// The longest GUI-thread step of a page arriving at the feed column over `shown` posts already on
// show (kept by id, so those are compared, the new ones built a few a step): a page of 30
// arriving into an empty feed, and the next 30 arriving over 300.
void communityPageArrives(benchmark::State &state)
{
    benchApplication();
    const int shown = int(state.range(0));
    const int arriving = int(state.range(1));
    DecodedPictures pictures(QImage::fromData(postPhotoJpeg()));
    const FigureSource source = sourceOf(pictures);
    const auto keyOf = [](const Post &post) { return post.id; };
    const auto make = [&](const Post &post) { return new CommunityPostCard(post, false, true, {}, source); };
    const auto update = [](CommunityPostCard *card, const Post &post) { card->setPost(post); };
    std::vector<Post> before;
    for (int index = 0; index < shown; ++index)
        before.push_back(postWithPhoto(arriving + index));
    std::vector<Post> after;
    for (int index = 0; index < arriving + shown; ++index)
        after.push_back(postWithPhoto(index));
    CommunityStore store;
    std::unique_ptr<CommunityFeedColumn> column;
    for (auto _ : state) {
        state.PauseTiming();
        column.reset(); // the last round's cards go outside the measured step
        column = std::make_unique<CommunityFeedColumn>(store, CommunityFeedColumn::Hooks{}, source);
        column->setRows(before, keyOf, make, update);
        column->resize(640, 800);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        state.ResumeTiming();
        // One step: the kept cards compared and updated, the first new ones built and laid out;
        // the later steps build no more than this one.
        column->showPosts(after);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    column.reset();
    state.counters["cards"] = arriving;
}
BENCHMARK(communityPageArrives)->Args({0, 30})->Args({300, 30})->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
