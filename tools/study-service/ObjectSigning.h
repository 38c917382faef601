#pragma once

#include <string>

namespace studyservice {

// Signatures of the object store's links. Not real HMAC: the store only has to tell its own links
// from altered ones, within one run of the process.
std::string objectSignature(const std::string &method, const std::string &objectKey, long long expires);

// The object key's characters kept in a URL path as they are; everything else is percent-encoded.
std::string encodeObjectKey(const std::string &objectKey);

// A file name reduced to characters that are safe in an object key ("file" when nothing is left).
std::string safeFileName(const std::string &fileName);

} // namespace studyservice
