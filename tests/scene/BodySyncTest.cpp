// A node stages its body's state every tick; a body that sleeps is skipped while nothing of it
// changed, and is staged again as soon as anything did.
#include "engine/core/World.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

using namespace zeph;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);

class BodySyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.physics->SetGravity({0, 10});
        node = new Node(&world);
        world.addChild(node);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = {1, 2};
        def.awake = false;
        def.userData.pointer = reinterpret_cast<uintptr_t>(node);
        node->body = world.physics->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        node->body->CreateFixture(&box, 1.f);
    }

    World world{nullptr};
    Node* node = nullptr;
};

TEST_F(BodySyncTest, ASleepingBodyIsStagedOnceAndAgainWhenMoved) {
    world.update(tick);
    EXPECT_EQ(node->bodyPosition, sf::Vector2f(80, 160));
    world.update(tick);
    EXPECT_EQ(node->bodyPosition, sf::Vector2f(80, 160));
    // Moving a sleeping body does not wake it.
    node->body->SetTransform({3, 4}, 0.5f);
    ASSERT_FALSE(node->body->IsAwake());
    world.update(tick);
    EXPECT_EQ(node->bodyPosition, sf::Vector2f(240, 320));
    EXPECT_FLOAT_EQ(node->bodyRotation, radiansToDegrees(0.5f));
}

TEST_F(BodySyncTest, AChangeOfScaleOrAWakingBodyIsStaged) {
    world.update(tick);
    world.pixelToMeter = 10;
    world.update(tick);
    EXPECT_EQ(node->bodyPosition, sf::Vector2f(10, 20));
    node->body->SetAwake(true);
    world.update(tick);
    EXPECT_GT(node->bodyVelocity.y, 0.f);
    EXPECT_GT(node->bodyPosition.y, 20.f);
}

TEST_F(BodySyncTest, AVelocityClearedWhileAsleepIsStaged) {
    // A body may be created asleep with a velocity; clearing it does not wake the body.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.awake = false;
    def.linearVelocity = {2, 0};
    def.angularVelocity = 1;
    Node* drifting = new Node(&world);
    world.addChild(drifting);
    drifting->body = world.physics->CreateBody(&def);
    world.update(tick);
    EXPECT_EQ(drifting->bodyVelocity, sf::Vector2f(160, 0));
    drifting->body->SetLinearVelocity({0, 0});
    drifting->body->SetAngularVelocity(0);
    ASSERT_FALSE(drifting->body->IsAwake());
    world.update(tick);
    EXPECT_EQ(drifting->bodyVelocity, sf::Vector2f(0, 0));
    EXPECT_EQ(drifting->bodyAngularVelocity, 0.f);
}

} // namespace
