/*
 * Checks the overlay that a World builds from the "ui" array of its description: how it is loaded,
 * placed, updated and deleted. The fixture writes two small images and load() puts their paths
 * into the JSON text before the world reads it. Drawing tests compare single pixels with the
 * sprite's edges, while lifetime tests step world.update or destroy the world and read the order
 * of deletions from a DestroyLog.
 */
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/NodeDestroyListener.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zeph;

namespace {

const float sixtieth = 1.f / 60;

// Records the names of watched nodes in the order they are destroyed.
class DestroyLog : public NodeDestroyListener {
public:
    // The node keeps a pointer to this log, so the log has to outlive every node it watches.
    void watch(Node* node, const std::string& name) {
        names.emplace_back(node, name);
        node->destroyListeners.push_back(this);
    }
    void nodeDestroyed(Node* node) override {
        // The stored pointers are only compared, never followed, so entries may stay after their
        // nodes are gone.
        for (const auto& [watched, name] : names) {
            if (watched == node) {
                order.push_back(name);
            }
        }
    }
    std::vector<std::pair<Node*, std::string>> names;
    std::vector<std::string> order;
};

class UiOverlayTest : public ::testing::Test {
protected:
    void SetUp() override { keepGraphicsOpen(); }

    // Loads `world` from `description`, with "GREEN" and "BLUE" standing for 10 x 10 images
    // of those colours.
    void load(World& world, const std::string& description) {
        Json::Value json = parseJson(withImages(description));
        ASSERT_TRUE(world.load(json));
    }

    std::string withImages(std::string text) const {
        for (const auto& [word, path] :
             {std::pair<std::string, std::string>{"GREEN", green}, {"BLUE", blue}}) {
            // Each pass searches from the start until the word is gone. The search is
            // case-sensitive, so the lower-case file name just put in is not matched again.
            for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word)) {
                text.replace(at, word.size(), path);
            }
        }
        return text;
    }

    // Declared before the two paths, because their initialisers save images into this directory.
    TempDir dir;
    std::string green =
        saveImage(dir, "green.png", 10, 10, [](unsigned, unsigned) { return sf::Color::Green; });
    std::string blue =
        saveImage(dir, "blue.png", 10, 10, [](unsigned, unsigned) { return sf::Color::Blue; });
};

TEST_F(UiOverlayTest, OnlyAnArrayMakesAnOverlay) {
    // An object, a number, a string and null must all load without error and leave the world with
    // no overlay.
    for (const char* ui : {R"({"type": "sprite"})", R"(3)", R"("score")", R"(null)"}) {
        SCOPED_TRACE(ui);
        World world(nullptr);
        load(world, std::string(R"({"ui": )") + ui + "}");
        EXPECT_EQ(world.ui, nullptr);
    }
    World world(nullptr);
    // The 5 is not an object and is passed over, so three entries give two children.
    load(world, R"({"ui": [{"identifier": "score", "type": "text"}, 5, {"type": "sprite"}]})");
    ASSERT_NE(world.ui, nullptr);
    EXPECT_EQ(world.ui->getType(), NodeType::Node);
    // The overlay is a root of its own: it has no parent and is not among the world's children,
    // yet it knows its world.
    EXPECT_EQ(world.ui->parent, nullptr);
    EXPECT_EQ(world.ui->world, &world);
    EXPECT_TRUE(world.children.empty());
    ASSERT_EQ(world.ui->children.size(), 2u);
    Node* score = world.ui->findChild("score");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->getType(), NodeType::Text);
    EXPECT_EQ(score->parent, world.ui);
    EXPECT_EQ(score->world, &world);

    // A second "ui" array adds to the same overlay.
    Node* overlay = world.ui;
    load(world, R"({"ui": [{"identifier": "energy"}]})");
    EXPECT_EQ(world.ui, overlay);
    // Two children from the first load and one from this one.
    EXPECT_EQ(world.ui->children.size(), 3u);
    EXPECT_NE(world.ui->findChild("energy"), nullptr);
}

TEST_F(UiOverlayTest, OverlayStaysAtTheViewsTopLeftAndAboveTheWorld) {
    World world(nullptr);
    // A blue floor under the whole scrolled view, a green overlay sprite at (10, 10).
    load(world, R"({"ui": [{"type": "sprite", "position": [10, 10],
                            "sprite": {"texture": "GREEN"}}]})");
    // The floor spans 480 to 680 across and -20 to 180 down, which covers both views used below,
    // the second of which reaches 620 and 110. Any pixel without the overlay is therefore blue.
    Json::Value floor = parseJson(withImages(R"({"type": "sprite", "position": [480, -20],
                                      "size": [200, 200], "sprite": {"texture": "BLUE"}})"));
    Node* background = createNode(&world, floor);
    ASSERT_NE(background, nullptr);
    world.addChild(background);

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(100, 80));
    // The second scroll position shows that the overlay is placed anew at each draw and does not
    // keep its first place.
    for (const sf::Vector2f& scroll : {sf::Vector2f(500, 0), sf::Vector2f(520, 30)}) {
        SCOPED_TRACE(testing::Message() << scroll.x << ", " << scroll.y);
        sf::View view(sf::FloatRect(scroll.x, scroll.y, 100, 80));
        target.setView(view);
        target.clear(sf::Color::White);
        world.draw(target, sf::RenderStates::Default, sixtieth);
        // The overlay moves in world coordinates: at scroll (500, 0) the sprite lies at (510, 10),
        // which the view maps to pixel (10, 10).
        EXPECT_EQ(world.ui->getPosition(), scroll);
        const sf::Image shot = snapshot(target);
        // A 10 x 10 sprite at (10, 10) fills pixels 10 to 19, so 10 and 19 are its outermost
        // pixels, and 9 and 20 lie just outside.
        for (const sf::Vector2u& inside :
             {sf::Vector2u(10, 10), sf::Vector2u(19, 19), sf::Vector2u(15, 12)}) {
            EXPECT_EQ(shot.getPixel(inside.x, inside.y), sf::Color::Green)
                << inside.x << ", " << inside.y;
        }
        for (const sf::Vector2u& outside :
             {sf::Vector2u(9, 9), sf::Vector2u(20, 20), sf::Vector2u(60, 40)}) {
            EXPECT_EQ(shot.getPixel(outside.x, outside.y), sf::Color::Blue)
                << outside.x << ", " << outside.y;
        }
    }
}

