#include "features/community/CommunityImageImporter.h"

#include "design/media/JpegEncoder.h"
#include "support/Background.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <libheif/heif.h>

#include <memory>

namespace {

using Encoded = std::variant<QByteArray, JpegEncoder::Failure>;

// HEIC and HEIF open with a file-type box whose brands libheif knows; no image plugin here
// reads them.
bool isHeif(QFile &file)
{
    const QByteArray head = file.peek(12);
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size())) ==
           heif_filetype_yes_supported;
}

// The primary picture of a HEIC or HEIF file, upright (libheif applies its rotation and mirror),
// as a JPEG. Its size is read before anything is decoded: a picture whose pixels would pass the
// allocation limit every other format is read under is refused as unreadable.
Encoded heifJpeg(const QString &file, const JpegOptions &options)
{
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), &heif_context_free);
    const QByteArray path = QFile::encodeName(file);
    if (!context || heif_context_read_from_file(context.get(), path.constData(), nullptr).code != heif_error_Ok)
        return JpegEncoder::Failure::Unreadable;
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return JpegEncoder::Failure::Unreadable;
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(primary,
                                                                                          &heif_image_handle_release);
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (width < 1 || height < 1 || (limit > 0 && width * height * 4 > limit))
        return JpegEncoder::Failure::Unreadable;

    heif_image *decoded = nullptr;
    if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return JpegEncoder::Failure::Unreadable;
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(decoded, &heif_image_release);
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int pixelWidth = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int pixelHeight = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || pixelWidth < 1 || pixelHeight < 1)
        return JpegEncoder::Failure::Unreadable;
    // Borrows libheif's pixels, which live until the JPEG is made.
    QImage picture(pixels, pixelWidth, pixelHeight, stride,
                   heif_image_is_premultiplied_alpha(image.get()) ? QImage::Format_RGBA8888_Premultiplied
                                                                  : QImage::Format_RGBA8888);
    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle.get());
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle.get())), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle.get(), icc.data()).code == heif_error_Ok)
            picture.setColorSpace(QColorSpace::fromIccProfile(icc));
    }
    return JpegEncoder::encode(picture, options);
}

} // namespace

QString communityImageImportText(CommunityImageImportError error)
{
    switch (error) {
    case CommunityImageImportError::Unreadable:
        return QStringLiteral("无法读取这张图片。");
    case CommunityImageImportError::TooLarge:
        return QStringLiteral("图片超过 20 MB，压缩后仍然太大。");
    }
    return {};
}

namespace CommunityImageImporter {

QList<int> qualities()
{
    return {86, 76, 64, 50, 38};
}

QString panelMessage(int limit)
{
    if (limit == 1)
        return QStringLiteral("还可以添加 1 张图片");
    return QStringLiteral("最多还可以添加 %1 张图片").arg(limit);
}

FilePanelOptions panelOptions(int limit)
{
    FilePanelOptions options;
    options.title = QStringLiteral("添加图片");
    options.acceptLabel = QStringLiteral("添加");
    options.message = panelMessage(limit);
    // JPEG, PNG, WebP, GIF, HEIC, HEIF, TIFF and BMP.
    options.nameFilters = {QStringLiteral("图片 (*.jpg *.jpeg *.png *.webp *.gif *.heic *.heif *.tif *.tiff *.bmp)")};
    options.directory = FilePanel::picturesDirectory();
    options.fileMode = limit == 1 ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles;
    return options;
}

QCoro::Task<QStringList> pickImageFiles(QWidget *parent, int limit)
{
    if (limit < 1)
        co_return QStringList();
    const FilePanelOptions options = panelOptions(limit);
    QStringList chosen = co_await FilePanel::choose(parent, options);
    // Files beyond the limit are dropped without a word, as the panel's line said.
    if (chosen.size() > limit)
        chosen = chosen.mid(0, limit);
    co_return chosen;
}

std::variant<QByteArray, CommunityImageImportError> jpeg(const QString &file, qint64 cap)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return CommunityImageImportError::Unreadable;
    JpegOptions options;
    options.maxSide = maxSide;
    options.maxBytes = cap;
    options.qualities = qualities();
    options.background = Qt::white;
    // The decoder reads what it needs as it goes: a file is never read whole, so one that is no
    // picture costs a glance at its start whatever its size.
    Encoded encoded = isHeif(source) ? heifJpeg(file, options) : JpegEncoder::encode(&source, options);
    if (const auto *failure = std::get_if<JpegEncoder::Failure>(&encoded))
        return *failure == JpegEncoder::Failure::TooLarge ? CommunityImageImportError::TooLarge
                                                          : CommunityImageImportError::Unreadable;
    return std::get<QByteArray>(std::move(encoded));
}

QCoro::Task<std::variant<QByteArray, CommunityImageImportError>> jpegInBackground(QString file, qint64 cap)
{
    const auto convert = [file, cap] { return jpeg(file, cap); };
    std::variant<QByteArray, CommunityImageImportError> result = co_await inBackground(convert);
    co_return result;
}

QString photoFileName(int number)
{
    const QString group = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return QStringLiteral("orvane-photo-%1-%2.jpg").arg(number).arg(group);
}

} // namespace CommunityImageImporter
