/*
 * Checks how a sprite takes its picture from a sheet, a JSON object with a texture path and a list
 * of cell rectangles, given inline or as the path of a file. The fixture saves one strip image and
 * one sheet file, and its load() puts either form into a description before parsing it. With a
 * usable sheet and index the sprite gets the sheet's texture, the cell as its textureRect and,
 * unless a size is given, the cell's size. Otherwise the node still loads, but with no texture and
 * an empty rect.
 */
#include "engine/core/World.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/SpriteNode.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zeph;

namespace {

// A sheet over the red, green, blue, yellow strip; the third cell is written as an object.
const char* const sheetText = R"({
    "texture": "IMG",
    "sprites": [[0, 0, 10, 10], [10, 0, 10, 10],
                {"left": 20, "top": 0, "width": 10, "height": 10}, [30, 0, 10, 10]]
})";

class SpriteSheetTest : public ::testing::Test {
protected:
    void SetUp() override { keepGraphicsOpen(); }

    // Loads a sprite whose description is `description`, with "SHEET" standing for the inline
    // sheet object and "FILE" for the path of the same sheet written to a file.
    bool load(SpriteNode& sprite, std::string description) {
        // Both words stand unquoted in the descriptions, because SHEET becomes a JSON object and
        // FILE brings its own quotes. Only the first occurrence of each is replaced.
        for (const auto& [word, replacement] :
             {std::pair<std::string, std::string>{"SHEET", withImage(sheetText, strip)},
              {"FILE", "\"" + sheetFile + "\""}}) {
            const std::size_t at = description.find(word);
            if (at != std::string::npos) {
                description.replace(at, word.size(), replacement);
            }
        }
        Json::Value json = parseJson(description);
        return sprite.load(json);
    }

    // The order of these members matters: the strip is saved into the directory, and the sheet
    // file needs both the directory and the strip's path.
    TempDir dir;
    std::string strip = saveCellStrip(dir, "strip.png");
    std::string sheetFile = dir.write("sheet.json", withImage(sheetText, strip));
    World world{nullptr};
};

TEST_F(SpriteSheetTest, IndexPicksTheCellOfAFileOrInlineSheet) {
    struct Case {
        const char* description;
        sf::IntRect rect;
    };
    // Without an index the first cell is used, and a fraction is cut off, so 3.7 picks cell 3.
    // Index 2 reaches the cell written as an object. A size in the description leaves the chosen
    // rect unchanged.
    const Case cases[] = {
        {R"({"sprite": {"sheet": SHEET}})", {0, 0, 10, 10}},
        {R"({"sprite": {"sheet": SHEET, "index": 2}})", {20, 0, 10, 10}},
        {R"({"sprite": {"sheet": FILE, "index": 1}})", {10, 0, 10, 10}},
        {R"({"sprite": {"sheet": FILE, "index": 3.7}})", {30, 0, 10, 10}},
        {R"({"size": [30, 5], "sprite": {"sheet": FILE, "index": 3}})", {30, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        SpriteNode sprite(&world);
        StderrCapture capture;
        ASSERT_TRUE(load(sprite, c.description));
        EXPECT_EQ(capture.text(), "");
        EXPECT_EQ(sprite.texture, getResourceManager()->getTexture(strip));
        EXPECT_EQ(sprite.textureRect, c.rect);
        // Choosing a cell by index gives a still picture; it does not turn animation on.
        EXPECT_FALSE(sprite.animated);
    }
    SpriteNode sized(&world);
    load(sized, R"({"size": [30, 5], "sprite": {"sheet": FILE, "index": 3}})");
    EXPECT_EQ(sized.size, sf::Vector2f(30, 5));
    SpriteNode natural(&world);
    // With no size given, the sprite takes the 10 x 10 of its cell, not the dimensions of the
    // whole strip.
    load(natural, R"({"sprite": {"sheet": FILE, "index": 3}})");
    EXPECT_EQ(natural.size, sf::Vector2f(10, 10));
}

TEST_F(SpriteSheetTest, TheChosenCellIsWhatGetsDrawn) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(20, 20));
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        SpriteNode sprite(&world);
        load(sprite, R"({"size": [20, 20], "sprite": {"sheet": FILE, "index": )" +
                         std::to_string(index) + "}}");
        target.clear(sf::Color::White);
        sprite.draw(target, sf::RenderStates::Default, 0.f);
        const sf::Image shot = snapshot(target);
        // The two samples sit near opposite corners of the stretched cell, so a rect that reached
        // into a neighbouring cell would show a second colour.
        EXPECT_EQ(shot.getPixel(1, 1), cellColors[index]);
        EXPECT_EQ(shot.getPixel(18, 18), cellColors[index]);
    }
}

