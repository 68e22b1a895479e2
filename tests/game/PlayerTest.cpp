/*
 * Drives a player through level updates and checks what energy, steering and dashes do to it, to
 * its body and to the overlay. SetUp builds the level, hangs an energy bar in its overlay and adds
 * the player; tests then fill `held`, which the player's keyHeld reads, and step with runTicks or
 * dash with pressWith. A dash is worked out inside onKeyPressed, so its velocity and cost can be
 * read before a tick runs, whereas steering and drain show after one. The last test sends a key
 * event through an Application instead.
 */
#include "game/Player.h"
#include "game/GameNodeType.h"

#include "engine/core/Application.h"
#include "engine/core/ContactHandlers.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "game/Bar.h"
#include "game/Level.h"
#include "support/TestSupport.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <initializer_list>
#include <set>

using namespace zeph;
using namespace zeph::game;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);
// Mass of the fixture's player: a 0.5 m box of density 1.
constexpr float kPlayerMass = 0.25f;

// A dash target: reports the animal code and has a small static body at `pixels`.
class Target : public Node {
public:
    Target(World* world, sf::Vector2f pixels, NodeType type = GameNodeType::Animal)
        : Node(world), type(type) {
        b2BodyDef def;
        def.position.Set(pixels.x / world->pixelToMeter, pixels.y / world->pixelToMeter);
        def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Node*>(this));
        body = world->physics->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.05f, 0.05f);
        body->CreateFixture(&box, 0);
    }
    NodeType getType() const override { return type; }
    NodeType type;
};

// A level from the fixture with the player of the fixture in it, an "energy" bar 300 pixels
// wide over a 100-pixel texture in its overlay, and keys held only when a test says so.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Json::Value levelJson;
        ASSERT_TRUE(loadJsonFile(fixturePath("game/player/level.json"), levelJson));
        ASSERT_TRUE(level.load(levelJson));
        level.keyHeld = [](sf::Keyboard::Key) { return false; };
        ASSERT_NE(level.ui, nullptr);
        bar = new Bar(&level);
        bar->identifier = "energy";
        // No texture is loaded: the tests read the rectangle's numbers, and 300 drawn pixels over
        // 100 texture pixels make three to one.
        bar->setTexture(nullptr, sf::IntRect(0, 0, 100, 10));
        bar->setSize(300, 30);
        auto* full = new SpriteNode(&level);
        full->identifier = "full";
        full->setTexture(nullptr, sf::IntRect(0, 0, 100, 10));
        bar->addChild(full);
        level.ui->addChild(bar);

        player = makePlayer(&level);
        ASSERT_NE(player, nullptr);
        level.addChild(player);
    }

    // Null when the fixture cannot be read. The player asks `held` each time, so a test can change
    // keys between ticks; adding it to the level is left to the caller.
    Player* makePlayer(Node* context) {
        Json::Value json;
        if (!loadJsonFile(fixturePath("game/player/player.json"), json)) {
            return nullptr;
        }
        auto* made = static_cast<Player*>(createNodeOfType<Player>(json, context));
        made->keyHeld = [this](sf::Keyboard::Key key) { return held.count(key) > 0; };
        return made;
    }

    void runTicks(int count) {
        for (int i = 0; i < count; ++i) {
            level.update(tick);
        }
    }

    // The player's position in pixels.
    sf::Vector2f playerPixels() const {
        const b2Vec2 p = player->body->GetPosition();
        return {p.x * level.pixelToMeter, p.y * level.pixelToMeter};
    }

    // Offsets count from where the player is now, so a distance stays right after earlier ticks
    // have moved it.
    Target* addTarget(sf::Vector2f offsetPixels, NodeType type = GameNodeType::Animal) {
        auto* target = new Target(&level, playerPixels() + offsetPixels, type);
        level.addChild(target);
        return target;
    }

    // Presses a key with `keys` held and lets the player dash.
    void pressWith(std::initializer_list<sf::Keyboard::Key> keys) {
        // onKeyPressed asks which keys are held, so they are set first and cleared afterwards,
        // lest a later tick see them. A cooldown of -1 lets the dash through at once, whatever the
        // dash before left there.
        held = keys;
        player->cooldown = -1;
        player->onKeyPressed();
        held.clear();
    }

    SpriteNode* full() { return static_cast<SpriteNode*>(bar->findChild("full")); }

    Level level{nullptr};
    Bar* bar = nullptr;
    Player* player = nullptr;
    std::set<sf::Keyboard::Key> held;
};

