// Falling objects, animals and power-ups on a real level with real physics steps: falling,
// removal, the pre-solve pickups and what each kind of pickup does.
#include "game/GameObject.h"
#include "engine/scene/NodeFactory.h"
#include "game/Animal.h"
#include "game/GameNodeType.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "support/TestSupport.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace zeph;
using namespace zeph::game;

namespace {

// Drives falling objects through a level in steps of a sixtieth of a second. Nodes are built from
// JSON by the factory and handed to the level, which deletes them in an update once they are dead,
// so a test may use a node pointer only until then. Some tests let a pickup arise from a contact
// in the physics step; others call onPlayerContact directly to look at its effects without needing
// bodies that touch. Tests that run several cases on one level mark their nodes dead and update
// once more where leftovers would disturb the next case.
const sf::Time tick = sf::seconds(1.0f / 60);

// A falling object that counts its pickups.
class CountingObject : public GameObject {
public:
    using GameObject::GameObject;
    // Counts the call, then runs the real pickup, so a test can check both how often it happened
    // and what it did.
    void onPlayerContact(Node* player) override {
        ++pickups;
        GameObject::onPlayerContact(player);
    }
    int pickups = 0;
};

// googletest builds a new fixture for each test, so the score, the timers and the list of
// pre-solve handlers start afresh every time.
class GameObjectTest : public testing::Test {
protected:
    void SetUp() override {
        registerGameNodeTypes();
        // Without gravity, objects stay where a test puts them, and the player's speed changes
        // only through what the test examines. The test of the falling speed sets its own gravity.
        Json::Value settings = parseJson(R"({"size": [1024, 576], "gravity": [0, 0]})");
        level.load(settings);
    }

    // A node built from `json` by the factory and attached to the level.
    template <class T = Node> T* add(const std::string& json) {
        // The factory returns a raw pointer and addChild passes the node on to the level, so
        // callers must not delete it. If the node turns out to have another class, the caller gets
        // null, but the node is already a child of the level.
        Node* node = createNode(&level, parseJson(json));
        EXPECT_NE(node, nullptr) << json;
        if (node == nullptr) {
            return nullptr;
        }
        level.addChild(node);
        auto* typed = dynamic_cast<T*>(node);
        EXPECT_NE(typed, nullptr) << json;
        return typed;
    }

    // A player at (x, y) pixels, a 20-pixel circle, that never sees a key held.
    Player* addPlayer(float x, float y, const std::string& children = "[]") {
        // `children` is pasted in as JSON text, so it must be a complete array, brackets included.
        auto* player = add<Player>(R"({"type": "player", "identifier": "player", "position": [)" +
                                   std::to_string(x) + ", " + std::to_string(y) +
                                   R"(], "body": {"shapes": [{"type": "circle", "radius": 20}]},
                                      "children": )" +
                                   children + "}");
        // Replacing keyHeld keeps the real keyboard from steering the player during a test.
        if (player != nullptr) {
            player->keyHeld = [](sf::Keyboard::Key) { return false; };
        }
        return player;
    }

    // Finds the contact in either order, since Box2D decides which fixture becomes A. The list
    // also holds pairs whose bounding boxes merely overlap, so callers still have to ask
    // IsTouching. Look the contact up again after each step, because Box2D may destroy it when the
    // shapes part.
    static b2Contact* contactBetween(b2World& physics, const b2Body* a, const b2Body* b) {
        for (b2Contact* contact = physics.GetContactList(); contact != nullptr;
             contact = contact->GetNext()) {
            const b2Body* first = contact->GetFixtureA()->GetBody();
            const b2Body* second = contact->GetFixtureB()->GetBody();
            if ((first == a && second == b) || (first == b && second == a)) {
                return contact;
            }
        }
        return nullptr;
    }

    Level level{nullptr};
};

// The inactive "death" child decides what a pickup does: with it, the object is hidden and the
// child switched on; without it, the object is marked dead and removed.
const char* const kBox = R"({"type": "object", "size": [40, 40], "position": [160, 100],
    "body": {"shapes": [{"type": "box", "width": 40, "height": 40}]},
    "children": [{"type": "node", "identifier": "death", "active": false}]})";