TEST_F(UiOverlayTest, WithAnApplicationTheWindowsViewPlacesTheOverlay) {
    Application application;
    World world(&application);
    load(world, R"({"ui": [{"type": "sprite", "position": [10, 10],
                            "sprite": {"texture": "GREEN"}}]})");
    // The view's top-left is (300, 200), which differs from the texture's own view at (0, 0), so
    // the two can be told apart.
    application.window.setView(sf::View(sf::FloatRect(300, 200, 1024, 576)));
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(40, 40));
    target.clear(sf::Color::White);
    // The render texture's own, unscrolled view is not what counts.
    world.draw(target, sf::RenderStates::Default, sixtieth);
    EXPECT_EQ(world.ui->getPosition(), sf::Vector2f(300, 200));
    // The sprite now lies at (310, 210), far outside the 40 x 40 area that the texture shows, so
    // the pixel keeps the clear colour.
    EXPECT_EQ(snapshot(target).getPixel(15, 15), sf::Color::White);

    // Drawn into the window itself, the overlay shows at the window's top-left.
    application.window.clear(sf::Color::White);
    world.draw(application.window, sf::RenderStates::Default, sixtieth);
    sf::Texture shot;
    ASSERT_TRUE(shot.create(1024, 576));
    shot.update(application.window);
    const sf::Image image = shot.copyToImage();
    // Pixel 15 is 315 across and 215 down in the world, inside the sprite; pixel 25 is past its
    // end at 320 and 220.
    EXPECT_EQ(image.getPixel(15, 15), sf::Color::Green);
    EXPECT_EQ(image.getPixel(25, 25), sf::Color::White);
}

TEST_F(UiOverlayTest, OverlayIsUpdatedByTheWorld) {
    World world(nullptr);
    // One tick is about 0.0167 s, so 0.02 s has not passed after the first tick but has after the
    // second, at 0.0333 s.
    load(world, R"({"ui": [{"identifier": "flash", "despawn": 0.02}, {"identifier": "stay"}]})");
    world.update(sf::seconds(sixtieth));
    ASSERT_NE(world.ui->findChild("flash"), nullptr);
    EXPECT_FALSE(world.ui->findChild("flash")->dead);
    world.update(sf::seconds(sixtieth));
    // A node that dies in a tick stays in the tree, marked dead, until the next tick removes it.
    // Code may still find it in between.
    ASSERT_NE(world.ui->findChild("flash"), nullptr);
    EXPECT_TRUE(world.ui->findChild("flash")->dead);
    world.update(sf::seconds(sixtieth));
    EXPECT_EQ(world.ui->findChild("flash"), nullptr);
    EXPECT_NE(world.ui->findChild("stay"), nullptr);
}

TEST_F(UiOverlayTest, DeadOverlayIsDeletedByTheWorld) {
    World world(nullptr);
    load(world, R"({"ui": [{"identifier": "score"}]})");
    DestroyLog log;
    log.watch(world.ui, "ui");
    log.watch(world.ui->children.front(), "score");
    // Only the overlay is marked. Its child goes with it, and the listeners hear of the parent
    // first.
    world.ui->dead = true;
    world.update(sf::seconds(sixtieth));
    EXPECT_EQ(world.ui, nullptr);
    EXPECT_EQ(log.order, (std::vector<std::string>{"ui", "score"}));
    // Nothing left to draw or update.
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(20, 20));
    // The world must cope with a null overlay both in draw and in update.
    world.draw(target, sf::RenderStates::Default, sixtieth);
    world.update(sf::seconds(sixtieth));
}

TEST_F(UiOverlayTest, OverlayIsDeletedAfterTheChildrenWhileBodiesCanStillGoBack) {
    DestroyLog log;
    {
        // The inner scope destroys the world while the log is still alive to record it.
        World world(nullptr);
        load(world, R"({"ui": [{"identifier": "box",
                                "body": {"type": "dynamic",
                                         "shapes": [{"type": "box", "width": 10, "height": 10}]}}]})");
        Node* child = new Node(&world);
        world.addChild(child);
        log.watch(child, "child");
        log.watch(world.ui, "ui");
        Node* box = world.ui->findChild("box");
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->body, nullptr);
        log.watch(box, "box");
        // Only the box has a body; the plain child adds none.
        EXPECT_EQ(world.physics->GetBodyCount(), 1);
    }
    // The world's own children go first, then the overlay, which takes the box with it. The box's
    // body belongs to the physics world, so the overlay has to be deleted before that is.
    EXPECT_EQ(log.order, (std::vector<std::string>{"child", "ui", "box"}));
}

} // namespace