TEST_F(PlayerTest, IsRecognisedAsThePlayer) {
    EXPECT_EQ(player->getType(), GameNodeType::Player);
    EXPECT_EQ(player->energy, 1000.f);
    EXPECT_EQ(player->maxEnergy, 1000.f);
    EXPECT_EQ(player->cooldown, 0.f);
    EXPECT_EQ(player->eatenCount, 0);
}

// Each tick drains 0.5, a value floats hold exactly, so 1000 energy reaches exactly 0 after 2000
// ticks. Zero is still alive: death needs a value below it, which tick 2001 brings.
TEST_F(PlayerTest, IdlePlayerDiesOnTick2001AndIsGoneOnTheNext) {
    Node* smoketrail = player->findChild("smoketrail");
    Node* death = player->findChild("death");
    Node* over = level.ui->findChild("over");
    ASSERT_TRUE(smoketrail && death && over);

    runTicks(2000);
    EXPECT_EQ(player->energy, 0.f);
    EXPECT_FALSE(player->outOfEnergy);
    EXPECT_FALSE(level.gameOver);
    EXPECT_TRUE(smoketrail->active);
    EXPECT_FALSE(death->active);
    EXPECT_FALSE(death->body->IsEnabled());
    EXPECT_FALSE(over->active);

    runTicks(1);
    EXPECT_EQ(player->energy, -0.5f);
    EXPECT_TRUE(player->outOfEnergy);
    EXPECT_TRUE(level.gameOver);
    EXPECT_FALSE(smoketrail->active);
    EXPECT_FALSE(smoketrail->body->IsEnabled());
    EXPECT_TRUE(death->active);
    EXPECT_TRUE(death->body->IsEnabled());
    EXPECT_TRUE(over->active);
    EXPECT_TRUE(over->body->IsEnabled());
    // Dying: the rest of that tick ran normally, the player is still shown.
    EXPECT_TRUE(player->render);
    EXPECT_TRUE(player->body->IsEnabled());
    EXPECT_EQ(full()->textureRect.width, 0);

    // Hiding and switching off the player's body wait for the update after death, which still
    // drains its 0.5 before the player stops for good.
    runTicks(1);
    EXPECT_FALSE(player->render);
    EXPECT_FALSE(player->body->IsEnabled());
    EXPECT_TRUE(player->active);
    EXPECT_EQ(player->energy, -1.f);

    // Gone: no more drain, steering or dashes.
    addTarget({100, 0});
    held = {sf::Keyboard::D, sf::Keyboard::Right};
    runTicks(5);
    player->onKeyPressed();
    EXPECT_EQ(player->energy, -1.f);
    EXPECT_EQ(player->getLastTarget(), nullptr);
    EXPECT_EQ(player->body->GetLinearVelocity(), b2Vec2(0, 0));
}

TEST_F(PlayerTest, ChangeEnergyCapsAndShowsTheFillOnTheBar) {
    struct Case {
        float start;
        float delta;
        float energy;
        int textureWidth;
        float drawnWidth;
        bool dead;
    };
    // 800 + 500 is capped at 1000. 505 of 1000 is 50.5 texture pixels, cut to 50, and the drawn
    // width follows the cut value: 50 * 3 = 150, not 151.5. Below zero the fill stays 0 wide. The
    // deadly case comes last because nothing here takes back outOfEnergy and gameOver.
    const Case cases[] = {
        {800, 500, 1000, 100, 300, false}, {1000, -250, 750, 75, 225, false},
        {505, 0, 505, 50, 150, false},     {0, 0, 0, 0, 0, false},
        {10, -20, -10, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + c.delta);
        player->energy = c.start;
        player->changeEnergy(c.delta);
        EXPECT_EQ(player->energy, c.energy);
        EXPECT_EQ(full()->textureRect.width, c.textureWidth);
        EXPECT_EQ(full()->size, sf::Vector2f(c.drawnWidth, 30));
        EXPECT_EQ(player->outOfEnergy, c.dead);
        EXPECT_EQ(level.gameOver, c.dead);
    }
}

