#pragma once

#include "support/ErrorText.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <string>

// Why a document cannot be shared as chosen, or why the service's answer to the create call
// cannot go on; the texts are the ones the upload sheet shows.
class ResourceUploadError
    : public std::exception
    , public DescribedError
{
public:
    enum class Kind { InvalidFile, InvalidSize, InvalidType, ChangedDuringRead, MissingUpload };

    explicit ResourceUploadError(Kind kind);

    Kind kind() const { return m_kind; }
    static QString text(Kind kind);
    QString errorDescription() const override { return text(m_kind); }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    std::string m_what;
};

// A failure the file system reported, with its own words.
class FileSystemError
    : public std::exception
    , public DescribedError
{
public:
    explicit FileSystemError(QString text);

    QString errorDescription() const override { return m_text; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_text;
    std::string m_what;
};

// A document chosen for sharing, read whole into memory: its size is what the create call and
// the completion announce, and the same bytes are what the upload sends.
struct PendingResourceFile
{
    static constexpr qint64 maximumBytes = 52428800; // 50 MB, the limit included

    QString name; // the last path component, as written on disk
    QString mimeType;
    QByteArray data;

    // The MIME type of an already lower-cased extension; none for any other text.
    static std::optional<QString> mimeTypeFor(const QString &extension);

    // Reads the file at `path`: a regular file (else InvalidFile) of 1 byte to 50 MB (else
    // InvalidSize) whose last extension the table knows (else InvalidType), checked in this
    // order before anything is read, so a refused file is never pulled into memory. A read whose
    // byte count differs from the size seen first is ChangedDuringRead; the file system's own
    // failures throw FileSystemError with its text. Blocks: run it on the pool.
    static PendingResourceFile read(const QString &path);
};
