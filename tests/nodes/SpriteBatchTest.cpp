// Sprites that follow one another with the same texture are drawn as one batch; the frame must
// be the same, pixel for pixel, as drawing every node on its own.
#include "engine/core/World.h"
#include "engine/nodes/SharedTexture.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>

using namespace zeph;

namespace {

std::unique_ptr<zeph::SharedTexture> checkerTexture(sf::Color first, sf::Color second) {
    sf::Image image;
    image.create(8, 8);
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 8; ++x) {
            image.setPixel(x, y, (x + y) % 2 == 0 ? first : second);
        }
    }
    return std::make_unique<zeph::SharedTexture>(image);
}

SpriteNode* addSprite(World& world, Node& parent, zeph::SharedTexture* texture,
                      sf::Vector2f position, float rotation = 0) {
    auto* sprite = new SpriteNode(&world);
    sprite->setTexture(texture);
    sprite->setSize(24, 16);
    sprite->setPosition(position);
    sprite->setRotation(rotation);
    parent.addChild(sprite);
    return sprite;
}

sf::Image frame(sf::RenderTexture& target) {
    target.display();
    return target.getTexture().copyToImage();
}

class SpriteBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        red = checkerTexture(sf::Color::Red, sf::Color(255, 200, 0));
        blue = checkerTexture(sf::Color::Blue, sf::Color(0, 200, 255));
        ASSERT_TRUE(target.create(200, 120));
    }

    // Draws every child of `node` on its own, as the tree did before batching: a node with
    // children draws its own children the same way.
    void drawUnbatched(Node& node, sf::RenderStates states) {
        for (Node* child : node.children) {
            if (child->children.empty()) {
                child->draw(target, states, 0.f);
            } else {
                sf::RenderStates inner = states;
                inner.transform *= child->getTransform();
                drawUnbatched(*child, inner);
            }
        }
    }

    std::unique_ptr<zeph::SharedTexture> red;
    std::unique_ptr<zeph::SharedTexture> blue;
    sf::RenderTexture target;
    World world{nullptr};
};

TEST_F(SpriteBatchTest, MixedSceneDrawsTheSamePixelsAsNodeByNode) {
    // Runs of one texture, a change of texture, rotation, mirroring, an untextured sprite, a
    // hidden and an inactive sprite, a plain node with sprites under it, a text node between
    // sprites and a sprite on a physics body: overlapping, so that any change of order shows.
    addSprite(world, world, red.get(), {10, 10});
    addSprite(world, world, red.get(), {20, 14}, 30);
    addSprite(world, world, blue.get(), {30, 18});
    addSprite(world, world, red.get(), {40, 22})->setFlipped(true);
    addSprite(world, world, nullptr, {50, 26});
    addSprite(world, world, red.get(), {55, 28})->render = false;
    addSprite(world, world, blue.get(), {60, 30})->active = false;
    auto* group = new Node(&world);
    group->setPosition(70, 40);
    group->setRotation(-20);
    world.addChild(group);
    addSprite(world, *group, blue.get(), {0, 0});
    addSprite(world, *group, red.get(), {8, 4});
    addSprite(world, *group, red.get(), {16, 8}, 90);
    auto* text = new TextNode(&world);
    text->setPosition(100, 20);
    world.addChild(text);
    addSprite(world, world, red.get(), {104, 24});
    SpriteNode* falling = addSprite(world, world, blue.get(), {0, 0});
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = {1.5f, 0.9f};
    def.angle = 0.3f;
    falling->body = world.physics->CreateBody(&def);
    falling->syncFromBody();
    addSprite(world, world, blue.get(), {130, 60}, 45);
    addSprite(world, world, blue.get(), {140, 66}, 45);

    target.clear(sf::Color::White);
    world.draw(target, sf::RenderStates::Default, 0.f);
    const sf::Image batched = frame(target);

    target.clear(sf::Color::White);
    drawUnbatched(world, sf::RenderStates::Default);
    const sf::Image single = frame(target);

    ASSERT_EQ(batched.getSize(), single.getSize());
    int differing = 0;
    for (unsigned y = 0; y < batched.getSize().y; ++y) {
        for (unsigned x = 0; x < batched.getSize().x; ++x) {
            differing += batched.getPixel(x, y) != single.getPixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    // The scene did draw: the first sprite's red is there.
    EXPECT_EQ(batched.getPixel(11, 11), sf::Color::Red);
}

TEST_F(SpriteBatchTest, AnOverlappingSpriteOfAnotherTextureStaysBetweenItsNeighbours) {
    addSprite(world, world, red.get(), {10, 10});
    addSprite(world, world, blue.get(), {14, 10});
    addSprite(world, world, red.get(), {18, 10});
    target.clear(sf::Color::White);
    world.draw(target, sf::RenderStates::Default, 0.f);
    const sf::Image shot = frame(target);
    // x 14..17 is covered by the blue sprite over the first red one; from 18 the last red one
    // lies on top.
    EXPECT_EQ(shot.getPixel(15, 12).b, 255);
    EXPECT_EQ(shot.getPixel(19, 11), sf::Color::Red);
}

} // namespace