TEST_F(PlayerTest, HeldSteeringKeysPushTheBodySteadily) {
    const float dv = 6.0f * tick.asSeconds() / kPlayerMass;
    struct Case {
        std::set<sf::Keyboard::Key> keys;
        b2Vec2 velocity;
    };
    // Both keys of a diagonal push with full strength, opposite keys cancel, and the arrows, which
    // dash, do not steer. y grows downwards, so W is negative.
    const Case cases[] = {
        {{}, {0, 0}},
        {{sf::Keyboard::W}, {0, -dv}},
        {{sf::Keyboard::S}, {0, dv}},
        {{sf::Keyboard::A}, {-dv, 0}},
        {{sf::Keyboard::D}, {dv, 0}},
        {{sf::Keyboard::W, sf::Keyboard::D}, {dv, -dv}},
        {{sf::Keyboard::W, sf::Keyboard::S}, {0, 0}},
        {{sf::Keyboard::Up, sf::Keyboard::Right}, {0, 0}},
    };
    for (const Case& c : cases) {
        player->body->SetLinearVelocity(b2Vec2(0, 0));
        held = c.keys;
        runTicks(1);
        const b2Vec2 v = player->body->GetLinearVelocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-6);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-6);
    }
    // Every tick costs 0.5, whatever is held.
    EXPECT_EQ(player->energy, 1000.f - 0.5f * std::size(cases));
}

TEST_F(PlayerTest, DashSpeedIsCappedAtTheReachAndCarriesAGravityTerm) {
    // pixelToMeter 80, gravity 3: 5 m away gives v = 2.5 m, 1 m away v = 1 m.
    struct Case {
        sf::Vector2f offset;
        b2Vec2 velocity;
    };
    // Velocity is (direction + (m / distance) * 3 * 0.1 downwards) * m * 10, with m the distance
    // capped at 2.5. Five metres to the right give x = 25 and y = 0.5 * 0.3 * 25 = 3.75; three
    // metres up give y = (-1 + 0.25) * 25 = -18.75.
    const Case cases[] = {
        {{400, 0}, {25, (0 + 0.5f * 3 * 0.1f) * 2.5f * 10}},
        {{80, 0}, {10, (0 + 1.f * 3 * 0.1f) * 1.f * 10}},
        {{0, -240}, {0, (-1 + (2.5f / 3) * 3 * 0.1f) * 2.5f * 10}},
        {{-80, 0}, {-10, 3.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset.x + c.offset.y);
        Target* target = addTarget(c.offset);
        const float energy = player->energy;
        const sf::Keyboard::Key arrow = c.offset.x > 0   ? sf::Keyboard::Right
                                        : c.offset.x < 0 ? sf::Keyboard::Left
                                                         : sf::Keyboard::Up;
        pressWith({arrow});
        EXPECT_EQ(player->getLastTarget(), target);
        const b2Vec2 v = player->body->GetLinearVelocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-4);
        EXPECT_EQ(player->cooldown, 0.3f);
        EXPECT_EQ(player->energy, energy - 50);
        // The target has to be gone before the next case, or it could be found again; the tick
        // removes it. That tick also moves the player at dash speed, so its velocity is set back
        // to zero.
        target->dead = true;
        runTicks(1);
        player->body->SetLinearVelocity(b2Vec2(0, 0));
    }
}

TEST_F(PlayerTest, RightDashSkipsTheAnimalUpAndToTheRightAt296Degrees) {
    Target* ahead = addTarget({100, 0});
    Target* above = addTarget({50, -100});
    pressWith({sf::Keyboard::Right});
    EXPECT_EQ(player->getLastTarget(), ahead);
    (void)above;
}

// No tick runs between the presses, so both targets stay 1 m and 2 m away. Near is taken first,
// then barred as the last target, which leaves far; after that far is barred and near is open
// again.
TEST_F(PlayerTest, DashNeverAimsAtTheLastTarget) {
    Target* near = addTarget({80, 0});
    Target* far = addTarget({160, 0});
    pressWith({sf::Keyboard::Right});
    EXPECT_EQ(player->getLastTarget(), near);
    pressWith({sf::Keyboard::Right});
    EXPECT_EQ(player->getLastTarget(), far);
    pressWith({sf::Keyboard::Right});
    EXPECT_EQ(player->getLastTarget(), near);

    // The only candidate is the last target: a miss, which kicks and keeps the last target.
    far->render = false;
    player->body->SetLinearVelocity(b2Vec2(0, 0));
    pressWith({sf::Keyboard::Right});
    EXPECT_EQ(player->getLastTarget(), near);
    // A miss sets the longer cooldown of 0.7 where a hit sets 0.3. The kick is an impulse of 10,
    // so the speed is 10 / 0.25 = 40 m/s.
    EXPECT_EQ(player->cooldown, 0.7f);
    EXPECT_NEAR(player->body->GetLinearVelocity().x, 10 / kPlayerMass, 1e-4);
}

