#include "features/account/ProfileAvatar.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFuture>
#include <QGridLayout>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <functional>
#include <memory>

// ---------------------------------------------------------------------------------------------
// ProfileAvatarError

ProfileAvatarError::ProfileAvatarError(Kind kind)
    : m_kind(kind)
    , m_what(text(kind).toStdString())
{}

QString ProfileAvatarError::text(Kind kind)
{
    switch (kind) {
    case Kind::Unreadable:
        return QStringLiteral("无法读取这张图片。请确认文件可以打开，或换一张 JPG、PNG、HEIC 后重试。");
    case Kind::InvalidImage:
        break;
    }
    return QStringLiteral("这张图片无法作为头像，请选择 JPG、PNG、HEIC 或 WebP 图片。");
}

QString ProfileAvatarError::errorDescription() const
{
    return text(m_kind);
}

// ---------------------------------------------------------------------------------------------
// ProfileAvatarPicker

namespace {

// Turns the panel's end into one signal that also fires when the panel is destroyed from
// outside (its parent window closing), so an awaiting pick always resumes.
class PanelOutcome : public QObject
{
    Q_OBJECT
public:
    void watch(QFileDialog *panel)
    {
        connect(panel, &QDialog::finished, this, &PanelOutcome::finished);
        connect(panel, &QObject::destroyed, this, [this] { emit finished(QDialog::Rejected); });
    }

signals:
    void finished(int result);
};

// Owns the panel for the length of one pick; the parent may have deleted it already.
struct PanelHolder
{
    QPointer<QFileDialog> panel;

    ~PanelHolder()
    {
        if (panel) {
            QObject::disconnect(panel, nullptr, nullptr, nullptr);
            delete panel;
        }
    }
};

QStringList imageNameFilters()
{
    // "Any image" lists every format the installed plugins read, plus the named ones even when
    // no plugin reads them (HEIC): a file the processor cannot decode is reported there.
    QStringList anyImage = {QStringLiteral("*.jpg"),  QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                            QStringLiteral("*.heic"), QStringLiteral("*.heif"), QStringLiteral("*.webp"),
                            QStringLiteral("*.gif"),  QStringLiteral("*.tif"),  QStringLiteral("*.tiff"),
                            QStringLiteral("*.bmp")};
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format).toLower();
        if (!anyImage.contains(pattern))
            anyImage.append(pattern);
    }
    return {
        QStringLiteral("JPEG 图片 (*.jpg *.jpeg *.jpe *.jfif)"),
        QStringLiteral("PNG 图片 (*.png)"),
        QStringLiteral("HEIC 图片 (*.heic *.heif)"),
        QStringLiteral("WebP 图片 (*.webp)"),
        QStringLiteral("GIF 图片 (*.gif)"),
        QStringLiteral("TIFF 图片 (*.tif *.tiff)"),
        QStringLiteral("BMP 图片 (*.bmp)"),
        QStringLiteral("所有图片 (%1)").arg(anyImage.join(QLatin1Char(' '))),
    };
}

QFileDialog *makePanel(QWidget *parent)
{
    auto *panel = new QFileDialog(parent);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setWindowTitle(QStringLiteral("选择头像"));
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("使用"));
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = imageNameFilters();
    panel->setNameFilters(filters);
    // Like the system panel, every allowed type shows at once; the single types narrow it.
    panel->selectNameFilter(filters.last());

    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    panel->setDirectory(!pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath());

    auto *message = new QLabel(QStringLiteral("选择一张不超过 8 MB 的 JPG、PNG、HEIC 或 WebP 图片。"), panel);
    message->setObjectName(QStringLiteral("avatarPanelMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    panel->setToolTip(message->text());
    return panel;
}

} // namespace

namespace ProfileAvatarPicker {

QCoro::Task<std::optional<QByteArray>> pickImageData(QWidget *parent)
{
    PanelHolder holder{makePanel(parent)};
    PanelOutcome outcome;
    outcome.watch(holder.panel);
    // Free-standing and modeless, as the profile form lets a second pick start while one panel
    // is still open (the later pick wins there).
    holder.panel->setWindowModality(Qt::NonModal);
    holder.panel->show();

    auto finished = qCoro(&outcome, &PanelOutcome::finished);
    const std::optional<int> result = co_await finished;
    if (!result || *result != QDialog::Accepted || !holder.panel)
        co_return std::nullopt;
    const QStringList chosen = holder.panel->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    QByteArray bytes = readImageFile(chosen.first());
    co_return bytes;
}

QByteArray readImageFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ProfileAvatarError(ProfileAvatarError::Kind::Unreadable);
    // Checked before reading so an oversized file is never pulled into memory.
    const qint64 size = file.size();
    if (size <= 0 || size > maximumFileBytes)
        throw ProfileAvatarError(ProfileAvatarError::Kind::InvalidImage);

