/*
 * Builds the signatures, URL paths and object-key file names that the object store's links use. A
 * signature hashes a random secret, drawn once per process, together with the method, key and
 * expiry. A link signed before a restart therefore no longer matches after it.
 */
#include "ObjectSigning.h"

#include "Wire.h"

#include <cstdint>
#include <cstdio>

namespace studyservice {

namespace {

std::uint64_t fnv1a(const std::string &text, std::uint64_t seed)
{
    // The seed is XORed into the starting value, so the two halves of a signature come from
    // differently started hashes of the same bytes.
    std::uint64_t hash = 1469598103934665603ull ^ seed;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

const std::string &processSecret()
{
    static const std::string secret = randomHex(16);
    return secret;
}

} // namespace

std::string objectSignature(const std::string &method, const std::string &objectKey, long long expires)
{
    const std::string message = processSecret() + '\n' + method + '\n' + objectKey + '\n' + std::to_string(expires);
    char text[40];
    // Two 64-bit hashes, each printed as 16 hex digits, give a 32-character signature. The second
    // hash also has the secret appended at the end of the message.
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(fnv1a(message, 0x5bd1e995)),
                  static_cast<unsigned long long>(fnv1a(message + processSecret(), 0x27d4eb2f)));
    return text;
}

std::string encodeObjectKey(const std::string &objectKey)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : objectKey) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Example: a space (0x20) has high nibble 2 and low nibble 0, so it becomes "%20".
            out += digits[c >> 4];
            out += digits[c & 0xf];
        }
    }
    return out;
}

std::string safeFileName(const std::string &fileName)
{
    std::string out;
    for (unsigned char c : fileName) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.')
            out += static_cast<char>(c);
    }
    // Example: "../a b.txt" keeps "..ab.txt", which starts with a dot and so becomes
    // "file..ab.txt". A name whose characters are all dropped becomes "file".
    if (out.empty() || out.front() == '.')
        out = "file" + out;
    return out;
}

} // namespace studyservice
