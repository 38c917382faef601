#pragma once

#include "model/AccountRecords.h"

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

        friend bool operator==(const CourseReference &, const CourseReference &);
    };

    QString id;
    QString courseId;
    QString title;
    std::optional<QString> contentHtml;
    qint64 version = 0; // a save names the version it started from
    std::optional<QString> updatedAt;
    std::optional<qint64> characterCount;
    std::optional<CourseReference> course;

    friend bool operator==(const Notebook &, const Notebook &);
};

// One presigned upload instruction. The header names are data and stay exactly as sent.
struct UploadDescriptor
{
    QString method;
    QString url;
    std::map<QString, QString> headers; // required, may be empty
    std::optional<qint64> expiresIn;
    std::optional<QString> state;

    friend bool operator==(const UploadDescriptor &, const UploadDescriptor &);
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

    friend bool operator==(const SharedResource &, const SharedResource &);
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
    };

    QString groupId;
    QString purpose;
    std::vector<Item> items;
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
    };

    std::vector<Item> items;
    qint64 total = 0;
};

// The grant to download one shared file. Not comparable.
struct ResourceDownload
{
    QString resourceId;
    QString state;
    QString downloadUrl;
    qint64 expiresIn = 0;
};

// A short-lived read link for one stored object. Not comparable.
struct SignedObject
{
    QString url;
    qint64 expiresIn = 0;
};
