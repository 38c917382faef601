/*
 * Turns a chosen path into an in-memory upload. Checks on file kind, size and extension run on the
 * file info first; only then is the file opened and read whole. Each refusal throws a
 * ResourceUploadError whose kind maps to a sheet text, and each file system failure throws a
 * FileSystemError carrying the system's own words.
 */
#include "features/library/PendingResourceFile.h"

#include "support/WholeFileRead.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

ResourceUploadError::ResourceUploadError(Kind kind)
    : m_kind(kind)
    , m_what(text(kind).toStdString())
{}

QString ResourceUploadError::text(Kind kind)
{
    switch (kind) {
    case Kind::InvalidFile:
        return QStringLiteral("请选择普通文件。");
    case Kind::InvalidSize:
        return QStringLiteral("文件必须大于 0 且不超过 50 MB。");
    case Kind::InvalidType:
        return QStringLiteral("仅支持 PDF、PPT、PPTX、DOC 与 DOCX。");
    case Kind::ChangedDuringRead:
        return QStringLiteral("文件读取过程中发生变化，请重新选择。");
    case Kind::MissingUpload:
        return QStringLiteral("服务端没有返回上传地址，请稍后重试。");
    }
    // Reached only for a value outside the enumeration, which gets an empty text.
    return {};
}

// m_what is built from m_text, not from the moved-from argument; that works only because m_text is
// declared before m_what.
FileSystemError::FileSystemError(QString text)
    : m_text(std::move(text))
    , m_what(m_text.toStdString())
{}

std::optional<QString> PendingResourceFile::mimeTypeFor(const QString &extension)
{
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (extension == QLatin1String("ppt"))
        return QStringLiteral("application/vnd.ms-powerpoint");
    if (extension == QLatin1String("pptx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation");
    if (extension == QLatin1String("doc"))
        return QStringLiteral("application/msword");
    if (extension == QLatin1String("docx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    return std::nullopt;
}

PendingResourceFile PendingResourceFile::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        // Opening names the reason the way the file system says it.
        QFile probe(path);
        probe.open(QIODevice::ReadOnly);
        throw FileSystemError(probe.errorString());
    }
    if (!info.isFile())
        throw ResourceUploadError(ResourceUploadError::Kind::InvalidFile);
    const qint64 size = info.size();
    // The unsigned subtraction folds both bounds into one test. A size of 0 wraps to the largest
    // value and fails; 1 gives 0 and passes; maximumBytes gives maximumBytes − 1 and passes; one
    // byte more fails.
    if (quint64(size) - 1 >= quint64(maximumBytes))
        throw ResourceUploadError(ResourceUploadError::Kind::InvalidSize);
    // suffix is the text after the last dot, lower-cased to match the table; "Notes.PDF" gives
    // "pdf".
    const std::optional<QString> mime = mimeTypeFor(info.suffix().toLower());
    if (!mime)
        throw ResourceUploadError(ResourceUploadError::Kind::InvalidType);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(file.errorString());
    std::variant<QByteArray, WholeFileReadFailure> bytes = readWholeFile(file, size);
    if (const auto *failure = std::get_if<WholeFileReadFailure>(&bytes)) {
        // Any failure other than a read error means the bytes read differ from the size seen
        // first.
        if (*failure == WholeFileReadFailure::ReadError)
            throw FileSystemError(file.errorString());
        throw ResourceUploadError(ResourceUploadError::Kind::ChangedDuringRead);
    }
    return PendingResourceFile{info.fileName(), *mime, std::get<QByteArray>(std::move(bytes))};
}
