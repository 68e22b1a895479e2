#include "engine/nodes/ImageHeader.h"

#include "engine/nodes/BinaryFields.h"
#include "engine/nodes/ByteSource.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zeph {

namespace {

using Result = ImageHeaderResult;

// Markers walked in a JPEG file before its frame header; past this it is refused, so that a
// file of fill bytes costs no more than a glance.
constexpr int kMaxJpegMarkers = 100000;
// Text headers (HDR, PNM) read at most this far.
constexpr std::size_t kMaxTextHeader = 65536;

bool startsWith(const std::string& bytes, const char* prefix, std::size_t length) {
    return bytes.compare(0, length, prefix, length) == 0;
}

Result sized(ImageSize& size, std::uint64_t width, std::uint64_t height) {
    size.width = width;
    size.height = height;
    return Result::Sized;
}

bool isJpegFrameMarker(unsigned marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

Result jpegSize(ByteSource& bytes, ImageSize& size) {
    std::uint64_t at = 2;
    std::string field;
    for (int step = 0; step < kMaxJpegMarkers; ++step) {
        if (!bytes.readAt(at, 2, field) || static_cast<unsigned char>(field[0]) != 0xFF) {
            return Result::Damaged;
        }
        const unsigned marker = static_cast<unsigned char>(field[1]);
        if (marker == 0xFF) { // fill byte
            at += 1;
        } else if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            at += 2;
        } else if (marker == 0xD9 || marker == 0xDA) { // image ends or scan starts: no frame
            return Result::Damaged;
        } else if (isJpegFrameMarker(marker)) {
            if (!bytes.readAt(at + 5, 4, field)) {
                return Result::Damaged;
            }
            return sized(size, bigEndian(field, 2, 2), bigEndian(field, 0, 2));
        } else {
            if (!bytes.readAt(at + 2, 2, field)) {
                return Result::Damaged;
            }
            at += 2 + bigEndian(field, 0, 2);
        }
    }
    return Result::Damaged;
}

Result pngSize(ByteSource& bytes, ImageSize& size) {
    std::string header;
    if (!bytes.readAt(12, 12, header) || !startsWith(header, "IHDR", 4)) {
        return Result::Damaged;
    }
    return sized(size, bigEndian(header, 4, 4), bigEndian(header, 8, 4));
}

Result bmpSize(ByteSource& bytes, ImageSize& size) {
    std::string header;
    if (!bytes.readAt(14, 12, header)) {
        return Result::Damaged;
    }
    if (littleEndian(header, 0, 4) == 12) { // OS/2 header: 16-bit sides
        return sized(size, littleEndian(header, 4, 2), littleEndian(header, 6, 2));
    }
    // The height is signed: negative for pictures stored top row first.
    const auto height = static_cast<std::int32_t>(littleEndian(header, 8, 4));
    const std::int64_t side = height;
    return sized(size, littleEndian(header, 4, 4),
                 static_cast<std::uint64_t>(side < 0 ? -side : side));
}

Result littleEndianSides(ByteSource& bytes, std::uint64_t at, ImageSize& size) {
    std::string sides;
    if (!bytes.readAt(at, 4, sides)) {
        return Result::Damaged;
    }
    return sized(size, littleEndian(sides, 0, 2), littleEndian(sides, 2, 2));
}

enum class Order { WidthFirst, HeightFirst };

// Two big-endian sides of `fieldBytes` bytes each at `at`.
Result bigEndianSides(ByteSource& bytes, std::uint64_t at, std::size_t fieldBytes, Order order,
                      ImageSize& size) {
    std::string sides;
    if (!bytes.readAt(at, 2 * fieldBytes, sides)) {
        return Result::Damaged;
    }
    const std::uint64_t first = bigEndian(sides, 0, fieldBytes);
    const std::uint64_t second = bigEndian(sides, fieldBytes, fieldBytes);
    return order == Order::WidthFirst ? sized(size, first, second) : sized(size, second, first);
}

// The start of a text header, at most kMaxTextHeader bytes.
std::string textHeader(ByteSource& bytes) {
    std::string text;
    const std::uint64_t length = std::min<std::uint64_t>(bytes.size(), kMaxTextHeader);
    bytes.readAt(0, static_cast<std::size_t>(length), text);
    return text;
}

// A whole number of at most nine digits at `at` (then moved past it), or false: a tenth digit
// would mean a side larger than any texture, and keeps the figure from overflowing.
bool readNumber(const std::string& text, std::size_t& at, std::uint64_t& number) {
    const std::size_t first = at;
    number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0) {
        if (at - first == 9) {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(text[at] - '0');
        ++at;
    }
    return at > first;
}

// Radiance HDR: header lines up to an empty one, then "-Y <height> +X <width>".
Result hdrSize(ByteSource& bytes, ImageSize& size) {
    const std::string text = textHeader(bytes);
    std::size_t at = text.find("\n\n");
    if (at == std::string::npos || text.compare(at + 2, 3, "-Y ") != 0) {
        return Result::Damaged;
    }
    at += 5;
    std::uint64_t height = 0;
    std::uint64_t width = 0;
    if (!readNumber(text, at, height)) {
        return Result::Damaged;
    }
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    if (text.compare(at, 3, "+X ") != 0) {
        return Result::Damaged;
    }
    at += 3;
    return readNumber(text, at, width) ? sized(size, width, height) : Result::Damaged;
}

// Skips blanks and "#" comments of a PNM header.
void skipPnmSpace(const std::string& text, std::size_t& at) {
    while (at < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[at])) != 0) {
            ++at;
        } else if (text[at] == '#') {
            at = text.find('\n', at);
            at = at == std::string::npos ? text.size() : at;
        } else {
            return;
        }
    }
}

