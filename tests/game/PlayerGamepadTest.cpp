// The player steered by a gamepad fed through a joystick source the test controls, and by keys
// chosen in the settings.
#include "engine/core/input/Gamepad.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "game/GameNodeType.h"
#include "game/Level.h"
#include "game/Player.h"
#include "support/TestSupport.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace zeph;
using namespace zeph::game;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);
constexpr float kPlayerMass = 0.25f; // the fixture's player: 0.5 m square, density 1

// The pad owns this source while the test keeps writing `pads` through a raw pointer, so whatever
// is put there is what the next read returns.
class FakeJoysticks : public zeph::JoystickSource {
public:
    zeph::JoystickReading read(unsigned id) override { return pads[id]; }
    std::array<zeph::JoystickReading, sf::Joystick::Count> pads{};
};

// A small static animal the dashes can aim at.
class Food : public Node {
public:
    Food(World* world, sf::Vector2f pixels) : Node(world) {
        b2BodyDef def;
        def.position.Set(pixels.x / world->pixelToMeter, pixels.y / world->pixelToMeter);
        // Stored as a Node pointer, since the number has to be cast back to the very type it was
        // made from.
        def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Node*>(this));
        body = world->physics->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.05f, 0.05f);
        body->CreateFixture(&box, 0);
    }
    NodeType getType() const override { return GameNodeType::Animal; }
};

// Zeroes the event and then fills the one union member that belongs to its type: the button fields
// for a press, the connect fields for everything else.
sf::Event event(sf::Event::EventType type, unsigned id, unsigned button = 0) {
    sf::Event made{};
    made.type = type;
    if (type == sf::Event::JoystickButtonPressed) {
        made.joystickButton.joystickId = id;
        made.joystickButton.button = button;
    } else {
        made.joystickConnect.joystickId = id;
    }
    return made;
}

class PlayerGamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto source = std::make_unique<FakeJoysticks>();
        // Taken before the move, which leaves `source` empty; the pointer is good as long as `pad`
        // lives.
        joysticks = source.get();
        pad = std::make_unique<zeph::Gamepad>(std::move(source));
        Json::Value levelJson;
        ASSERT_TRUE(loadJsonFile(fixturePath("game/player/level.json"), levelJson));
        ASSERT_TRUE(level.load(levelJson));
        level.keyHeld = [](sf::Keyboard::Key) { return false; };
        Json::Value json;
        ASSERT_TRUE(loadJsonFile(fixturePath("game/player/player.json"), json));
        player = static_cast<Player*>(createNodeOfType<Player>(json, &level));
        ASSERT_NE(player, nullptr);
        player->keyHeld = [this](sf::Keyboard::Key key) { return held.count(key) > 0; };
        player->gamepad = pad.get();
        level.addChild(player);
    }

    void connect() {
        joysticks->pads[0].connected = true;
        pad->handleEvent(event(sf::Event::JoystickConnected, 0));
    }
    void disconnect() {
        joysticks->pads[0] = zeph::JoystickReading{};
        pad->handleEvent(event(sf::Event::JoystickDisconnected, 0));
    }
    // The pad is refreshed first, so the level's update steers by the readings set for this very
    // tick.
    void tickOnce() {
        pad->refresh();
        level.update(tick);
    }
    b2Vec2 velocity() const { return player->body->GetLinearVelocity(); }

    FakeJoysticks* joysticks = nullptr;
    // Declared before the level and so destroyed after it: the player's plain pointer to the pad
    // stays good while the level is taken down.
    std::unique_ptr<zeph::Gamepad> pad;
    Level level{nullptr};
    Player* player = nullptr;
    std::set<sf::Keyboard::Key> held;
};

