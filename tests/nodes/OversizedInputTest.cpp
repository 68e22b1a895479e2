// Inputs too big for what draws them: images beyond the graphics card's texture size and text
// far longer than a line. Each is reported with one line and the node still draws.
#include "engine/core/World.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "support/ImageFiles.h"
#include "support/TestSupport.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace zeph;

namespace {

const std::string fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Largest resident size of the process so far, in kilobytes.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class OversizedInputTest : public testing::Test {
protected:
    void SetUp() override {
        keepGraphicsOpen();
        // As an application's window does: the driver's limit is known while loading.
        knownLimit = getResourceManager()->maximumTextureSize;
        getResourceManager()->maximumTextureSize = sf::Texture::getMaximumSize();
    }
    void TearDown() override { getResourceManager()->maximumTextureSize = knownLimit; }
    unsigned knownLimit = 0;

    void drawTicks(World& scene) {
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(64, 64));
        for (int tick = 0; tick < 3; ++tick) {
            scene.update(sf::seconds(1.f / 60));
            target.clear();
            scene.draw(target, sf::RenderStates::Default, 1.f / 60);
        }
    }

    World world{nullptr};
    TempDir dir;
};

TEST_F(OversizedInputTest, ImagesBeyondTheMaximumTextureSizeShowTheCheckerboard) {
    const unsigned maximum = sf::Texture::getMaximumSize();
    // One pixel too wide, one pixel too high: small files, impossible textures.
    const sf::Vector2u sizes[] = {{maximum + 1, 1}, {1, maximum + 1}};
    int index = 0;
    for (const sf::Vector2u size : sizes) {
        sf::Image image;
        image.create(size.x, size.y, sf::Color::Red);
        const std::string file = dir.file("wide" + std::to_string(index++) + ".png");
        ASSERT_TRUE(image.saveToFile(file));
        SCOPED_TRACE(file);

        StderrCapture capture;
        Json::Value description =
            parseJson(R"({"type": "sprite", "sprite": {"texture": ")" + file + R"("}})");
        Node* node = createNode(&world, description);
        ASSERT_NE(node, nullptr);
        world.addChild(node);
        auto* sprite = dynamic_cast<SpriteNode*>(node);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->texture, &getResourceManager()->missingTexture);
        EXPECT_EQ(capture.text(), "Could not load texture from file (" + file + ")\n");
        // The sprite takes the checkerboard's size.
        const sf::Vector2u fallback = getResourceManager()->missingTexture.getSize();
        EXPECT_EQ(sprite->size, sf::Vector2f(fallback));
    }
    drawTicks(world);
}

TEST_F(OversizedInputTest, PicturesDeclaringMoreThanTheLimitAreRefusedBeforeDecoding) {
    const unsigned maximum = sf::Texture::getMaximumSize();
    // A real PNG one pixel beyond the limit each way, of a few megabytes: decoded, it took
    // a gigabyte and more before it was refused.
    std::vector<std::string> files = {dir.write("blank.png", blankPng(maximum + 1))};
    // The other formats the loader takes: their headers alone, each claiming more than the
    // limit (bitmaps, GIF and TGA files were decoded whole, the missing pixels as black).
    for (const char* format : {"jpeg", "png", "bmp", "gif", "psd", "pic", "pnm", "hdr", "tga"}) {
        const unsigned side = std::min(maximum + 1, 65535u);
        files.push_back(dir.write(std::string("big.") + format,
                                  imageHeaderBytes(format, side, side) + std::string(4096, '\0')));
    }
    const long before = peakKilobytes();
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        StderrCapture capture;
        EXPECT_EQ(getResourceManager()->getTexture(file), &getResourceManager()->missingTexture);
        EXPECT_EQ(capture.text(), "Could not load texture from file (" + file + ")\n");
    }
    EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "kilobytes";
}

TEST_F(OversizedInputTest, WithoutAKnownLimitPicturesBeyondAnyDriverAreRefusedBeforeDecoding) {
    ResourceManager manager;
    ASSERT_EQ(manager.maximumTextureSize, 0u);
    const unsigned beyond = ResourceManager::kMaxPictureSide + 1;
    const std::string wide = dir.write("wide.bmp", imageHeaderBytes("bmp", beyond, 1));
    const std::string high = dir.write("high.tga", imageHeaderBytes("tga", 1, beyond));
    const long before = peakKilobytes();
    for (const std::string& file : {wide, high}) {
        SCOPED_TRACE(file);
        StderrCapture capture;
        EXPECT_EQ(manager.getTexture(file), &manager.missingTexture);
        EXPECT_EQ(capture.text(), "Could not load texture from file (" + file + ")\n");
    }
    EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "kilobytes";
}

TEST_F(OversizedInputTest, TextLongerThanTenThousandCharactersIsCutWithOneLine) {
    struct Case {
        std::size_t length;
        std::size_t shown;
        const char* line;
    };
    const Case cases[] = {
        {10000, 10000, ""},
        {10001, 10000, "Text of 10001 characters is longer than 10000, showing the first 10000\n"},
        {5000000, 10000,
         "Text of 5000000 characters is longer than 10000, showing the first 10000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        StderrCapture capture;
        Json::Value description = parseJson(R"({"type": "text", "text": {"font": ")" + fontFile +
                                            R"(", "text": ")" + text + R"("}})");
        Node* node = createNode(&world, description);
        ASSERT_NE(node, nullptr);
        world.addChild(node);
        auto* textNode = dynamic_cast<TextNode*>(node);
        ASSERT_NE(textNode, nullptr);
        EXPECT_EQ(textNode->text.getString().getSize(), c.shown);
        EXPECT_EQ(capture.text(), c.line);
    }
    drawTicks(world);
}

TEST_F(OversizedInputTest, SetTextCutsAsLoadingDoes) {
    Json::Value description =
        parseJson(R"({"type": "text", "text": {"font": ")" + fontFile + R"(", "text": "Hi"}})");
    std::unique_ptr<Node> node(createNode(&world, description));
    auto* textNode = dynamic_cast<TextNode*>(node.get());
    ASSERT_NE(textNode, nullptr);
    StderrCapture capture;
    textNode->setText(std::string(20000, '7'));
    EXPECT_EQ(textNode->text.getString(), sf::String(std::string(10000, '7')));
    EXPECT_EQ(capture.text(),
              "Text of 20000 characters is longer than 10000, showing the first 10000\n");
}

} // namespace
