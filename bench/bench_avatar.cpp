#include "common/PhotoFixtures.h"
#include "common/ResidentMemory.h"
#include "features/account/ProfileAvatar.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <tuple>

namespace {

// A 12-megapixel phone photo stand-in: smooth gradients, soft shapes and sensor-like noise,
// stored as a quality-90 JPEG like a camera would.
QByteArray photoJpeg()
{
    QImage image(4032, 3024, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 0, image.height());
        sky.setColorAt(0, QColor(92, 140, 196));
        sky.setColorAt(0.55, QColor(214, 196, 170));
        sky.setColorAt(1, QColor(70, 88, 52));
        painter.fillRect(image.rect(), sky);
        QRandomGenerator random(11);
        for (int i = 0; i < 60; ++i) {
            const QPointF centre(random.bounded(image.width()), random.bounded(image.height()));
            const qreal radius = 80 + random.bounded(600);
            QRadialGradient blob(centre, radius);
            blob.setColorAt(
                0, QColor::fromHsv(random.bounded(360), 90 + random.bounded(120), 120 + random.bounded(120), 200));
            blob.setColorAt(1, Qt::transparent);
            painter.setPen(Qt::NoPen);
            painter.setBrush(blob);
            painter.drawEllipse(centre, radius, radius);
        }
    }
    QRandomGenerator noise(5);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(noise.bounded(13)) - 6;
            const QRgb p = line[x];
            line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

// The avatar conversion of a full-size photo: decode at reduced size, flatten, encode.
void avatarJpegFromPhoto(benchmark::State &state)
{
    static const QByteArray photo = photoJpeg();
    for (auto _ : state) {
        auto jpeg = ProfileAvatarProcessor::jpeg(photo);
        if (!std::holds_alternative<QByteArray>(jpeg))
            state.SkipWithError("the photo was not converted");
        benchmark::DoNotOptimize(jpeg);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * photo.size());
    state.counters["source_MB"] = double(photo.size()) / 1e6;
}
BENCHMARK(avatarJpegFromPhoto)->Unit(benchmark::kMillisecond);

// From the chosen file to the picture the form shows: the file read, the avatar made, its
// preview decoded.
QImage avatarPreviewFrom(const QString &path)
{
    const auto jpeg = ProfileAvatarProcessor::jpeg(ProfileAvatarPicker::readImageFile(path));
    if (!std::holds_alternative<QByteArray>(jpeg))
        return {};
    return QImage::fromData(std::get<QByteArray>(jpeg), "jpeg");
}

// A 200 MP photo as today's phones save it (16320 × 12240, some 3 MB). The first choice is
// measured on its own: first_ms, and peak_MiB, how far the resident size rose above what it was
// before the choice (later choices reuse memory the allocator kept, so they would show less).
void avatarFromPhonePhoto200mp(benchmark::State &state)
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("photo200mp.jpg"));
    static const bool written = PhotoFixtures::writeBlockJpeg(path, {16320, 12240});
    if (!written) {
        state.SkipWithError("the photo could not be written");
        return;
    }
    static const auto first = [] {
        ResidentMemory::resetPeak();
        const qint64 before = ResidentMemory::statusKb("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        const bool shown = !avatarPreviewFrom(path).isNull();
        const qint64 ms = clock.elapsed();
        return std::tuple(shown, ms, ResidentMemory::statusKb("VmHWM:") - before);
    }();
    if (!std::get<0>(first)) {
        state.SkipWithError("the photo was not converted");
        return;
    }
    for (auto _ : state) {
        const QImage preview = avatarPreviewFrom(path);
        if (preview.isNull()) {
            state.SkipWithError("the photo was not converted");
            return;
        }
        benchmark::DoNotOptimize(preview);
    }
    state.counters["first_ms"] = double(std::get<1>(first));
    state.counters["peak_MiB"] = double(std::get<2>(first)) / 1024;
}
BENCHMARK(avatarFromPhonePhoto200mp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
