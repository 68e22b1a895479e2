/*
 * Builds a scene from JSON text, draws one frame into an off-screen texture and compares single
 * pixels with the positions in the descriptions. The image and sheet files are written to a
 * temporary directory first, because their paths have to be pasted into the JSON before it is
 * parsed. The view is scrolled by 20, so a point of the world appears 20 pixels further left in
 * the picture, while the overlay keeps its own coordinates. Text has no exact pixels to compare,
 * so its dark pixels are counted by region.
 */
#include "engine/core/World.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"

#include <gtest/gtest.h>

using namespace zeph;

namespace {

// A small scene built from descriptions, drawn into a render texture: a plain sprite, a
// flipped one, a sheet cell in a moved parent, a text line and an overlay sprite.
TEST(SceneRenderTest, SpritesSheetCellTextAndOverlayLandWhereDescribed) {
    keepGraphicsOpen();
    TempDir dir;
    const std::string strip = saveCellStrip(dir, "strip.png");
    const std::string halves = saveImage(dir, "halves.png", 8, 8, [](unsigned x, unsigned) {
        return x < 4 ? sf::Color::Red : sf::Color::Blue;
    });
    const std::string sheet = dir.write("sheet.json", withImage(R"({"texture": "IMG",
            "sprites": [[0, 0, 10, 10], [10, 0, 10, 10], [20, 0, 10, 10], [30, 0, 10, 10]]})",
                                                                strip));
    std::string description = R"({
        "size": [400, 200],
        "ui": [{"type": "sprite", "position": [190, 10], "size": [20, 20],
                "sprite": {"sheet": "SHEET", "index": 1}}]
    })";
    description.replace(description.find("SHEET"), 5, sheet);
    std::string children = R"([
        {"type": "sprite", "position": [10, 10], "size": [40, 20],
         "sprite": {"texture": "HALVES"}},
        {"type": "sprite", "position": [10, 40], "size": [40, 20], "flipped": true,
         "sprite": {"texture": "HALVES"}},
        {"position": [60, 10], "children": [
            {"type": "sprite", "position": [10, 0], "size": [20, 20],
             "sprite": {"sheet": "SHEET", "index": 2}}]},
        {"type": "text", "position": [120, 100],
         "text": {"font": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "size": 40,
                  "color": [0, 0, 0], "align": "center", "text": "HH"}}
    ])";
    // The search starts from the front after a replacement, so the loop ends only if the pasted
    // path does not contain the placeholder itself. The file name is lower case and the search is
    // case-sensitive.
    for (std::size_t at = children.find("HALVES"); at != std::string::npos;
         at = children.find("HALVES")) {
        children.replace(at, 6, halves);
    }
    children.replace(children.find("SHEET"), 5, sheet);

    World world(nullptr);
    Json::Value json = parseJson(description);
    ASSERT_TRUE(world.load(json));
    Json::Value childList = parseJson(children);
    ASSERT_TRUE(loadChildren(childList, &world));
    // The four are the two sprites, the moved parent and the text. The overlay sprite from the
    // "ui" list is not among them.
    ASSERT_EQ(world.children.size(), 4u);

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(240, 160));
    // Scrolled by (20, 0): the world moves left, the overlay does not.
    target.setView(sf::View(sf::FloatRect(20, 0, 240, 160)));
    target.clear(sf::Color::White);
    world.draw(target, sf::RenderStates::Default, 1.f / 60);
    const sf::Image shot = snapshot(target);

    struct Probe {
        const char* what;
        unsigned x, y;
        sf::Color expected;
    };
    // Screen x is world x minus 20. The plain sprite covers world x 10 to 50 and changes colour at
    // 30, so on screen it changes at 10: x 0 is red, x 25 is blue. The sheet cell starts at 60 +
    // 10 = 70, which is 50 on screen. The overlay stays at 190 to 210.
    const Probe probes[] = {
        {"left of the plain sprite", 0, 20, sf::Color::Red},
        {"right of the plain sprite", 25, 20, sf::Color::Blue},
        {"left of the flipped sprite", 0, 50, sf::Color::Blue},
        {"right of the flipped sprite", 25, 50, sf::Color::Red},
        {"sheet cell 2 in the moved parent", 60, 20, sf::Color::Blue},
        {"between the sprites", 40, 20, sf::Color::White},
        {"overlay, sheet cell 1", 200, 20, sf::Color::Green},
        {"below the overlay", 200, 35, sf::Color::White},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(shot.getPixel(probe.x, probe.y), probe.expected) << probe.what;
    }

    // The centred text: dark ink on both sides of its position (x 100 on screen), none far off.
    int inkLeft = 0;
    int inkRight = 0;
    int inkFar = 0;
    // The sprites end at y 60. Their rows must stay out of the count, since blue and green pixels
    // have a red value of 0 and would pass for ink.
    for (unsigned y = 95; y < 160; ++y) {
        for (unsigned x = 0; x < 240; ++x) {
            if (shot.getPixel(x, y).r >= 128) {
                continue;
            }
            // Ink counts as far when it is more than 40 pixels from the text's position at x 100.
            if (x < 60 || x > 140) {
                ++inkFar;
            } else {
                (x < 100 ? inkLeft : inkRight)++;
            }
        }
    }
    EXPECT_GT(inkLeft, 50);
    EXPECT_GT(inkRight, 50);
    EXPECT_EQ(inkFar, 0);
}

} // namespace