TEST_F(GameObjectTest, OnePickupPerObjectWithTheContactDisabledAndThePlayerBraked) {
    Player* player = addPlayer(100, 100);
    Json::Value description = parseJson(kBox);
    // CountingObject has no type name of its own, so it is created directly by class instead of
    // through createNode.
    auto* object =
        static_cast<CountingObject*>(createNodeOfType<CountingObject>(description, &level));
    ASSERT_NE(object, nullptr);
    level.addChild(object);
    player->body->SetLinearVelocity(b2Vec2(6, 0));

    int pickupTick = 0;
    // Ticks count from 1 so that 0 can mean no pickup yet. At 6 m/s the player covers 0.1 m a
    // tick, which gives it at most 4 m to reach the object.
    for (int i = 1; i <= 40 && pickupTick == 0; ++i) {
        level.update(tick);
        if (object->pickups > 0) {
            pickupTick = i;
        }
    }
    ASSERT_GT(pickupTick, 0) << "the player reaches the object";
    EXPECT_FALSE(object->render);
    EXPECT_TRUE(object->findChild("death")->active);
    EXPECT_FLOAT_EQ(player->body->GetLinearVelocity().x, 0.6f) << "braked to a tenth";
    EXPECT_FLOAT_EQ(player->body->GetLinearVelocity().y, 0.f);

    // The player keeps passing through the hidden object for many steps.
    for (int i = 0; i < 20; ++i) {
        // Box2D enables a touching contact again in every step, so disabling it once at the pickup
        // would not be enough: the handler has to do it each time. At 0.6 m/s these 20 ticks move
        // the player only about 0.2 m, so the two still overlap.
        level.update(tick);
        b2Contact* contact = contactBetween(*level.physics, player->body, object->body);
        ASSERT_NE(contact, nullptr);
        ASSERT_TRUE(contact->IsTouching());
        EXPECT_FALSE(contact->IsEnabled()) << "no collision response";
    }
    EXPECT_EQ(object->pickups, 1);
    EXPECT_FLOAT_EQ(player->body->GetLinearVelocity().x, 0.6f) << "neither pushed nor braked again";
    EXPECT_FALSE(object->dead);
}

// The boxes are 40 pixels wide and 10 apart, so they touch from the first step. An object's
// handler must react to the player alone; otherwise objects would pick each other up or fall
// through one another.
TEST_F(GameObjectTest, ContactsWithOtherBodiesAreLeftAlone) {
    auto* first = add<GameObject>(kBox);
    auto* second = add<GameObject>(R"({"type": "object", "size": [40, 40], "position": [170, 100],
        "body": {"shapes": [{"type": "box", "width": 40, "height": 40}]}})");
    level.update(tick);
    b2Contact* contact = contactBetween(*level.physics, first->body, second->body);
    ASSERT_NE(contact, nullptr);
    EXPECT_TRUE(contact->IsTouching());
    EXPECT_TRUE(contact->IsEnabled());
    EXPECT_TRUE(first->render);
    EXPECT_TRUE(second->render);
}

TEST_F(GameObjectTest, PickedUpObjectWithoutDeathChildIsRemoved) {
    Player* player = addPlayer(160, 100);
    add<GameObject>(R"({"type": "object", "size": [40, 40], "position": [160, 100],
        "body": {"shapes": [{"type": "box", "width": 40, "height": 40}]}})");
    // The single handler belongs to the object, as the player registers none. This makes the empty
    // list after the update meaningful.
    ASSERT_EQ(level.preSolveHandlers.size(), 1u);
    // Picked up in the step, then deleted in the same tick's update of the level's children.
    level.update(tick);
    EXPECT_EQ(level.children, std::list<Node*>{player});
    EXPECT_TRUE(level.preSolveHandlers.empty()) << "the handler left with the object";
}

