/*
 * Loads text nodes from JSON and checks their style, colour, size, string and alignment, then the
 * pixels they draw. Layout is put off: loading and setText() only mark it as pending, and the
 * first draw, or a direct call of layOut(), moves the text's origin to suit the alignment. Tests
 * that measure a line therefore lay it out first. Most descriptions name one real font file, while
 * others leave the font out or name one that does not exist, to show that such nodes still load
 * and draw nothing.
 */
#include "engine/nodes/TextNode.h"
#include "engine/core/World.h"
#include "engine/nodes/SharedFont.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace zeph;

namespace {

// The tests that measure or draw glyphs need this file. A font that cannot be found does not fail
// the load, so its absence would show only in their later checks.
const std::string fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextNodeTest : public ::testing::Test {
protected:
    // Loads a text node from `description`, with "FONT" standing for the DejaVu font file.
    std::unique_ptr<TextNode> load(const std::string& description) {
        auto node = std::make_unique<TextNode>(&world);
        std::string text = description;
        const std::size_t at = text.find("FONT");
        // A description without the word is parsed as it stands, which the tests of missing text
        // and missing fonts rely on.
        if (at != std::string::npos) {
            text.replace(at, 4, fontFile);
        }
        Json::Value json = parseJson(text);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(node->load(json));
        return node;
    }

    // Horizontal extent of the drawn line in world coordinates: node transform, then the
    // text's own (which holds the alignment origin), applied to the glyphs' local bounds.
    // The line is laid out first, as drawing does.
    static std::pair<float, float> lineExtent(TextNode& node) {
        node.layOut();
        const sf::FloatRect bounds = (node.getGlobalTransform() * node.text.getTransform())
                                         .transformRect(node.text.getLocalBounds());
        return {bounds.left, bounds.left + bounds.width};
    }

    void SetUp() override { keepGraphicsOpen(); }

    World world{nullptr};
};

TEST_F(TextNodeTest, StyleIsTheSumOfTheFlagBits) {
    struct Case {
        const char* flags;
        sf::Uint32 style;
    };
    // SFML's bits are bold 1, italic 2, underlined 4 and strikethrough 8, so bold with underlined
    // gives 1 + 4 = 5 and all four give 15. A flag set to false adds nothing.
    const Case cases[] = {
        {"", 0},
        {R"(, "bold": true, "underlined": true)", 5},
        {R"(, "italic": true)", 2},
        {R"(, "strikethrough": true, "bold": false)", 8},
        {R"(, "bold": true, "italic": true, "underlined": true, "strikethrough": true)", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto node = load(std::string(R"({"text": {"font": "FONT", "text": "Hi")") + c.flags + "}}");
        EXPECT_EQ(node->text.getStyle(), c.style);
    }
}

TEST_F(TextNodeTest, ColourChannelsDefaultAndWrap) {
    struct Case {
        const char* color;
        sf::Color expected;
    };
    // Missing colour channels are 0, but a missing alpha is 255, so [] is opaque black. Values
    // wrap modulo 256: 300 becomes 44, -1 becomes 255, 256 becomes 0 and 511 becomes 255. A fifth
    // element is ignored, and anything but an array leaves the default white.
    const Case cases[] = {
        {R"([255, 0, 0])", sf::Color(255, 0, 0, 255)},
        {R"([10, 20, 30, 40])", sf::Color(10, 20, 30, 40)},
        {R"([])", sf::Color(0, 0, 0, 255)},
        {R"([7])", sf::Color(7, 0, 0, 255)},
        {R"([300, -1, 256, 511])", sf::Color(44, 255, 0, 255)},
        {R"([1, 2, 3, 4, 5])", sf::Color(1, 2, 3, 4)},
        {R"("red")", sf::Color::White},
        {R"({"r": 255})", sf::Color::White},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        auto node = load(std::string(R"({"text": {"font": "FONT", "color": )") + c.color + "}}");
        EXPECT_EQ(node->text.getFillColor(), c.expected);
    }
    auto plain = load(R"({"text": {"font": "FONT"}})");
    EXPECT_EQ(plain->text.getFillColor(), sf::Color::White);
}

TEST_F(TextNodeTest, SizeStringFontAndType) {
    auto sized = load(R"({"text": {"font": "FONT", "size": 12, "text": "Score: 3"}})");
    EXPECT_EQ(sized->text.getCharacterSize(), 12u);
    EXPECT_EQ(sized->text.getString(), "Score: 3");
    // sf::Text keeps only a pointer to its font, here the one inside the node's shared font, which
    // must therefore outlive its use by the text.
    EXPECT_EQ(sized->text.getFont(), &sized->font->font);
    EXPECT_EQ(sized->getType(), NodeType::Text);

    auto defaults = load(R"({"text": {"font": "FONT"}})");
    EXPECT_EQ(defaults->text.getCharacterSize(), 30u);
    EXPECT_EQ(defaults->text.getString(), "");
    EXPECT_EQ(defaults->alignment, TextNode::Left);

    // Sizes the font library cannot render fall back to the default, with one line each.
    struct Case {
        const char* size;
        const char* message;
    };
    // The third number does not fit an int and is cut to 2147483647 before the range check, so
    // that is the value the message names.
    for (const Case& c :
         {Case{"-4", "Text size -4 is outside 0 to 1000, using 30\n"},
          Case{"1001", "Text size 1001 is outside 0 to 1000, using 30\n"},
          Case{"4000000000", "Text size 2147483647 is outside 0 to 1000, using 30\n"}}) {
        SCOPED_TRACE(c.size);
        StderrCapture capture;
        auto node = load(std::string(R"({"text": {"font": "FONT", "text": "Hi", "size": )") +
                         c.size + "}}");
        EXPECT_EQ(node->text.getCharacterSize(), 30u);
        EXPECT_EQ(capture.text(), c.message);
    }
    // The upper limit itself is allowed: 1000 is kept, while 1001 above falls back to 30.
    auto largest = load(R"({"text": {"font": "FONT", "size": 1000}})");
    EXPECT_EQ(largest->text.getCharacterSize(), 1000u);
}

// The node's position marks the left end, the middle or the right end of the line, depending on
// the alignment. That point has to stay near x 1000 while the rest of the line grows away from it.
TEST_F(TextNodeTest, AlignedEndStaysPutWhenTheStringGrows) {
    struct Case {
        const char* align;
        TextNode::Alignment alignment;
    };
    for (const Case& c : {Case{"left", TextNode::Left}, Case{"center", TextNode::Center},
                          Case{"right", TextNode::Right}}) {
        SCOPED_TRACE(c.align);
        auto node = load(std::string(R"({"position": [1000, 50], "text": {"font": "FONT", )") +
                         R"("text": "12", "align": ")" + c.align + R"("}})");
        EXPECT_EQ(node->alignment, c.alignment);
        const auto [shortLeft, shortRight] = lineExtent(*node);
        node->setText("Score: 123456");
        // setText() leaves the old origin in place, so this second measurement is right only
        // because lineExtent() lays the line out again.
        const auto [longLeft, longRight] = lineExtent(*node);
        // Makes sure the line really grew; with equal widths the checks below would hold for any
        // alignment.
        EXPECT_GT(longRight - longLeft, 3 * (shortRight - shortLeft));
        // Glyph side bearings put the ink a pixel or two inside the advance box.
        switch (c.alignment) {
        case TextNode::Left:
            EXPECT_NEAR(shortLeft, 1000, 3);
            EXPECT_NEAR(longLeft, 1000, 3);
            break;
        case TextNode::Center:
            EXPECT_NEAR((shortLeft + shortRight) / 2, 1000, 3);
            EXPECT_NEAR((longLeft + longRight) / 2, 1000, 3);
            break;
        case TextNode::Right:
            EXPECT_NEAR(shortRight, 1000, 3);
            EXPECT_NEAR(longRight, 1000, 3);
            break;
        }
    }
}

TEST_F(TextNodeTest, UnknownAlignmentNameOrTypeKeepsTheCurrentOne) {
    // Names are matched with their case, so "Right" is as unknown as "middle", and a number is not
    // taken as an alignment value.
    for (const char* align : {R"("middle")", R"(2)", R"("Right")"}) {
        SCOPED_TRACE(align);
        auto node = load(std::string(R"({"text": {"font": "FONT", "text": "abc", "align": )") +
                         align + "}}");
        EXPECT_EQ(node->alignment, TextNode::Left);
        EXPECT_EQ(node->text.getOrigin(), sf::Vector2f(0, 0));
    }
}

TEST_F(TextNodeTest, TextThatIsNotAnObjectLoadsAnEmptyInvisibleNode) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(64, 64));
    for (const char* description :
         {R"({"text": "Score"})", R"({"text": ["Score"]})", R"({"position": [5, 5]})"}) {
        SCOPED_TRACE(description);
        auto node = load(description);
        EXPECT_EQ(node->text.getString(), "");
        // Without a text object no font is ever set, so drawing has to cope with a null font as
        // well as with an empty string.
        EXPECT_EQ(node->text.getFont(), nullptr);
        target.clear(sf::Color::Blue);
        node->draw(target, sf::RenderStates::Default, 0.f);
        const sf::Image shot = snapshot(target);
        for (unsigned y = 0; y < 64; y += 4) {
            for (unsigned x = 0; x < 64; x += 4) {
                // Every fourth pixel each way makes 256 samples; the fatal form stops at the first
                // wrong one instead of reporting them all.
                ASSERT_EQ(shot.getPixel(x, y), sf::Color::Blue) << x << ", " << y;
            }
        }
    }
}