TEST_F(PlayerGamepadTest, LeftStickFliesLikeTheKeysAndRestsInsideTheDeadZone) {
    connect();
    // A force of 6 for a sixtieth of a second on 0.25 kg adds 6 / 60 / 0.25 = 0.4 m/s.
    const float dv = 6.0f * tick.asSeconds() / kPlayerMass;
    struct Case {
        float x, y;
        b2Vec2 expected;
    };
    const Case cases[] = {
        {100, 0, {dv, 0}},   // all the way right: as hard as a held D
        {0, -100, {0, -dv}}, // all the way up: as a held W
        {15, 20, {0, 0}},    // inside the dead zone: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // The body keeps its speed between ticks, so each case has to start from rest.
        player->body->SetLinearVelocity(b2Vec2(0, 0));
        joysticks->pads[0].axes[sf::Joystick::X] = c.x;
        joysticks->pads[0].axes[sf::Joystick::Y] = c.y;
        tickOnce();
        EXPECT_NEAR(velocity().x, c.expected.x, 1e-4);
        EXPECT_NEAR(velocity().y, c.expected.y, 1e-4);
    }
}

TEST_F(PlayerGamepadTest, FaceButtonDashesTheWayTheStickPoints) {
    connect();
    auto* food = new Food(&level, {400, 300}); // 200 pixels right of the player
    level.addChild(food);
    // A dash needs a cooldown below zero; zero itself still blocks it.
    player->cooldown = -1;
    joysticks->pads[0].axes[sf::Joystick::X] = 100;
    pad->handleEvent(event(sf::Event::JoystickButtonPressed, 0, 0));
    tickOnce();
    EXPECT_EQ(player->getLastTarget(), food);
    EXPECT_GT(velocity().x, 10.f);
    // The same press is not taken twice.
    const float energy = player->energy;
    // With the cooldown out of the way, the used-up press is all that stops a second dash, and the
    // tick costs its usual 0.5 and not 50 more.
    player->cooldown = -1;
    tickOnce();
    EXPECT_EQ(player->energy, energy - 0.5f);
}

TEST_F(PlayerGamepadTest, RightStickDashesOnceAsItLeavesTheDeadZone) {
    connect();
    player->cooldown = -1;
    joysticks->pads[0].axes[sf::Joystick::V] = -100; // up: nothing there, a miss kicks upwards
    tickOnce();
    EXPECT_LT(velocity().y, -10.f);
    // The miss costs 50 and the tick 0.5, leaving 949.5; the second tick then takes it to 949,
    // where another dash would have left 899.
    EXPECT_FLOAT_EQ(player->energy, 1000.f - 50.f - 0.5f);
    // Held there, it does not dash again.
    player->cooldown = -1;
    tickOnce();
    EXPECT_FLOAT_EQ(player->energy, 1000.f - 50.f - 1.f);
}

TEST_F(PlayerGamepadTest, PadCanComeAndGoWhilePlaying) {
    tickOnce();
    EXPECT_EQ(velocity(), b2Vec2(0, 0));
    connect();
    joysticks->pads[0].axes[sf::Joystick::X] = 100;
    tickOnce();
    EXPECT_GT(velocity().x, 0.f);
    disconnect();
    // Clears the speed from the earlier tick, so that a push from a stale stick reading would
    // show.
    player->body->SetLinearVelocity(b2Vec2(0, 0));
    tickOnce();
    EXPECT_EQ(velocity(), b2Vec2(0, 0));
    // Plugged in again, with a press counter starting afresh: the old presses do not dash.
    connect();
    player->cooldown = -1;
    tickOnce();
    // Four ticks at 0.5 make 2; a dash would have taken 50 on top.
    EXPECT_FLOAT_EQ(player->energy, 1000.f - 2.f);
}

TEST_F(PlayerGamepadTest, KeysFromTheSettingsFlyAndDash) {
    player->keys.flyRight = sf::Keyboard::L;
    player->keys.dashUp = sf::Keyboard::I;
    // D has lost its place to L, so holding it must push nothing.
    held = {sf::Keyboard::D};
    tickOnce();
    EXPECT_EQ(velocity(), b2Vec2(0, 0));
    held = {sf::Keyboard::L};
    tickOnce();
    EXPECT_GT(velocity().x, 0.f);
    held = {sf::Keyboard::I};
    player->cooldown = -1;
    const float before = player->energy;
    // Called directly, without a tick, so the difference is the 50 of one dash and holds no drain.
    player->onKeyPressed();
    EXPECT_FLOAT_EQ(player->energy, before - 50.f);
}

} // namespace