    QByteArray bytes;
    if (uchar *mapped = file.map(0, size)) {
        // QByteArray cannot adopt a mapping, so the pages are copied out once, without the
        // buffered reads a plain read would make.
        bytes = QByteArray(reinterpret_cast<const char *>(mapped), size);
        file.unmap(mapped);
    } else {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw ProfileAvatarError(ProfileAvatarError::Kind::Unreadable);
    }
    if (bytes.isEmpty() || bytes.size() > maximumFileBytes)
        throw ProfileAvatarError(ProfileAvatarError::Kind::InvalidImage);
    return bytes;
}

} // namespace ProfileAvatarPicker

// ---------------------------------------------------------------------------------------------
// ProfileAvatarProcessor

namespace {

using ProfileAvatarProcessor::thumbnailLongestSide;

QSize thumbnailSize(const QSize &size)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= thumbnailLongestSide)
        return size;
    const double scale = double(thumbnailLongestSide) / longest;
    return {std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale))};
}

// The first image (first frame of an animation), upright, at most thumbnailLongestSide on its
// longer side.
QImage thumbnail(const QByteArray &data)
{
    QBuffer source;
    source.setData(data);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&source);
    reader.setAutoTransform(true);

    // The reader scales before it applies the orientation, so the scaled size is given in the
    // stored orientation. A quarter turn only swaps width and height, so the longer side, and
    // with it the scale, is the same either way. Decoders that scale while decoding (JPEG, WebP)
    // then never build the full-size bitmap.
    const QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize target = thumbnailSize(stored);
        if (target != stored)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Formats that cannot tell their size up front arrive at full size.
    const QSize target = thumbnailSize(image.size());
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// An opaque copy of the same pixel size with transparent areas composited over white, in sRGB
// without an attached profile.
std::optional<QImage> flattenedOnWhite(const QImage &image)
{
    if (image.width() < 1 || image.height() < 1)
        return std::nullopt;
    QImage canvas(image.size(), QImage::Format_RGB32);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), image.size()), image);
    }
    // Pixels tagged with another profile (wide-gamut photos) are matched to sRGB, which is what
    // an untagged JPEG is read as.
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
        canvas.setColorSpace(space);
        canvas.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
        canvas.setColorSpace(QColorSpace());
    }
    return canvas;
}

QFuture<std::optional<QByteArray>> startConversion(QByteArray data)
{
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    QFuture<std::optional<QByteArray>> future = promise->future();
    promise->start();
    std::function<void()> work = [promise, data = std::move(data)] {
        try {
            promise->addResult(ProfileAvatarProcessor::jpeg(data));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    QThreadPool::globalInstance()->start(std::move(work));
    return future;
}

} // namespace

namespace ProfileAvatarProcessor {

std::optional<QByteArray> jpeg(const QByteArray &data)
{
    return jpeg(data, maximumJpegBytes);
}

std::optional<QByteArray> jpeg(const QByteArray &data, qint64 maximumBytes)
{
    const std::optional<QImage> flat = flattenedOnWhite(thumbnail(data));
    if (!flat)
        return std::nullopt;
    for (const int quality : qualities) {
        QByteArray encoded;
        QBuffer sink(&encoded);
        sink.open(QIODevice::WriteOnly);
        QImageWriter writer(&sink, "jpeg");
        if (!writer.canWrite())
            return std::nullopt;
        writer.setQuality(quality);
        if (!writer.write(*flat))
            continue;
        sink.close();
        if (encoded.size() <= maximumBytes)
            return encoded;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> jpegInBackground(QByteArray data)
{
    QFuture<std::optional<QByteArray>> conversion = startConversion(std::move(data));
    std::optional<QByteArray> result = co_await conversion;
    co_return result;
}

} // namespace ProfileAvatarProcessor

#include "ProfileAvatar.moc"
