#include "engine/nodes/ResourceManager.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const sf::Color magenta(255, 0, 220, 255);
const sf::Color black(0, 0, 0, 255);

TEST(ResourceManagerTest, FallbackIsA110PixelCheckerboardOf10PixelBlocks) {
    keepGraphicsOpen();
    ResourceManager manager;
    const sf::Image image = manager.missingTexture.copyToImage();
    ASSERT_EQ(image.getSize(), sf::Vector2u(110, 110));
    for (unsigned y = 0; y < 110; ++y) {
        for (unsigned x = 0; x < 110; ++x) {
            const bool odd = (x / 10 + y / 10) % 2 == 1;
            ASSERT_EQ(image.getPixel(x, y), odd ? black : magenta) << "at " << x << ", " << y;
        }
    }
    // Block edges, spelled out.
    struct Point {
        unsigned x, y;
        sf::Color expected;
    };
    for (const Point& point : {Point{0, 0, magenta}, Point{9, 9, magenta}, Point{10, 0, black},
                               Point{0, 10, black}, Point{10, 10, magenta}, Point{109, 0, magenta},
                               Point{99, 0, black}, Point{109, 109, magenta}}) {
        EXPECT_EQ(image.getPixel(point.x, point.y), point.expected)
            << "at " << point.x << ", " << point.y;
    }
    EXPECT_TRUE(manager.missingTexture.isRepeated());
    EXPECT_FALSE(manager.missingTexture.isSmooth());
}

TEST(ResourceManagerTest, EachNameIsLoadedOnceAndKeptWithLibraryDefaults) {
    keepGraphicsOpen();
    TempDir dir;
    const std::string path =
        saveImage(dir, "a.png", 4, 4, [](unsigned, unsigned) { return sf::Color::Red; });
    ResourceManager manager;
    sf::Texture* first = manager.getTexture(path);
    ASSERT_NE(first, &manager.missingTexture);
    EXPECT_EQ(first->getSize(), sf::Vector2u(4, 4));
    EXPECT_FALSE(first->isRepeated());
    EXPECT_FALSE(first->isSmooth());

    // A different picture under the same name is not read again...
    saveImage(dir, "a.png", 8, 2, [](unsigned, unsigned) { return sf::Color::Blue; });
    EXPECT_EQ(manager.getTexture(path), first);
    EXPECT_EQ(first->getSize(), sf::Vector2u(4, 4));
    EXPECT_EQ(first->copyToImage().getPixel(0, 0), sf::Color::Red);

    // ...but another spelling of the same file is a separate entry, loaded from disk.
    const std::string doubled = dir.path.string() + "//a.png";
    sf::Texture* other = manager.getTexture(doubled);
    EXPECT_NE(other, first);
    EXPECT_EQ(other->getSize(), sf::Vector2u(8, 2));
    EXPECT_EQ(manager.textures.size(), 2u);
}

TEST(ResourceManagerTest, FailedNamesGetTheFallbackAndOneMessageEach) {
    keepGraphicsOpen();
    TempDir dir;
    const std::string notAnImage = dir.write("notes.png", "this is not a picture");
    const std::string missing = dir.file("missing.png");
    ResourceManager manager;
    for (const std::string& name : {missing, std::string(), notAnImage}) {
        SCOPED_TRACE(name);
        std::string firstMessages;
        {
            StderrCapture capture;
            EXPECT_EQ(manager.getTexture(name), &manager.missingTexture);
            firstMessages = capture.text();
        }
        EXPECT_NE(firstMessages.find("Could not load texture from file (" + name + ")\n"),
                  std::string::npos)
            << firstMessages;
        StderrCapture again;
        EXPECT_EQ(manager.getTexture(name), &manager.missingTexture);
        EXPECT_EQ(again.text(), "");
    }
    EXPECT_EQ(manager.textures.size(), 3u);
}

TEST(ResourceManagerTest, GlobalManagerIsCreatedOnFirstUseAndKept) {
    keepGraphicsOpen();
    ResourceManager* manager = getResourceManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(resourceManager, manager);
    EXPECT_EQ(getResourceManager(), manager);
}

} // namespace
