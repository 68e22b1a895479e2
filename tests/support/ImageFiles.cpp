/*
 * Assembles image files byte by byte in strings, without an image library. The byte-order helpers
 * write integer fields, the chunk helper frames PNG data with its length and checksum, and the bit
 * writer packs a deflate stream. blankPng combines them into a complete picture, while
 * imageHeaderBytes writes just enough of each format to declare a size.
 */
#include "support/ImageFiles.h"

#include <cstdint>

namespace {

// Keeps only the low `count` bytes: 300 in two bytes becomes 01 2C, and anything above 65535 would
// lose its high part.
void appendBigEndian(std::string& bytes, std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void appendLittleEndian(std::string& bytes, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The bit-reflected CRC-32 that PNG uses, worked out one bit at a time without a table.
std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast stops a byte such as 0x89 from being sign-extended where char is signed, which
        // would flip the upper 24 bits too.
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

void appendPngChunk(std::string& png, const std::string& type, const std::string& body) {
    // The length counts the body alone, whereas the checksum covers type and body.
    appendBigEndian(png, body.size(), 4);
    png += type + body;
    appendBigEndian(png, crc32(type + body), 4);
}

// Bits of a deflate stream, least significant first.
class BitWriter {
public:
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            put((value >> i) & 1);
        }
    }
    // A Huffman code goes out from its most significant bit.
    void code(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            put((value >> i) & 1);
        }
    }
    std::string finish() {
        // Pads a partly filled last byte with zero bits; a full one has already been written by
        // put().
        if (used != 0) {
            bytes += static_cast<char>(current);
        }
        return bytes;
    }

private:
    void put(std::uint32_t bit) {
        current |= bit << used;
        if (++used == 8) {
            bytes += static_cast<char>(current);
            current = 0;
            used = 0;
        }
    }
    std::string bytes;
    std::uint32_t current = 0;
    int used = 0;
};

// A zlib stream of `count` zero bytes: one block of fixed codes, a literal zero, then copies
// of 258 bytes from one byte back.
std::string zlibZeros(std::uint64_t count) {
    BitWriter deflate;
    deflate.bits(1, 1); // last block
    deflate.bits(1, 2); // fixed codes
    // The first literal gives the copies a byte to refer back to, and further literals absorb the
    // remainder. For 1001000 bytes: 3879 copies make 1000782, and 1 + 217 literals make the other
    // 218. `count` must be at least 1, as count - 1 wraps at zero.
    const std::uint64_t copies = (count - 1) / 258;
    for (std::uint64_t i = 0; i < 1 + (count - 1) % 258; ++i) {
        deflate.code(0x30, 8); // literal 0
    }
    for (std::uint64_t i = 0; i < copies; ++i) {
        // Fixed codes for symbols 280 to 287 start at 0xC0, hence 0xC0 + 5; symbol 285 takes no
        // extra bits. Each copy thus spends 13 bits on 258 bytes.
        deflate.code(0xC5, 8); // length 258 (symbol 285)
        deflate.code(0, 5);    // distance 1
    }
    deflate.code(0, 7); // end of block
    std::string stream = "\x78\x01" + deflate.finish();
    // Adler-32 of zeros: a stays 1, b adds 1 per byte.
    appendBigEndian(stream, (count % 65521) << 16 | 1, 4);
    return stream;
}

} // namespace

// A side of 20000 means 400020000 raw bytes, which shrink to about 2.5 MB here.
std::string blankPng(unsigned side) {
    std::string png = "\x89PNG\r\n\x1A\n";
    std::string header;
    appendBigEndian(header, side, 4);
    appendBigEndian(header, side, 4);
    // The explicit length is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    header += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    appendPngChunk(png, "IHDR", header);
    // Each row: filter byte 0, then `side` black pixels.
    appendPngChunk(png, "IDAT", zlibZeros(std::uint64_t{side} * (side + 1)));
    appendPngChunk(png, "IEND", "");
    return png;
}

// An unknown `format` yields an empty string.
std::string imageHeaderBytes(const std::string& format, unsigned width, unsigned height) {
    std::string bytes;
    if (format == "jpeg") {
        // The frame header's length 0x11 is 17: 2 for itself, 1 for precision, 4 for the size and
        // 10 for the components. JPEG stores height before width.
        bytes = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                            "\xFF\xC0\x00\x11\x08",
                            25);
        appendBigEndian(bytes, height, 2);
        appendBigEndian(bytes, width, 2);
        bytes += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    } else if (format == "png") {
        bytes = "\x89PNG\r\n\x1A\n";
        std::string header;
        appendBigEndian(header, width, 4);
        appendBigEndian(header, height, 4);
        header += std::string("\x08\x06\x00\x00\x00", 5);
        appendPngChunk(bytes, "IHDR", header);
    } else if (format == "bmp") {
        bytes = "BM";
        appendLittleEndian(bytes, 54, 4);
        appendLittleEndian(bytes, 0, 4);
        appendLittleEndian(bytes, 54, 4);
        appendLittleEndian(bytes, 40, 4);
        appendLittleEndian(bytes, width, 4);
        appendLittleEndian(bytes, height, 4);
        appendLittleEndian(bytes, 1, 2);
        appendLittleEndian(bytes, 24, 2);
        // Fills the 30 bytes written so far up to the 54 declared above as file size and pixel
        // offset.
        bytes += std::string(24, '\0');
    } else if (format == "gif") {
        bytes = "GIF89a";
        appendLittleEndian(bytes, width, 2);
        appendLittleEndian(bytes, height, 2);
        // The size appears twice: for the logical screen, then for the image descriptor that
        // begins at the comma.
        bytes += std::string("\x00\x00\x00,\x00\x00\x00\x00", 8);
        appendLittleEndian(bytes, width, 2);
        appendLittleEndian(bytes, height, 2);
        bytes += std::string("\x00\x08\x02\x00;", 5);
    } else if (format == "psd") {
        bytes = std::string("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03", 14);
        appendBigEndian(bytes, height, 4);
        appendBigEndian(bytes, width, 4);
        bytes += std::string("\x00\x08\x00\x03", 4) + std::string(12, '\0');
    } else if (format == "pic") {
        bytes = std::string("\x53\x80\xF6\x34", 4) + std::string(84, '\0') + "PICT";
        appendBigEndian(bytes, width, 2);
        appendBigEndian(bytes, height, 2);
        bytes += std::string(12, '\0');
    } else if (format == "pnm") {
        bytes = "P6\n# made by a test\n" + std::to_string(width) + " " + std::to_string(height) +
                "\n255\n";
    } else if (format == "hdr") {
        // The height comes first in this resolution line.
        bytes = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                std::to_string(width) + "\n";
    } else if (format == "tga") {
        // Twelve bytes precede the width, so the zeros fill the fields between image type and
        // size.
        bytes = std::string("\x00\x00\x02", 3) + std::string(9, '\0');
        appendLittleEndian(bytes, width, 2);
        appendLittleEndian(bytes, height, 2);
        bytes += std::string("\x20\x00", 2);
    }
    return bytes;
}
