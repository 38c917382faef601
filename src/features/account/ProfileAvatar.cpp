/*
 * Lets the user pick an avatar image, reads it under a size limit and re-encodes it as JPEG, with
 * each failure turned into a ProfileAvatarError kind and its message. pickImageData shows a file
 * panel and passes the first chosen file to readImageFile, which throws on failure. jpeg maps the
 * encoder's failures onto error kinds, and jpegInBackground hands that same encoding to
 * inBackground so the caller can await it.
 */
#include "features/account/ProfileAvatar.h"

#include "design/FilePanel.h"
#include "design/photo/PhotoFile.h"
#include "support/Background.h"
#include "support/WholeFileRead.h"

#include <QFile>

// ---------------------------------------------------------------------------------------------
// ProfileAvatarError

ProfileAvatarError::ProfileAvatarError(Kind kind)
    : m_kind(kind)
    , m_what(text(kind).toStdString())
{}

QString ProfileAvatarError::text(Kind kind)
{
    // InvalidImage breaks out of the switch to the general message at the end, which also covers
    // any value outside the enum.
    switch (kind) {
    case Kind::Unreadable:
        return QStringLiteral("无法读取这张图片。请确认文件可以打开，或换一张 JPG、PNG、HEIC 后重试。");
    case Kind::InvalidImage:
        break;
    case Kind::TooLarge:
        return QStringLiteral("这张图片太大了，无法作为头像，请换一张小一些的图片。");
    }
    return QStringLiteral("这张图片无法作为头像，请选择 JPG、PNG、HEIC 或 WebP 图片。");
}

QString ProfileAvatarError::errorDescription() const
{
    return text(m_kind);
}

// ---------------------------------------------------------------------------------------------
// ProfileAvatarPicker

namespace ProfileAvatarPicker {

QCoro::Task<std::optional<QByteArray>> pickImageData(QWidget *parent)
{
    FilePanelOptions panel;
    panel.title = QStringLiteral("选择头像");
    panel.acceptLabel = QStringLiteral("使用");
    panel.message = QStringLiteral("选择一张不超过 8 MB 的 JPG、PNG、HEIC 或 WebP 图片。");
    panel.nameFilters = FilePanel::imageNameFilters();
    // Like the system panel, every allowed type shows at once; the single types narrow it.
    panel.selectedNameFilter = panel.nameFilters.last();
    panel.directory = FilePanel::picturesDirectory();
    // Modeless, as the profile form lets a second pick start while one panel is still open (the
    // later pick wins there).
    panel.modality = Qt::NonModal;
    const QStringList chosen = co_await FilePanel::choose(parent, panel);
    // Closing the panel without a choice gives an empty result rather than an error; an error
    // thrown while reading passes on to whoever awaits this task.
    if (chosen.isEmpty())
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
    // An empty file is rejected here along with one larger than maximumFileBytes.
    if (size <= 0 || size > maximumFileBytes)
        throw ProfileAvatarError(ProfileAvatarError::Kind::InvalidImage);

    std::variant<QByteArray, WholeFileReadFailure> bytes = readWholeFile(file, size);
    // A failure during the read counts as unreadable, the same as failing to open the file.
    if (std::holds_alternative<WholeFileReadFailure>(bytes))
        throw ProfileAvatarError(ProfileAvatarError::Kind::Unreadable);
    return std::get<QByteArray>(std::move(bytes));
}

} // namespace ProfileAvatarPicker

// ---------------------------------------------------------------------------------------------
// ProfileAvatarProcessor

namespace ProfileAvatarProcessor {

JpegOptions options()
{
    return {1024, 8388608, {88, 74, 60, 46}, Qt::white};
}

std::variant<QByteArray, ProfileAvatarError::Kind> jpeg(const QByteArray &data)
{
    const std::variant<QByteArray, JpegEncoder::Failure> result = PhotoFile::jpeg(data, options());
    if (const QByteArray *encoded = std::get_if<QByteArray>(&result))
        return *encoded;
    // Only too many pixels maps to the too-large message; every other encoder failure reads as an
    // invalid image.
    if (std::get<JpegEncoder::Failure>(result) == JpegEncoder::Failure::TooManyPixels)
        return ProfileAvatarError::Kind::TooLarge;
    return ProfileAvatarError::Kind::InvalidImage;
}

QCoro::Task<std::variant<QByteArray, ProfileAvatarError::Kind>> jpegInBackground(QByteArray data)
{
    // The bytes are moved into the lambda, so the background work owns its own copy for as long as
    // it runs.
    return inBackground([data = std::move(data)] { return jpeg(data); });
}

} // namespace ProfileAvatarProcessor
