// Sprite sheets and fonts are read once per file name and shared, as textures are; none of
// the resource files may be a pipe that hangs loading.
#include "engine/core/World.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "nodes/NodeTestFiles.h"
#include "support/NamedPipe.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zeph;

namespace {

const std::string fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Makes single nodes that belong to the test and are never added to the world. They are local to a
// test body, so they are gone before the world they were built with.
class SharedResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { keepGraphicsOpen(); }

    // Expects the load to succeed even for tests that name unusable files: a missing sheet or font
    // leaves the node without its resource but does not make loading the node fail.
    template <class T> std::unique_ptr<T> load(const std::string& description) {
        auto node = std::make_unique<T>(&world);
        Json::Value json = parseJson(description);
        EXPECT_TRUE(node->load(json));
        return node;
    }

    std::unique_ptr<SpriteNode> sprite(const std::string& sheet, int index) {
        return load<SpriteNode>(R"({"sprite": {"sheet": ")" + sheet + R"(", "index": )" +
                                std::to_string(index) + "}}");
    }

    std::unique_ptr<TextNode> text(const std::string& font) {
        return load<TextNode>(R"({"text": {"font": ")" + font + R"(", "text": "Score: 0"}})");
    }

    TempDir dir;
    World world{nullptr};
};

// The sheet file is overwritten between two loads, so a second read would show. Cell 1 is (10, 0,
// 10, 10) in the first version and (30, 0, 5, 5) in the second, and both sprites must hold the
// first.
TEST_F(SharedResourcesTest, ASheetFileIsReadOnceForAllItsSprites) {
    const std::string strip = saveCellStrip(dir, "strip.png");
    const std::string sheet = dir.write(
        "sheet.json",
        withImage(R"({"texture": "IMG", "sprites": [[0, 0, 10, 10], [10, 0, 10, 10]]})", strip));
    auto first = sprite(sheet, 1);
    // Another sheet under the same name is not read again: the second sprite gets the cells
    // the first one was made from.
    dir.write("sheet.json",
              withImage(R"({"texture": "IMG", "sprites": [[0, 0, 1, 1], [30, 0, 5, 5]]})", strip));
    auto second = sprite(sheet, 1);
    EXPECT_EQ(first->textureRect, sf::IntRect(10, 0, 10, 10));
    EXPECT_EQ(second->textureRect, sf::IntRect(10, 0, 10, 10));
    EXPECT_EQ(second->texture, first->texture);
}

// Covers a file that cannot be opened and one that opens but does not parse. A first sprite must
// report the failure, and a second one naming the same file must stay silent and also have no
// texture.
TEST_F(SharedResourcesTest, AFailedSheetIsReportedOnceByName) {
    const std::string broken = dir.write("broken.json", "{ nope");
    const struct {
        std::string name;
        std::string firstMessagesStart;
    } cases[] = {
        {dir.file("missing.json"), "Could not open config file '" + dir.file("missing.json") +
                                       "': No such file or directory\n"},
        {broken, "Couldn't parse config\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string firstMessages;
        {
            // This capture ends with its block, before the second one starts, so the two sets of
            // messages stay apart.
            StderrCapture capture;
            auto failed = sprite(c.name, 0);
            EXPECT_EQ(failed->texture, nullptr);
            firstMessages = capture.text();
        }
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The start and the end of the output are fixed, and whatever the parser
        // prints between them is left open.
        EXPECT_EQ(firstMessages.rfind(c.firstMessagesStart, 0), 0u) << firstMessages;
        const std::string tail = "Loading spritesheet json failed.\n";
        // The sizes are unsigned: with a shorter message the subtraction below would wrap round to
        // a huge position and substr would throw.
        ASSERT_GE(firstMessages.size(), tail.size());
        EXPECT_EQ(firstMessages.substr(firstMessages.size() - tail.size()), tail);
        StderrCapture again;
        auto second = sprite(c.name, 0);
        EXPECT_EQ(second->texture, nullptr);
        EXPECT_EQ(again.text(), "");
    }
}

TEST_F(SharedResourcesTest, TextNodesNamingOneFontFileShareOneFont) {
    auto first = text(fontFile);
    auto second = text(fontFile);
    ASSERT_NE(first->text.getFont(), nullptr);
    // Comparing addresses shows that it is one font object and not two equal ones.
    EXPECT_EQ(first->text.getFont(), second->text.getFont());
    EXPECT_EQ(first->text.getFont()->getInfo().family, "DejaVu Sans");
    // Another spelling of the path is another entry, as with textures.
    auto other = text("/usr/share/fonts/truetype/dejavu//DejaVuSans.ttf");
    EXPECT_NE(other->text.getFont(), first->text.getFont());
    // A width above zero keeps the comparison of bounds below from passing on two empty
    // rectangles.
    EXPECT_GT(first->text.getLocalBounds().width, 0.f);
    EXPECT_EQ(other->text.getLocalBounds(), first->text.getLocalBounds());
}

// The failure must leave a usable node whose text has no width, and naming the same file again
// must print nothing. Here the whole message is compared, since one line is all that is expected.
TEST_F(SharedResourcesTest, AFailedFontIsReportedOnceByNameAndDrawsNothing) {
    const std::string missing = dir.file("missing.ttf");
    std::string firstMessages;
    {
        StderrCapture capture;
        auto failed = text(missing);
        EXPECT_EQ(failed->text.getLocalBounds().width, 0.f);
        firstMessages = capture.text();
    }
    EXPECT_EQ(firstMessages,
              "Could not load font from file (" + missing + "): No such file or directory\n");
    StderrCapture again;
    auto second = text(missing);
    EXPECT_EQ(second->text.getLocalBounds().width, 0.f);
    EXPECT_EQ(again.text(), "");
}

// A pipe named as a sheet, an image or a font is refused at once instead of waiting for a
// writer; every other node goes on loading.
TEST_F(SharedResourcesTest, PipesAreRefusedAsSheetsImagesAndFonts) {
    // The three captures overlap until the test ends, so each is compared with its expected text
    // before the next one is started.
    NamedPipe sheetPipe("sheet.json");
    StderrCapture sheetCapture;
    EXPECT_FALSE(
        sheetPipe.blocks([&] { EXPECT_EQ(sprite(sheetPipe.path(), 0)->texture, nullptr); }));
    EXPECT_EQ(sheetCapture.text(), "Could not open config file '" + sheetPipe.path() +
                                       "': Invalid argument\nLoading spritesheet json failed.\n");

    NamedPipe imagePipe("image.png");
    StderrCapture imageCapture;
    // A refused image yields the address of the manager's own missingTexture, not null, whereas a
    // sprite whose sheet was refused has a null texture.
    ResourceManager* manager = getResourceManager();
    EXPECT_FALSE(imagePipe.blocks(
        [&] { EXPECT_EQ(manager->getTexture(imagePipe.path()), &manager->missingTexture); }));
    EXPECT_EQ(imageCapture.text(), "Could not load texture from file (" + imagePipe.path() + ")\n");

    NamedPipe fontPipe("font.ttf");
    StderrCapture fontCapture;
    // The node is dropped at once; what matters is that making it returns and leaves one line
    // behind.
    EXPECT_FALSE(fontPipe.blocks([&] { text(fontPipe.path()); }));
    EXPECT_EQ(fontCapture.text(),
              "Could not load font from file (" + fontPipe.path() + "): Invalid argument\n");
}

} // namespace