TEST_F(TextNodeTest, MissingFontLoadsAndDrawsNothing) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(64, 64));
    auto node = load(R"({"text": {"font": "no/such/font.ttf", "text": "MMMM"}})");
    // Unlike a node with no text object, this one does point at a font object, but one that has no
    // glyphs to draw.
    EXPECT_EQ(node->text.getFont(), &node->font->font);
    target.clear(sf::Color::Blue);
    node->draw(target, sf::RenderStates::Default, 0.f);
    const sf::Image shot = snapshot(target);
    EXPECT_EQ(shot.getPixel(10, 20), sf::Color::Blue);
}

TEST_F(TextNodeTest, LoadingAndSetTextLeaveTheLayoutToTheFirstDraw) {
    auto node = load(R"({"text": {"font": "FONT", "text": "MMM", "align": "right"}})");
    EXPECT_TRUE(node->layoutPending);
    EXPECT_EQ(node->text.getOrigin(), sf::Vector2f(0, 0)) << "no glyph is rendered at load";
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(64, 64));
    node->draw(target, sf::RenderStates::Default, 0.f);
    EXPECT_FALSE(node->layoutPending);
    // For right alignment the origin's x follows the width of the line, so it stays 0 until the
    // first layout and is positive after it.
    const float threeWide = node->text.getOrigin().x;
    EXPECT_GT(threeWide, 0.f);

    node->setText("MMMMMM");
    EXPECT_TRUE(node->layoutPending);
    // Until the next layout the origin still belongs to the old string; code that reads it after
    // setText() has to call layOut() first.
    EXPECT_EQ(node->text.getOrigin().x, threeWide);
    node->layOut();
    // Six letters are about twice as wide as three; the factor 1.5 leaves room for spacing and
    // rounding.
    EXPECT_GT(node->text.getOrigin().x, 1.5f * threeWide);
}

