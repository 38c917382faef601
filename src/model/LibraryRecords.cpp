/*
 * Binds the notebook, shared-resource and upload records to their JSON keys. Each RecordFields
 * specialization returns a tuple that pairs a wire key with the member it fills. The explicit
 * instantiation after it compiles the coder for that type in this translation unit. Nested
 * records, such as a presign item's UploadDescriptor, are reached through their parent's field
 * entry, so each one has its own specialization here. The closing macros name which types compare
 * equal and which answers the service sends as a whole.
 */
#include "model/LibraryRecords.h"

#include "model/CodingInstantiation.h"
#include "model/RecordCoding.h"

// ---------------------------------------------------------------------------------------------
// Wire form

namespace coding {

// Both Notebook::course and SharedResource::course hold this type, so a key added here applies to
// both records.
template<> struct RecordFields<Notebook::CourseReference>
{
    using CourseReference = Notebook::CourseReference;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &CourseReference::id), field("name", &CourseReference::name),
                          field("code", &CourseReference::code)};
    }
};
// This is an explicit instantiation definition, so the coder's members for this type are compiled
// here from the field list above.
template struct RecordCoder<Notebook::CourseReference>;

template<> struct RecordFields<Notebook>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Notebook::id),
                          field("courseId", &Notebook::courseId),
                          field("title", &Notebook::title),
                          field("contentHtml", &Notebook::contentHtml),
                          field("version", &Notebook::version),
                          field("updatedAt", &Notebook::updatedAt),
                          field("characterCount", &Notebook::characterCount),
                          field("course", &Notebook::course)};
    }
};
template struct RecordCoder<Notebook>;

// UploadDescriptor arrives under the "upload" key in two places: optionally in SharedResource, and
// always in a presign item.
template<> struct RecordFields<UploadDescriptor>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("method", &UploadDescriptor::method), field("url", &UploadDescriptor::url),
                          field("headers", &UploadDescriptor::headers),
                          field("expiresIn", &UploadDescriptor::expiresIn), field("state", &UploadDescriptor::state)};
    }
};
template struct RecordCoder<UploadDescriptor>;

template<> struct RecordFields<SharedResource>
{
    static constexpr auto jsonFields()
    {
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
};
template struct RecordCoder<SharedResource>;

template<> struct RecordFields<PresignedUpload::Item>
{
    using Item = PresignedUpload::Item;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Item::id), field("objectKey", &Item::objectKey), field("upload", &Item::upload)};
    }
};
template struct RecordCoder<PresignedUpload::Item>;

template<> struct RecordFields<PresignedUpload>
{
    static constexpr auto jsonFields()
    {
        // Keep the Item specialization above this one. Instantiating the coder for PresignedUpload
        // reaches RecordFields<Item> through "items", and a specialization declared after its
        // first use is ill-formed.
        return std::tuple{field("groupId", &PresignedUpload::groupId), field("purpose", &PresignedUpload::purpose),
                          field("items", &PresignedUpload::items)};
    }
};
template struct RecordCoder<PresignedUpload>;

template<> struct RecordFields<CompletedUploads::Item>
{
    using Item = CompletedUploads::Item;

    static constexpr auto jsonFields()
    {
        return std::tuple{field("id", &Item::id), field("objectKey", &Item::objectKey), field("state", &Item::state)};
    }
};
template struct RecordCoder<CompletedUploads::Item>;

template<> struct RecordFields<CompletedUploads>
{
    static constexpr auto jsonFields()
    {
        // "total" is a required plain count defaulting to 0, whereas ListEnvelope's total is
        // optional. The items again depend on the Item entry declared just above.
        return std::tuple{field("items", &CompletedUploads::items), field("total", &CompletedUploads::total)};
    }
};
template struct RecordCoder<CompletedUploads>;

template<> struct RecordFields<ResourceDownload>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("resourceId", &ResourceDownload::resourceId), field("state", &ResourceDownload::state),
                          field("downloadUrl", &ResourceDownload::downloadUrl),
                          field("expiresIn", &ResourceDownload::expiresIn)};
    }
};
template struct RecordCoder<ResourceDownload>;

template<> struct RecordFields<SignedObject>
{
    static constexpr auto jsonFields()
    {
        return std::tuple{field("url", &SignedObject::url), field("expiresIn", &SignedObject::expiresIn)};
    }
};
template struct RecordCoder<SignedObject>;

} // namespace coding

// Listed here are exactly the types whose headers declare operator==. The decodable list below
// names only whole answers, including the ListEnvelope wrappers for the list endpoints.
// CourseReference, UploadDescriptor and both Item types reach the decoder only as fields inside
// those answers.
ORVANE_RECORD_EQUALITY(Notebook::CourseReference)
ORVANE_RECORD_EQUALITY(Notebook)
ORVANE_RECORD_EQUALITY(UploadDescriptor)
ORVANE_RECORD_EQUALITY(SharedResource)

// What the service sends on its own.
ORVANE_DECODABLE(Notebook)
ORVANE_DECODABLE(ListEnvelope<Notebook>)
ORVANE_DECODABLE(SharedResource)
ORVANE_DECODABLE(ListEnvelope<SharedResource>)
ORVANE_DECODABLE(PresignedUpload)
ORVANE_DECODABLE(CompletedUploads)
ORVANE_DECODABLE(ResourceDownload)
ORVANE_DECODABLE(SignedObject)