TEST_F(PlayerTest, LastTargetIsForgottenWhenItIsDestroyed) {
    Target* target = addTarget({80, 0});
    pressWith({sf::Keyboard::Right});
    ASSERT_EQ(player->getLastTarget(), target);
    target->dead = true;
    runTicks(1);
    EXPECT_EQ(player->getLastTarget(), nullptr);
    // A new node, possibly at the old one's address, is a target again.
    Target* next = addTarget({80, 0});
    pressWith({sf::Keyboard::Right});
    EXPECT_EQ(player->getLastTarget(), next);
}

TEST_F(PlayerTest, UpAndLeftWithNothingFoundKickBothWaysForHundredEnergy) {
    // Only a target above: Up+Left searches the Left box and window, so it is not seen.
    Target* above = addTarget({0, -100});
    pressWith({sf::Keyboard::Up, sf::Keyboard::Left});
    EXPECT_EQ(player->getLastTarget(), nullptr);
    // Two kicks, one for each arrow, at 50 apiece: 1000 - 100 = 900, and -40 m/s on each axis.
    EXPECT_EQ(player->energy, 900.f);
    EXPECT_EQ(player->cooldown, 0.7f);
    const b2Vec2 v = player->body->GetLinearVelocity();
    EXPECT_NEAR(v.x, -10 / kPlayerMass, 1e-4);
    EXPECT_NEAR(v.y, -10 / kPlayerMass, 1e-4);
    (void)above;
}

TEST_F(PlayerTest, KeyPressesDoNothingDuringTheCooldownOrWithoutArrows) {
    addTarget({80, 0});
    struct Case {
        float cooldown;
        std::set<sf::Keyboard::Key> keys;
        bool dashes;
    };
    // The cooldown has to be below zero: exactly 0 still refuses, -0.001 passes. A refused press
    // leaves energy, target and cooldown as they were, so the cases can share one player, with the
    // one that dashes at the end.
    const Case cases[] = {
        {0.f, {sf::Keyboard::Right}, false},
        {0.2f, {sf::Keyboard::Right}, false},
        {-0.001f, {}, false},
        {-0.001f, {sf::Keyboard::D, sf::Keyboard::Space}, false},
        {-0.001f, {sf::Keyboard::Right}, true},
    };
    for (const Case& c : cases) {
        player->cooldown = c.cooldown;
        held = c.keys;
        player->onKeyPressed();
        EXPECT_EQ(player->energy, c.dashes ? 950.f : 1000.f);
        EXPECT_EQ(player->getLastTarget() != nullptr, c.dashes);
        EXPECT_EQ(player->cooldown, c.dashes ? 0.3f : c.cooldown);
    }
}

// The distance is 0, so dividing by it for a direction would give NaN and spoil the position at
// the next step. The target still counts as hit, with a velocity of zero.
TEST_F(PlayerTest, DashAtATargetOnThePlayerItselfStaysFinite) {
    addTarget({0, 0});
    pressWith({sf::Keyboard::Right});
    ASSERT_NE(player->getLastTarget(), nullptr);
    const b2Vec2 v = player->body->GetLinearVelocity();
    EXPECT_EQ(v, b2Vec2(0, 0));
    runTicks(1);
    EXPECT_TRUE(player->body->GetPosition().IsValid());
}

// Takes a pickup's part: spends the player's energy from inside the physics step.
class DeadlyPickup : public PreSolveHandler {
public:
    explicit DeadlyPickup(Player* player) : player(player) {}
    void preSolve(b2Contact* contact, const b2Manifold*) override {
        // Box2D calls preSolve in the middle of a step, while the world is locked and bodies may
        // not be enabled or disabled; a death here has to put those changes off.
        lockedDuringCall = player->world->physics->IsLocked();
        if (!player->outOfEnergy) {
            player->changeEnergy(-5000);
        }
        // Disabling the contact holds for this step and keeps the overlapping bodies from being
        // pushed apart.
        contact->SetEnabled(false);
    }
    Player* player;
    bool lockedDuringCall = false;
};