TEST_F(SpriteSheetTest, UnusableSheetsAndIndicesAreReportedAndLeaveNoTexture) {
    dir.write("array.json", "[1, 2]");
    dir.write("broken.json", "{\"texture\": ");
    dir.write("badcell.json",
              withImage(R"({"texture": "IMG", "sprites": [["a", 0, 10, 10]]})", strip));
    dir.write("nosprites.json", withImage(R"({"texture": "IMG", "sprites": {"a": 1}})", strip));
    const std::string d = dir.path.string() + "/";
    struct Case {
        // Owned strings, since some descriptions are joined at run time with the directory's path.
        std::string description;
        // The whole error output, or (when `exact` is false) a line it contains.
        std::string message;
        // False for the missing and the malformed file, where the test allows other output around
        // the expected line.
        bool exact;
    };
    // An index has to be a number within the list: "2" and true are refused, not converted, and
    // the message prints them as JSON, which is why "2" keeps its quotes. An empty or null cell
    // counts as nonexistent, and so does every index when "sprites" is not a list. A cell that is
    // there but holds a non-number gets a message of its own.
    const Case cases[] = {
        {R"({"sprite": {"sheet": ")" + d + R"(missing.json"}})",
         "Loading spritesheet json failed.\n", false},
        {R"({"sprite": {"sheet": ")" + d + R"(broken.json"}})",
         "Loading spritesheet json failed.\n", false},
        {R"({"sprite": {"sheet": SHEET, "index": 7}})", "Empty/Nonexistant sprite index 7\n\n",
         true},
        {R"({"sprite": {"sheet": SHEET, "index": -1}})", "Empty/Nonexistant sprite index -1\n\n",
         true},
        {R"({"sprite": {"sheet": SHEET, "index": "2"}})",
         "Empty/Nonexistant sprite index \"2\"\n\n", true},
        {R"({"sprite": {"sheet": SHEET, "index": true}})",
         "Empty/Nonexistant sprite index true\n\n", true},
        {R"({"sprite": {"sheet": {"texture": "x", "sprites": [[], null]}, "index": 1}})",
         "Empty/Nonexistant sprite index 1\n\n", true},
        {R"({"sprite": {"sheet": {"texture": "x", "sprites": [[]]}}})",
         "Empty/Nonexistant sprite index 0\n\n", true},
        {R"({"sprite": {"sheet": ")" + d + R"(nosprites.json"}})",
         "Empty/Nonexistant sprite index 0\n\n", true},
        {R"({"sprite": {"sheet": ")" + d + R"(array.json"}})",
         "Sprite sheet should be a JSON object, not [1,2]\n", true},
        {R"({"sprite": {"sheet": ")" + d + R"(badcell.json"}})",
         "Sprite sheet cell 0 is not a rectangle of numbers\n", true},
        // Other kinds of "sheet", and empty sheets, mean no sheet at all.
        {R"({"sprite": {"sheet": 5, "index": 9}})", "", true},
        {R"({"sprite": {"sheet": [1], "index": 9}})", "", true},
        {R"({"sprite": {"sheet": {}, "index": 9}})", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        SpriteNode sprite(&world);
        StderrCapture capture;
        // An unusable sheet is reported but does not make the node's load fail.
        EXPECT_TRUE(load(sprite, c.description));
        if (c.exact) {
            EXPECT_EQ(capture.text(), c.message);
        } else {
            EXPECT_NE(capture.text().find(c.message), std::string::npos) << capture.text();
        }
        // This holds even where the sheet names a good image, as with index 7: the texture is not
        // set unless a cell was found.
        EXPECT_EQ(sprite.texture, nullptr);
        EXPECT_EQ(sprite.textureRect, sf::IntRect());
    }
}

} // namespace
