#pragma once

#include "design/media/JpegEncoder.h"
#include "support/ErrorText.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>
#include <variant>

class QWidget;

// The ways choosing an avatar file can fail; each is shown to the user as it is.
class ProfileAvatarError
    : public std::exception
    , public DescribedError
{
public:
    // TooLarge: a picture so large that decoding it would take more memory than a picture may.
    enum class Kind { Unreadable, InvalidImage, TooLarge };

    explicit ProfileAvatarError(Kind kind);

    Kind kind() const { return m_kind; }
    static QString text(Kind kind);

    QString errorDescription() const override;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    std::string m_what;
};

// Lets the user choose one image file and hands back its raw bytes.
namespace ProfileAvatarPicker {

// Larger source files are accepted (and shrunk later); a file of exactly this size still passes.
inline constexpr qint64 maximumFileBytes = 209715200;

// Shows the open panel as a free-standing, modeless window (over `parent` when given) and
// waits for it. Returns nothing when the user cancels or the panel goes away;
// throws ProfileAvatarError when the chosen file cannot be used. Main thread only.
QCoro::Task<std::optional<QByteArray>> pickImageData(QWidget *parent = nullptr);

// Reads a chosen file whole. Throws ProfileAvatarError: InvalidImage for an empty file or one
// over maximumFileBytes, Unreadable when the file cannot be opened or read, or changes its size
// while it is read.
QByteArray readImageFile(const QString &path);

} // namespace ProfileAvatarPicker

// Turns raw image bytes into the avatar that is uploaded: one upright, opaque JPEG whose longer
// side is at most 1024 pixels and whose size is at most 8 MiB, transparency on white. Phone
// photos (HEIC, HEIF) are read as every other photo the student chooses (design/photo).
namespace ProfileAvatarProcessor {

JpegOptions options();

// The JPEG, or why there is none: InvalidImage when the bytes are no readable image or no
// quality fits, TooLarge when the picture is too large to decode. Safe on any thread.
std::variant<QByteArray, ProfileAvatarError::Kind> jpeg(const QByteArray &data);

// Runs jpeg() on a pool thread and resumes the caller on its own thread with the result.
QCoro::Task<std::variant<QByteArray, ProfileAvatarError::Kind>> jpegInBackground(QByteArray data);

} // namespace ProfileAvatarProcessor