// The speed is gravity times the tick times 80: gravity 3 gives 3 * 80 / 60 = 4 and gravity 6
// gives 8. It is the same after each of three ticks, so it is set rather than accumulated, and
// neither damping nor density alters it. Box2D applies no gravity to kinematic bodies, so their
// speed has to come from the object itself.
TEST_F(GameObjectTest, FallsAtTheGravityBoundSpeed) {
    struct Case {
        float gravity;
        const char* body;
        float expected;
    };
    const Case cases[] = {
        {3.f, "dynamic", tick.asSeconds() * 3.f * 80.f}, // about 4 m/s
        {6.f, "dynamic", tick.asSeconds() * 6.f * 80.f},
        {3.f, "kinematic", tick.asSeconds() * 3.f * 80.f},
        {3.f, "static", 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " at " + std::to_string(c.gravity));
        level.physics->SetGravity(b2Vec2(0, c.gravity));
        auto* object = add<GameObject>(
            std::string(R"({"type": "object", "size": [40, 40], "position": [100, 100],
                "body": {"type": ")") +
            c.body + R"(", "linearDamping": 3, "shapes": [{"type": "box", "density": 5}]}})");
        // Starting from rest shows that the update sets the speed, whatever the body was given at
        // creation.
        object->body->SetLinearVelocity(b2Vec2(0, 0));
        for (int i = 0; i < 3; ++i) {
            level.update(tick);
            EXPECT_EQ(object->body->GetLinearVelocity(), b2Vec2(0, c.expected));
        }
        object->dead = true;
        level.update(tick);
    }
}

