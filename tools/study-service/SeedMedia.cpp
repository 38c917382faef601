/*
 * Produces real file bytes without any image or PDF library: a fixed PNG, drawn slide-page PNGs
 * and a one-page text PDF. drawPagePng paints RGB pixels into a buffer and lays them out as PNG
 * scanlines. It wraps them in a zlib stream of stored blocks with an Adler-32 trailer and frames
 * everything in PNG chunks, each closed by a CRC-32. pagePng caches each drawn page per seed
 * behind a mutex. tinyPdf records each object's byte offset as it writes, so the cross-reference
 * table can point at them.
 */
#include "SeedMedia.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace studyservice {

std::string tinyPng()
{
    // A 1x1 sage-green pixel.
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
        0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x58, 0xb7, 0x7f, 0x12, 0x00, 0x04, 0x1e, 0x02, 0x00, 0x55,
        0xb1, 0x5a, 0x64, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

namespace {

std::uint32_t crc32Of(const std::string &bytes)
{
    // This is the CRC-32 that PNG requires: start at all ones, take bits low first with the
    // reflected polynomial, and invert at the end. `0u - (crc & 1u)` is all ones when the low bit
    // is set and zero otherwise, so the polynomial is XORed in without a branch.
    std::uint32_t crc = 0xffffffffu;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

void putBigEndian(std::string &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
}

void putChunk(std::string &out, const char *type, const std::string &data)
{
    putBigEndian(out, std::uint32_t(data.size()));
    // As PNG defines it, the CRC covers the four-byte type and the data but not the length.
    // Exactly four characters of `type` are taken.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    putBigEndian(out, crc32Of(typed));
}

// A zlib stream of stored (uncompressed) blocks: no compressor needed, and the picture is small.
std::string storedZlib(const std::string &raw)
{
    std::string out = {char(0x78), char(0x01)};
    std::size_t at = 0;
    // The do-while makes even empty input yield one final block. Each block holds at most 65535
    // bytes, the largest its 16-bit length field allows. A 480 × 340 page's 340 × (1 + 1440) =
    // 489,940 raw bytes become seven full blocks and a last one of 31,195.
    do {
        const std::size_t size = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + size == raw.size();
        out.push_back(char(last ? 1 : 0));
        out.push_back(char(size & 0xff));
        out.push_back(char(size >> 8));
        out.push_back(char(~size & 0xff));
        out.push_back(char((~size >> 8) & 0xff));
        out.append(raw, at, size);
        at += size;
    } while (at < raw.size());
    // This is the Adler-32 of the uncompressed data, appended big-endian. Reducing modulo 65521
    // after each byte keeps both sums far from overflow.
    std::uint32_t a = 1, b = 0;
    for (const unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

} // namespace

namespace {

std::string drawPagePng(int seed)
{
    constexpr int width = 480;
    constexpr int height = 340;
    struct Rgb
    {
        unsigned char r, g, b;
    };
    const Rgb paper{251, 248, 242};
    const Rgb bands[] = {{196, 112, 58}, {122, 139, 96}, {139, 74, 28}, {86, 98, 64}};
    // The seed varies the band colour (seed 5 picks index 1), the title-bar length, which side
    // holds the diagram and the bar heights, so neighbouring seeds look different.
    const Rgb band = bands[std::size_t(seed) % 4];
    const Rgb ink{200, 196, 188};
    const Rgb diagram{226, 232, 214};
    const Rgb diagramEdge{122, 139, 96};
    std::vector<Rgb> pixels(std::size_t(width) * height, paper);
    // Rectangles are half-open, [x0, x1) × [y0, y1), and clipped to the canvas, so callers may
    // pass coordinates past the edge.
    const auto fill = [&](int x0, int y0, int x1, int y1, Rgb colour) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                pixels[std::size_t(y) * width + x] = colour;
    };
    fill(0, 0, width, 44, band);
    fill(28, 14, 200 + (seed % 3) * 30, 30, paper);
    // Lines of text on the left, a diagram on the right (on the left for odd pages).
    const bool diagramLeft = seed % 2 == 1;
    const int textX = diagramLeft ? 250 : 28;
    for (int line = 0; line < 9; ++line) {
        const int y = 70 + line * 26;
        // Line lengths run from 150 to 206 pixels in steps of 14. For seed 0 the first line is 150
        // long, and the second, with 13 % 5 = 3, is 150 + 42 = 192.
        const int length = 150 + ((seed * 7 + line * 13) % 5) * 14;
        fill(textX, y, textX + length, y + 9, ink);
    }
    const int boxX = diagramLeft ? 28 : 270;
    fill(boxX, 66, boxX + 182, 300, diagramEdge);
    fill(boxX + 3, 69, boxX + 179, 297, diagram);
    for (int bar = 0; bar < 4; ++bar) {
        // Bar tops fall between 110 and 230, so every bar rises at least 50 pixels above its base
        // at 280 and stays inside the box's inner area, which runs from 69 to 297.
        const int top = 270 - (40 + ((seed + bar * 3) % 5) * 30);
        fill(boxX + 22 + bar * 40, top, boxX + 50 + bar * 40, 280, band);
    }

    std::string raw;
    raw.reserve(std::size_t(height) * (1 + width * 3));
    for (int y = 0; y < height; ++y) {
        // Each scanline opens with filter byte 0 (no filter), so the pixel bytes pass through
        // unchanged. Bit depth 8 and colour type 2 in the header must match these three bytes per
        // pixel.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const Rgb &p = pixels[std::size_t(y) * width + x];
            raw.push_back(char(p.r));
            raw.push_back(char(p.g));
            raw.push_back(char(p.b));
        }
    }
    std::string header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header += std::string{char(8), char(2), char(0), char(0), char(0)};
    std::string png = "\x89PNG\r\n\x1a\n";
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", storedZlib(raw));
    putChunk(png, "IEND", std::string());
    return png;
}

} // namespace

std::string pagePng(int seed)
{
    // Every reset seeds the same pages again: each is drawn once per process.
    static std::mutex mutex;
    static std::map<int, std::string> drawn;
    // The lock covers both the lookup and the drawing, so two threads asking for a new seed draw
    // it once. The string is returned by value, leaving the cached copy untouched.
    std::lock_guard lock(mutex);
    auto found = drawn.find(seed);
    if (found == drawn.end())
        found = drawn.emplace(seed, drawPagePng(seed)).first;
    return found->second;
}

std::string tinyPdf(const std::string &title, const std::string &lines)
{
    auto escape = [](const std::string &text) {
        std::string out;
        for (char c : text) {
            // Parentheses and backslashes get a backslash, as PDF literal strings need. Any byte
            // outside printable ASCII, including every byte of UTF-8 Chinese text, is dropped.
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f)
                out += c;
        }
        return out;
    };
    std::string stream = "BT /F1 18 Tf 72 760 Td (" + escape(title) + ") Tj ET\n";
    int y = 730;
    std::size_t start = 0;
    // `start <= lines.size()` lets a trailing newline still print an empty last line. Lines start
    // at y 730 and step down 16, so at most 42 fit before y falls to 60.
    while (start <= lines.size() && y > 60) {
        const auto end = lines.find('\n', start);
        const std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
        stream += "BT /F1 11 Tf 72 " + std::to_string(y) + " Td (" + escape(line) + ") Tj ET\n";
        y -= 16;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, because the xref table must give the
        // byte where "N 0 obj" begins.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char entry[32];
        // Each entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a
        // space, "n", a space and a newline, the fixed width PDF readers expect.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace studyservice
