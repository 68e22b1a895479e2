/*
 * Feeds image bytes from memory to readImageSize and checks the size it finds or the kind of
 * failure it reports. The bytes come from real files saved to a temporary folder, from headers
 * built for a given format and size, or from strings damaged on purpose. Together the tests
 * separate three results: a size was found, a known format is broken, or the bytes fit no format.
 */
#include "engine/nodes/ImageHeader.h"

#include "engine/nodes/ByteSource.h"
#include "nodes/NodeTestFiles.h"
#include "support/ImageFiles.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace zeph;

namespace {

ImageHeaderResult readSize(const std::string& bytes, ImageSize& size) {
    MemoryBytes source(bytes.data(), bytes.size());
    return readImageSize(source, size);
}

TEST(ImageHeaderTest, SizesOfPicturesTheImageLibraryWroteAreRead) {
    TempDir dir;
    // Width and height differ so that swapped fields would show.
    for (const char* name : {"a.png", "a.bmp", "a.tga", "a.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = saveImage(dir, name, 37, 21, [](unsigned x, unsigned y) {
            return sf::Color(static_cast<sf::Uint8>(x * 7), static_cast<sf::Uint8>(y * 11), 0);
        });
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        ImageSize size;
        ASSERT_EQ(readSize(bytes, size), ImageHeaderResult::Sized);
        EXPECT_EQ(size.width, 37u);
        EXPECT_EQ(size.height, 21u);
    }
}

TEST(ImageHeaderTest, EveryFormatTheLoaderTakesDeclaresItsSize) {
    for (const char* format : {"jpeg", "png", "bmp", "gif", "psd", "pic", "pnm", "hdr", "tga"}) {
        SCOPED_TRACE(format);
        ImageSize size;
        // Both values need the full 16 bits: read as signed, 65535 would become -1 and 40000 would
        // turn negative too.
        ASSERT_EQ(readSize(imageHeaderBytes(format, 65535, 40000), size), ImageHeaderResult::Sized);
        EXPECT_EQ(size.width, 65535u);
        EXPECT_EQ(size.height, 40000u);
    }
    // A bitmap stored top row first has a negative height.
    std::string topDown = imageHeaderBytes("bmp", 300, 0);
    // Bytes 22 to 25 hold a bitmap's height, lowest byte first. The explicit length 4 is needed
    // because the literal starts with a zero byte, which would otherwise end the string at once.
    topDown.replace(22, 4, std::string("\x00\x80\xFF\xFF", 4)); // -32768
    ImageSize size;
    ASSERT_EQ(readSize(topDown, size), ImageHeaderResult::Sized);
    EXPECT_EQ(size.height, 32768u);
}

TEST(ImageHeaderTest, DamagedHeadersAndScrapsAreTold) {
    std::string jpegWithoutFrame = imageHeaderBytes("jpeg", 10, 10).substr(0, 20) + "\xFF\xDA";
    // JPEG allows 0xFF fill before a marker; here no marker follows, so the search has to end with
    // the data.
    std::string fillBytes = "\xFF\xD8" + std::string(300000, '\xFF');
    struct Case {
        const char* name;
        std::string bytes;
        ImageHeaderResult result;
    };
    // The PNG cut at 20 bytes ends after its width, before its height. 1234567890 would still fit
    // a signed 32-bit integer, yet it is to be refused in either position.
    const Case cases[] = {
        {"PNG cut in its header", imageHeaderBytes("png", 10, 10).substr(0, 20),
         ImageHeaderResult::Damaged},
        {"JPEG scan before any frame", jpegWithoutFrame, ImageHeaderResult::Damaged},
        {"JPEG of fill bytes", fillBytes, ImageHeaderResult::Damaged},
        {"HDR without its size line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n",
         ImageHeaderResult::Damaged},
        {"PNM with a ten-digit width", "P6 1234567890 10 255\n", ImageHeaderResult::Damaged},
        {"PNM with a ten-digit height", "P6 10 1234567890 255\n", ImageHeaderResult::Damaged},
        {"one byte", "x", ImageHeaderResult::Unreadable},
        {"a short text", "not a picture", ImageHeaderResult::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageSize size;
        EXPECT_EQ(readSize(c.bytes, size), c.result);
    }
}

} // namespace
