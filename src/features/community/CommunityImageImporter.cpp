/*
 * Converts the pictures a student picks into JPEG bytes for a post, and supplies the file panel
 * and the texts around it. pickImageFiles() opens the panel built by panelOptions(). Each chosen
 * path then goes to jpeg(), or to jpegInBackground() off the main thread. jpeg() hands
 * PhotoFile::jpeg the side limit, byte cap, quality ladder and white background, and maps any
 * failure to a CommunityImageImportError that communityImageImportText() turns into the message
 * shown.
 */
#include "features/community/CommunityImageImporter.h"

#include "design/media/JpegEncoder.h"
#include "design/photo/PhotoFile.h"
#include "support/Background.h"

QString communityImageImportText(CommunityImageImportError error)
{
    switch (error) {
    case CommunityImageImportError::Unreadable:
        return QStringLiteral("无法读取这张图片。");
    case CommunityImageImportError::TooLarge:
        return QStringLiteral("图片超过 20 MB，压缩后仍然太大。");
    case CommunityImageImportError::TooManyPixels:
        return QStringLiteral("图片太大，请换一张小一些的。");
    }
    // Reached only for a value outside the three enumerators, which gives an empty text.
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
    // A limit of 1 lets the panel take a single file; any other limit lets it take several, which
    // are trimmed afterwards.
    options.fileMode = limit == 1 ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles;
    return options;
}

QCoro::Task<QStringList> pickImageFiles(QWidget *parent, int limit)
{
    if (limit < 1)
        co_return QStringList();
    const FilePanelOptions options = panelOptions(limit);
    // The panel does not count the files: with a limit of 3 and five files picked, mid(0, 3) keeps
    // the first three.
    QStringList chosen = co_await FilePanel::choose(parent, options);
    // Files beyond the limit are dropped without a word, as the panel's line said.
    if (chosen.size() > limit)
        chosen = chosen.mid(0, limit);
    co_return chosen;
}

std::variant<QByteArray, CommunityImageImportError> jpeg(const QString &file, qint64 cap)
{
    JpegOptions options;
    options.maxSide = maxSide;
    options.maxBytes = cap;
    options.qualities = qualities();
    // Transparent parts are flattened onto this colour, since a JPEG carries no alpha.
    options.background = Qt::white;
    std::variant<QByteArray, JpegEncoder::Failure> encoded = PhotoFile::jpeg(file, options);
    if (const auto *failure = std::get_if<JpegEncoder::Failure>(&encoded)) {
        switch (*failure) {
        case JpegEncoder::Failure::Unreadable:
            break;
        case JpegEncoder::Failure::TooLarge:
            return CommunityImageImportError::TooLarge;
        case JpegEncoder::Failure::TooManyPixels:
            return CommunityImageImportError::TooManyPixels;
        }
        // Unreadable, and any failure not matched above, ends here.
        return CommunityImageImportError::Unreadable;
    }
    return std::get<QByteArray>(std::move(encoded));
}

QCoro::Task<std::variant<QByteArray, CommunityImageImportError>> jpegInBackground(QString file, qint64 cap)
{
    // The lambda holds its own copies of the path and the cap, which the coroutine took by value
    // so they outlive its suspension.
    const auto convert = [file, cap] { return jpeg(file, cap); };
    std::variant<QByteArray, CommunityImageImportError> result = co_await inBackground(convert);
    co_return result;
}

QString photoFileName(int number)
{
    // The first eight characters of a UUID string without braces are its first hex group; number 3
    // gives "orvane-photo-3-", that group, then ".jpg".
    const QString group = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    return QStringLiteral("orvane-photo-%1-%2.jpg").arg(number).arg(group);
}

} // namespace CommunityImageImporter
