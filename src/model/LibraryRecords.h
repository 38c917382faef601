#pragma once

#include "model/AccountRecords.h"
#include "model/JsonCoding.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// One course's cloud notebook. Identified by `id`.
struct Notebook
{
    // A short course reference, shared with the resources library.
    struct CourseReference
    {
        QString id;
        QString name;
        QString code;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &CourseReference::id),
                              field("name", &CourseReference::name),
                              field("code", &CourseReference::code)};
        }
        ORVANE_RECORD_EQUALITY(CourseReference)
    };

    QString id;
    QString courseId;
    QString title;
    std::optional<QString> contentHtml;
    qint64 version = 0; // a save names the version it started from
    std::optional<QString> updatedAt;
    std::optional<qint64> characterCount;
    std::optional<CourseReference> course;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &Notebook::id),
                          field("courseId", &Notebook::courseId),
                          field("title", &Notebook::title),
                          field("contentHtml", &Notebook::contentHtml),
                          field("version", &Notebook::version),
                          field("updatedAt", &Notebook::updatedAt),
                          field("characterCount", &Notebook::characterCount),
                          field("course", &Notebook::course)};
    }
    ORVANE_RECORD_EQUALITY(Notebook)
};

// One presigned upload instruction. The header names are data and stay exactly as sent.
struct UploadDescriptor
{
    QString method;
    QString url;
    std::map<QString, QString> headers; // required, may be empty
    std::optional<qint64> expiresIn;
    std::optional<QString> state;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("method", &UploadDescriptor::method),
                          field("url", &UploadDescriptor::url),
                          field("headers", &UploadDescriptor::headers),
                          field("expiresIn", &UploadDescriptor::expiresIn),
                          field("state", &UploadDescriptor::state)};
    }
    ORVANE_RECORD_EQUALITY(UploadDescriptor)
};

// One shared study file. Identified by `id`.
struct SharedResource
{
    QString id;
    std::optional<QString> courseId;
    QString title;
    std::optional<QString> description;
    QString category;
    QString fileName;
    QString mimeType;
    qint64 sizeBytes = 0;
    std::optional<qint64> downloadCount;
    std::optional<QString> createdAt;
    OrvaneUser owner;
    std::optional<Notebook::CourseReference> course;
    std::optional<UploadDescriptor> upload; // carried by the answer that creates the resource

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("id", &SharedResource::id),
                          field("courseId", &SharedResource::courseId),
                          field("title", &SharedResource::title),
                          field("description", &SharedResource::description),
                          field("category", &SharedResource::category),
                          field("fileName", &SharedResource::fileName),
                          field("mimeType", &SharedResource::mimeType),
                          field("sizeBytes", &SharedResource::sizeBytes),
                          field("downloadCount", &SharedResource::downloadCount),
                          field("createdAt", &SharedResource::createdAt),
                          field("owner", &SharedResource::owner),
                          field("course", &SharedResource::course),
                          field("upload", &SharedResource::upload)};
    }
    ORVANE_RECORD_EQUALITY(SharedResource)
};

// The presign answer: one item per requested file, in the service's order. Not comparable;
// matching the items to the requested files is the caller's business.
struct PresignedUpload
{
    // Identified by `id`, the id that completion later names.
    struct Item
    {
        QString id;
        QString objectKey;
        UploadDescriptor upload;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &Item::id),
                              field("objectKey", &Item::objectKey),
                              field("upload", &Item::upload)};
        }
    };

    QString groupId;
    QString purpose;
    std::vector<Item> items;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("groupId", &PresignedUpload::groupId),
                          field("purpose", &PresignedUpload::purpose),
                          field("items", &PresignedUpload::items)};
    }
};

// The completion answer. Not comparable.
struct CompletedUploads
{
    // Identified by `id`.
    struct Item
    {
        QString id;
        QString objectKey;
        QString state;

        static constexpr auto jsonFields()
        {
            using coding::field;
            return std::tuple{field("id", &Item::id),
                              field("objectKey", &Item::objectKey),
                              field("state", &Item::state)};
        }
    };

    std::vector<Item> items;
    qint64 total = 0;

    static constexpr auto jsonFields()
    {
        return std::tuple{coding::field("items", &CompletedUploads::items),
                          coding::field("total", &CompletedUploads::total)};
    }
};

// The grant to download one shared file. Not comparable.
struct ResourceDownload
{
    QString resourceId;
    QString state;
    QString downloadUrl;
    qint64 expiresIn = 0;

    static constexpr auto jsonFields()
    {
        using coding::field;
        return std::tuple{field("resourceId", &ResourceDownload::resourceId),
                          field("state", &ResourceDownload::state),
                          field("downloadUrl", &ResourceDownload::downloadUrl),
                          field("expiresIn", &ResourceDownload::expiresIn)};
    }
};

// A short-lived read link for one stored object. Not comparable.
struct SignedObject
{
    QString url;
    qint64 expiresIn = 0;

    static constexpr auto jsonFields()
    {
        return std::tuple{coding::field("url", &SignedObject::url),
                          coding::field("expiresIn", &SignedObject::expiresIn)};
    }
};