// Binary PNM (P5 grey, P6 colour): "P5", then the width and height as text.
Result pnmSize(ByteSource& bytes, ImageSize& size) {
    const std::string text = textHeader(bytes);
    std::size_t at = 2;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    skipPnmSpace(text, at);
    if (!readNumber(text, at, width)) {
        return Result::Damaged;
    }
    skipPnmSpace(text, at);
    return readNumber(text, at, height) ? sized(size, width, height) : Result::Damaged;
}

} // namespace

ImageHeaderResult readImageSize(ByteSource& bytes, ImageSize& size) {
    size = ImageSize{};
    std::string magic;
    const std::uint64_t length = std::min<std::uint64_t>(bytes.size(), 92);
    if (!bytes.readAt(0, static_cast<std::size_t>(length), magic) || magic.size() < 2) {
        return Result::Unreadable;
    }
    if (startsWith(magic, "\xFF\xD8", 2)) {
        return jpegSize(bytes, size);
    }
    if (startsWith(magic, "\x89PNG\r\n\x1A\n", 8)) {
        return pngSize(bytes, size);
    }
    if (startsWith(magic, "BM", 2)) {
        return bmpSize(bytes, size);
    }
    if (startsWith(magic, "GIF8", 4)) {
        return littleEndianSides(bytes, 6, size);
    }
    if (startsWith(magic, "8BPS", 4)) {
        return bigEndianSides(bytes, 14, 4, Order::HeightFirst, size);
    }
    if (startsWith(magic, "\x53\x80\xF6\x34", 4) && magic.size() >= 92 &&
        magic.compare(88, 4, "PICT") == 0) {
        return bigEndianSides(bytes, 92, 2, Order::WidthFirst, size);
    }
    if (startsWith(magic, "P5", 2) || startsWith(magic, "P6", 2)) {
        return pnmSize(bytes, size);
    }
    if (startsWith(magic, "#?RADIANCE\n", 11) || startsWith(magic, "#?RGBE\n", 7)) {
        return hdrSize(bytes, size);
    }
    // The loader tries TGA last, and TGA has no signature: 16-bit sides at 12 and 14.
    if (bytes.size() < 18) {
        return Result::Unreadable;
    }
    return littleEndianSides(bytes, 12, size);
}

} // namespace zeph
