#pragma once

#include <cstdint>

namespace zeph {

class ByteSource;

// Width and height of a picture, as its file's header declares them.
struct ImageSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// What an image file's header says before anything is decoded.
enum class ImageHeaderResult {
    Sized,     // the size is in `size`
    Damaged,   // a format the image loader reads, but its size cannot be found
    Unreadable // too short to be any picture: the loader will refuse it
};

// Reads the size of the picture in `bytes` from its header, for every format the image loader
// takes (PNG, JPEG, BMP, GIF, PSD, PIC, HDR, PNM and TGA, tried in the loader's order; a file
// none of the others claims is taken as TGA, as the loader does). Only a few header bytes are
// read, whatever the size claims.
ImageHeaderResult readImageSize(ByteSource& bytes, ImageSize& size);

} // namespace zeph