TEST_F(GameObjectTest, RemovedOnceBelowTwiceItsHeightUnderTheLevel) {
    struct Case {
        const char* position;
        const char* body;
        bool dead;
    };
    // 40 pixels high in a level 576 pixels high: the limit is y = 656.
    const Case cases[] = {
        {"[10, 656]", "", false},
        {"[10, 657]", "", true},
        {"[10, 650]", R"(, "body": {"type": "static"})", false},
        {"[10, 660]", R"(, "body": {"type": "static"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + c.body);
        auto* object = add<GameObject>(std::string(R"({"type": "object", "size": [40, 40],
            "position": )") + c.position +
                                       c.body + "}");
        level.update(tick);
        // An object that finds itself too low during its own update is only marked and still
        // exists here; the next update deletes it. One picked up in the physics step is already
        // marked when the children are updated, and so goes in the same tick.
        EXPECT_EQ(bool(object->dead), c.dead);
        object->dead = true;
        level.update(tick);
        ASSERT_TRUE(level.children.empty());
    }
}

TEST_F(GameObjectTest, PointsAndEnergyKeys) {
    struct Case {
        const char* keys;
        std::int32_t points;
        float energy;
        std::string messages;
    };
    const Case cases[] = {
        {"", 10, 100.f, ""},
        {R"(, "points": 25, "energy": 12.7)", 25, 12.f, ""},
        {R"(, "points": -5, "energy": 0)", -5, 0.f, ""},
        {R"(, "energy": -3.5)", 10, 0.f, "Key 'energy' should not be negative, using 0\n"},
        {R"(, "energy": -0.5)", 10, 0.f, ""},
        {R"(, "energy": 5e9)", 10, 4294967295.f, "Key 'energy' is beyond 4294967295, using that\n"},
        {R"(, "energy": "lots")", 10, 100.f,
         "Key 'energy' should be a number, using the default\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The capture has to start before the animal is created, because the messages appear while
        // its keys are read.
        StderrCapture capture;
        auto* animal = add<Animal>(std::string(R"({"type": "animal")") + c.keys + "}");
        ASSERT_NE(animal, nullptr);
        EXPECT_EQ(animal->points, c.points);
        EXPECT_EQ(animal->energy, c.energy);
        EXPECT_EQ(capture.text(), c.messages);
        EXPECT_EQ(animal->getType(), GameNodeType::Animal);
    }
}

// The 500 energy gains 12 and becomes 512, and the remaining cooldown of 0.5 drops to 0, so the
// player can dash again at once.
TEST_F(GameObjectTest, EatingGivesScoreEnergyAndAFreshDash) {
    Player* player = addPlayer(100, 100);
    player->energy = 500;
    player->cooldown = 0.5f;
    auto* animal = add<Animal>(R"({"type": "animal", "points": 7, "energy": 12.7})");
    animal->onPlayerContact(player);
    EXPECT_EQ(level.score, 7u);
    EXPECT_EQ(player->energy, 512.f) << "12.7 gives 12";
    EXPECT_EQ(player->eatenCount, 1);
    EXPECT_EQ(player->cooldown, 0.f);
    EXPECT_FALSE(animal->render);
    EXPECT_TRUE(animal->dead) << "no death child";
}

TEST_F(GameObjectTest, TheSecondEatenAnimalRemovesTheGuide) {
    Player* player = addPlayer(100, 100, R"([{"type": "node", "identifier": "guide"}])");
    Node* guide = player->findChild("guide");
    ASSERT_NE(guide, nullptr);
    // The first animal leaves the guide alone, the second marks it dead and the third finds it
    // already dead. No update runs inside the loop, so `guide` stays valid; after the update below
    // it must be looked up again by name.
    const bool guideDeadAfter[] = {false, true, true};
    for (bool expected : guideDeadAfter) {
        auto* animal = add<Animal>(R"({"type": "animal"})");
        animal->onPlayerContact(player);
        EXPECT_EQ(bool(guide->dead), expected) << "after animal " << player->eatenCount;
    }
    level.update(tick);
    EXPECT_EQ(player->findChild("guide"), nullptr);
    // Later animals find no guide, and change nothing there.
    add<Animal>(R"({"type": "animal"})")->onPlayerContact(player);
    EXPECT_EQ(player->eatenCount, 4);
    EXPECT_EQ(level.score, 40u);
}

// A missing key means rainbow, but a name that isn't recognised means no effect and a message.
// Names are case-sensitive: "Speed" is not "speed". The type code is the plain object's for every
// kind.
TEST_F(GameObjectTest, PowerUpKinds) {
    struct Case {
        const char* keys;
        PowerUpKind kind;
        std::string messages;
    };
    const Case cases[] = {
        {"", PowerUpKind::rainbow, ""},
        {R"(, "powerup": "rainbow")", PowerUpKind::rainbow, ""},
        {R"(, "powerup": "speed")", PowerUpKind::speed, ""},
        {R"(, "powerup": "Speed")", PowerUpKind::none,
         "Unknown power-up 'Speed', it will start no effect\n"},
        {R"(, "powerup": "")", PowerUpKind::none, "Unknown power-up '', it will start no effect\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        StderrCapture capture;
        auto* powerUp = add<PowerUp>(std::string(R"({"type": "powerup")") + c.keys + "}");
        ASSERT_NE(powerUp, nullptr);
        EXPECT_EQ(powerUp->kind, c.kind);
        EXPECT_EQ(capture.text(), c.messages);
        EXPECT_EQ(powerUp->getType(), GameNodeType::Object);
    }
}

TEST_F(GameObjectTest, PowerUpPickupsStartTheirEffect) {
    struct Case {
        const char* name;
        float rainbowTimer;
        float spawnTimer;
        float speedTimer;
    };
    // Rainbow also sets the spawn timer to 0, while the other kinds leave it at 2. An unknown kind
    // starts no timer, yet it still prints the line, hides the power-up and brakes the player to a
    // tenth.
    const Case cases[] = {
        {"rainbow", 10.f, 0.f, -1.f},
        {"speed", -1.f, 2.f, 10.f},
        {"unknown", -1.f, 2.f, -1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three timers are set again for each case, since the previous one has changed them. A
        // spawn timer of 2 lets the test tell a reset to 0 from no change.
        level.rainbowTimer = -1.f;
        level.speedTimer = -1.f;
        level.spawnTimer = 2.f;
        Player* player = addPlayer(100, 100);
        player->body->SetLinearVelocity(b2Vec2(3, -2));
        StderrCapture quiet;
        auto* powerUp =
            add<PowerUp>(std::string(R"({"type": "powerup", "powerup": ")") + c.name + R"("})");
        testing::internal::CaptureStdout();
        powerUp->onPlayerContact(player);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "POWERUP! YAAY\n");
        EXPECT_EQ(level.rainbowTimer, c.rainbowTimer);
        EXPECT_EQ(level.spawnTimer, c.spawnTimer);
        EXPECT_EQ(level.speedTimer, c.speedTimer);
        EXPECT_FALSE(powerUp->render);
        EXPECT_FLOAT_EQ(player->body->GetLinearVelocity().x, 0.3f);
        EXPECT_FLOAT_EQ(player->body->GetLinearVelocity().y, -0.2f);
        // Both nodes go before the next case, which adds a player and a power-up of its own.
        player->dead = true;
        powerUp->dead = true;
        level.update(tick);
    }
}

// The pickup runs inside the physics step, where switching a body on or off aborts. Here it
// switches on the animal's death body and, through the energy, the player's death sequence
// switches bodies on and off as well; all of it has to wait for the step's end.
TEST_F(GameObjectTest, PickupSwitchingBodiesAndKillingThePlayerInAPhysicsStep) {
    Json::Value ui = parseJson(R"({"ui": [{"type": "node", "identifier": "over", "active": false,
        "body": {"type": "static", "active": false}}]})");
    level.load(ui);
    Node* over = level.ui->findChild("over");
    Player* player = addPlayer(100, 100, R"([
        {"type": "node", "identifier": "smoketrail", "body": {"type": "static"}},
        {"type": "node", "identifier": "death", "active": false,
         "body": {"type": "static", "active": false}}])");
    // The animal lies exactly on the player, so the first physics step already brings the contact.
    auto* animal = add<Animal>(R"({"type": "animal", "energy": 0, "position": [100, 100],
        "body": {"shapes": [{"type": "box", "width": 40, "height": 40}]},
        "children": [{"type": "node", "identifier": "death", "active": false,
                      "body": {"type": "static", "active": false}}]})");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(animal, nullptr);
    Node* animalDeath = animal->findChild("death");
    Node* playerDeath = player->findChild("death");
    Node* smoke = player->findChild("smoketrail");
    // The body has to be off beforehand, or finding it on after the tick would prove nothing.
    ASSERT_FALSE(animalDeath->body->IsEnabled());
    // Below zero already: the animal's energy (0) leaves it there, so the pickup's energy
    // change runs the death sequence inside the step.
    player->energy = -1.f;

    level.update(tick);

    EXPECT_FALSE(animal->render);
    EXPECT_TRUE(animalDeath->active);
    EXPECT_TRUE(animalDeath->body->IsEnabled());
    EXPECT_TRUE(level.gameOver);
    EXPECT_TRUE(player->outOfEnergy);
    EXPECT_TRUE(playerDeath->active);
    EXPECT_TRUE(playerDeath->body->IsEnabled());
    // The smoke trail is switched the other way, from on to off, so both directions have to wait
    // for the end of the step.
    EXPECT_FALSE(smoke->active);
    EXPECT_FALSE(smoke->body->IsEnabled());
    EXPECT_TRUE(over->active);
    EXPECT_TRUE(over->body->IsEnabled());
    EXPECT_EQ(player->eatenCount, 1);
    EXPECT_EQ(level.score, 10u);
    // The player's own update in the same tick switched the creature off.
    EXPECT_FALSE(player->body->IsEnabled());
    EXPECT_FALSE(player->render);

    // Further ticks show that the switch lasts and isn't undone by a later update.
    for (int i = 0; i < 5; ++i) {
        level.update(tick);
    }
    EXPECT_TRUE(animalDeath->body->IsEnabled());
}

// The constructor adds the pre-solve handler to the world it is given, and the destructor takes it
// out again, even for an object that was never added as a child. A handler left behind would be
// called for a deleted object in the next step.
TEST_F(GameObjectTest, ObjectsRegisterWithTheWorldTheyAreCreatedFor) {
    Level other{nullptr};
    {
        GameObject object(&other);
        EXPECT_EQ(other.preSolveHandlers.size(), 1u);
        EXPECT_TRUE(level.preSolveHandlers.empty());
    }
    EXPECT_TRUE(other.preSolveHandlers.empty());
}

} // namespace