// The order within one tick: the step kills the player, the body switches follow once the world is
// unlocked, and then the player's update hides it. An idle death happens in that update itself and
// so hides the player one tick later.
TEST_F(PlayerTest, DeathInsideThePhysicsStepSwitchesBodiesRightAfterIt) {
    Node* smoketrail = player->findChild("smoketrail");
    Node* death = player->findChild("death");
    Node* over = level.ui->findChild("over");
    // A dynamic object overlapping the player, so that the next step touches it.
    auto* object = new Target(&level, playerPixels(), GameNodeType::Object);
    object->body->SetType(b2_dynamicBody);
    level.addChild(object);
    DeadlyPickup pickup(player);
    level.preSolveHandlers.push_back(&pickup);

    runTicks(1);
    // The level holds a plain pointer to this local object, so it goes out of the list before the
    // object ends.
    level.preSolveHandlers.remove(&pickup);

    EXPECT_TRUE(pickup.lockedDuringCall);
    EXPECT_TRUE(player->outOfEnergy);
    EXPECT_TRUE(level.gameOver);
    EXPECT_TRUE(death->active);
    EXPECT_TRUE(death->body->IsEnabled());
    EXPECT_FALSE(smoketrail->active);
    EXPECT_FALSE(smoketrail->body->IsEnabled());
    EXPECT_TRUE(over->body->IsEnabled());
    // The player's own update in that tick already finds it out of energy.
    EXPECT_FALSE(player->render);
    EXPECT_FALSE(player->body->IsEnabled());
    runTicks(2);
}

TEST_F(PlayerTest, PlayerWithoutBodyStillDrainsAndDies) {
    // Built directly and not from the fixture, it has no body; with every key held, a dash would
    // start if a body were not needed.
    auto* bodiless = new Player(&level);
    bodiless->keyHeld = [](sf::Keyboard::Key) { return true; };
    level.addChild(bodiless);
    addTarget({80, 0});
    bodiless->cooldown = -1;
    bodiless->onKeyPressed();
    EXPECT_EQ(bodiless->energy, 1000.f);
    EXPECT_EQ(bodiless->getLastTarget(), nullptr);
    bodiless->energy = 0.25f;
    runTicks(1);
    EXPECT_TRUE(bodiless->outOfEnergy);
    EXPECT_TRUE(level.gameOver);
    runTicks(1);
    EXPECT_FALSE(bodiless->render);
}

TEST_F(PlayerTest, PlayerInAPlainWorldWithoutOverlayDiesQuietly) {
    World world(nullptr);
    auto* lone = new Player(&world);
    world.addChild(lone);
    StderrCapture capture;
    // Goes from 1000 to -1000 at one stroke. This world is no Level and has no overlay to show the
    // end on, and that must neither fail nor print a word.
    lone->changeEnergy(-2000);
    world.update(tick);
    world.update(tick);
    EXPECT_TRUE(lone->outOfEnergy);
    EXPECT_FALSE(lone->render);
    EXPECT_EQ(capture.text(), "");
}

TEST(PlayerKeyListenerTest, KeyPressEventsReachTheDashAndTheListenerLeavesWithThePlayer) {
    FakeTickClock clock;
    Application app(&clock);
    const std::size_t before = app.keyListeners.size();
    {
        Level level(&app);
        // The level listens for its restart keys; the player adds its own listener.
        const std::size_t withLevel = app.keyListeners.size();
        Json::Value levelJson;
        ASSERT_TRUE(loadJsonFile(fixturePath("game/player/level.json"), levelJson));
        level.load(levelJson);
        Json::Value json;
        ASSERT_TRUE(loadJsonFile(fixturePath("game/player/player.json"), json));
        auto* player = static_cast<Player*>(createNodeOfType<Player>(json, &level));
        level.addChild(player);
        ASSERT_EQ(app.keyListeners.size(), withLevel + 1);
        EXPECT_EQ(app.keyListeners.back(), player->keyListener.get());
        player->keyHeld = [](sf::Keyboard::Key key) { return key == sf::Keyboard::Left; };
        player->cooldown = -1;

        sf::Event press;
        press.type = sf::Event::KeyPressed;
        // The event's own key is Space: the press merely sets off the dash, and the held Left
        // arrow gives the way.
        press.key = {sf::Keyboard::Space, false, false, false, false};
        app.handleEvent(press);
        // Nothing to the left: a miss kick.
        EXPECT_EQ(player->energy, 950.f);
        EXPECT_LT(player->body->GetLinearVelocity().x, 0.f);
    }
    EXPECT_EQ(app.keyListeners.size(), before);
}

} // namespace