TEST_F(TextNodeTest, RightAlignedTextIsDrawnLeftOfItsPosition) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(200, 60));
    auto node = load(R"({"position": [150, 10], "text": {"font": "FONT", "size": 30,
                         "color": [0, 0, 0], "align": "right", "text": "MMM"}})");
    target.clear(sf::Color::White);
    node->draw(target, sf::RenderStates::Default, 0.f);
    const sf::Image shot = snapshot(target);
    // The ink of the last glyph ends within its side bearing of x = 150.
    int darkLeft = 0;
    // Pixels from 145 to 154 count as near the end, five on either side of the node's x of 150,
    // which leaves room for the side bearing.
    int darkNearEnd = 0;
    int darkBeyond = 0;
    for (unsigned y = 0; y < 60; ++y) {
        for (unsigned x = 0; x < 200; ++x) {
            // Black text on white has grey, smoothed edges; only pixels darker than half count as
            // ink.
            if (shot.getPixel(x, y).r >= 128) {
                continue;
            }
            if (x < 145) {
                ++darkLeft;
            } else if (x < 155) {
                ++darkNearEnd;
            } else {
                ++darkBeyond;
            }
        }
    }
    EXPECT_GT(darkLeft, 100);
    EXPECT_GT(darkNearEnd, 10);
    // Text that started at its position instead of ending there would put its ink here, to the
    // right of 155.
    EXPECT_EQ(darkBeyond, 0);
}

} // namespace
