#include "design/photo/PhotoFile.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>

#include <libheif/heif.h>

#include <memory>

namespace {

using Encoded = std::variant<QByteArray, JpegEncoder::Failure>;

using HeifContext = std::unique_ptr<heif_context, decltype(&heif_context_free)>;

// HEIC and HEIF open with a file-type box whose brands libheif knows.
bool photoIsHeif(const QByteArray &head)
{
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size())) ==
           heif_filetype_yes_supported;
}

// The primary picture of a HEIC or HEIF photo libheif has read, upright (libheif applies its
// rotation and mirror).
Encoded heifJpeg(const HeifContext &context, const JpegOptions &options)
{
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return JpegEncoder::Failure::Unreadable;
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(primary,
                                                                                          &heif_image_handle_release);
    const qint64 width = heif_image_handle_get_width(handle.get());
    const qint64 height = heif_image_handle_get_height(handle.get());
    if (width < 1 || height < 1)
        return JpegEncoder::Failure::Unreadable;
    // libheif decodes the whole picture before it can be scaled, at 4 bytes a pixel.
    if (width * height * 4 > JpegEncoder::maxDecodedBytes)
        return JpegEncoder::Failure::TooManyPixels;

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
    // Without an alpha channel libheif fills the fourth byte opaque. The smooth scaling takes
    // RGBX and premultiplied RGBA as they are; any other layout it would first copy at full size.
    QImage::Format format = QImage::Format_RGBX8888;
    if (heif_image_handle_has_alpha_channel(handle.get()))
        format = heif_image_is_premultiplied_alpha(image.get()) ? QImage::Format_RGBA8888_Premultiplied
                                                                : QImage::Format_RGBA8888;
    // Borrows libheif's pixels, which live until the JPEG is made.
    QImage picture(pixels, pixelWidth, pixelHeight, stride, format);
    const heif_color_profile_type profile = heif_image_handle_get_color_profile_type(handle.get());
    if (profile == heif_color_profile_type_prof || profile == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle.get())), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle.get(), icc.data()).code == heif_error_Ok)
            picture.setColorSpace(QColorSpace::fromIccProfile(icc));
    }
    return JpegEncoder::encode(picture, options);
}

} // namespace

namespace PhotoFile {

std::variant<QByteArray, JpegEncoder::Failure> jpeg(const QString &file, const JpegOptions &options)
{
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return JpegEncoder::Failure::Unreadable;
    // The decoder reads what it needs as it goes: a file is never read whole, so one that is no
    // picture costs a glance at its start whatever its size.
    if (!photoIsHeif(source.peek(12)))
        return JpegEncoder::encode(&source, options);
    HeifContext context(heif_context_alloc(), &heif_context_free);
    const QByteArray path = QFile::encodeName(file);
    if (!context || heif_context_read_from_file(context.get(), path.constData(), nullptr).code != heif_error_Ok)
        return JpegEncoder::Failure::Unreadable;
    return heifJpeg(context, options);
}

std::variant<QByteArray, JpegEncoder::Failure> jpeg(const QByteArray &data, const JpegOptions &options)
{
    if (!photoIsHeif(data.left(12)))
        return JpegEncoder::encode(data, options);
    // libheif reads the caller's bytes in place; they outlive the context.
    HeifContext context(heif_context_alloc(), &heif_context_free);
    if (!context ||
        heif_context_read_from_memory_without_copy(context.get(), data.constData(), std::size_t(data.size()), nullptr)
                .code != heif_error_Ok)
        return JpegEncoder::Failure::Unreadable;
    return heifJpeg(context, options);
}

} // namespace PhotoFile
