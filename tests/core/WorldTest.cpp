/*
 * Loads a World's settings from JSON and drives it with real Box2D bodies. One update steps the
 * physics, which calls the contact handlers, then runs the changes queued with afterStep, then
 * lets the nodes sync from their bodies. Bodies are in metres and nodes show them in pixels, 80 to
 * the metre unless the JSON says otherwise. Nodes are created with new and handed over by
 * addChild; the world deletes them, so the tests never do.
 */
#include "engine/core/World.h"
#include "support/RecordingNode.h"
#include "support/TestSupport.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zeph;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);

TEST(WorldLoadTest, GravityForms) {
    struct Case {
        const char* json;
        b2Vec2 gravity;
    };
    // A missing element or key counts as 0. A value that is neither array nor object gives zero
    // gravity, and load still returns true.
    const Case cases[] = {
        {R"({})", {0, 0}},
        {R"({"gravity": [0]})", {0, 0}},
        {R"({"gravity": [1.5, 9.8]})", {1.5f, 9.8f}},
        {R"({"gravity": {"y": 9.8}})", {0, 9.8f}},
        {R"({"gravity": 12})", {0, 0}},
        {R"({"gravity": "down"})", {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        World world(nullptr);
        Json::Value json = parseJson(c.json);
        EXPECT_TRUE(world.load(json));
        EXPECT_EQ(world.physics->GetGravity(), c.gravity);
    }
}

TEST(WorldLoadTest, SizeForms) {
    struct Case {
        const char* json;
        sf::Vector2f size;
    };
    // Missing parts are filled with 0 here too: [300] becomes (300, 0).
    const Case cases[] = {
        {R"({})", {0, 0}},
        {R"({"size": [1024, 576]})", {1024, 576}},
        {R"({"size": [300]})", {300, 0}},
        {R"({"size": {"y": 20}})", {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        World world(nullptr);
        Json::Value json = parseJson(c.json);
        world.load(json);
        EXPECT_EQ(world.size, c.size);
    }
}

TEST(WorldLoadTest, PixelToMeterScalesWhatBodiesShow) {
    struct Case {
        const char* json;
        sf::Vector2f shown;
    };
    // The body sits at (2, 1) metres: 80 pixels to the metre show (160, 80), 40 show (80, 40).
    const Case cases[] = {
        {R"({})", {160, 80}},
        {R"({"pixelToMeter": 40})", {80, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        World world(nullptr);
        Json::Value json = parseJson(c.json);
        world.load(json);
        auto* node = new Node(&world);
        world.addChild(node);
        // A b2BodyDef is static unless told otherwise, so the step leaves the body where it is and
        // only the scaling shows.
        b2BodyDef def;
        def.position = {2, 1};
        node->body = world.physics->CreateBody(&def);
        world.update(tick);
        EXPECT_EQ(node->bodyPosition, c.shown);
        EXPECT_EQ(node->getWorldPosition(), c.shown);
    }
}

TEST(WorldLoadTest, UnusablePixelToMeterKeepsTheDefaultWithOneLine) {
    const std::string notPositive =
        "Key 'pixelToMeter' should be a positive number, using the default\n";
    const std::pair<const char*, std::string> cases[] = {
        {R"({"pixelToMeter": 0})", notPositive},
        {R"({"pixelToMeter": -3})", notPositive},
        {R"({"pixelToMeter": "big"})",
         "Key 'pixelToMeter' should be a number, using the default\n"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        World world(nullptr);
        // Starts from a value that is not the default, so the check for 80 proves that load writes
        // the default rather than leaving the field alone.
        world.pixelToMeter = 20;
        Json::Value json = parseJson(text);
        StderrCapture capture;
        world.load(json);
        EXPECT_EQ(world.pixelToMeter, 80.f);
        EXPECT_EQ(capture.text(), message);
    }
}

TEST(WorldTest, StepsItsPhysicsBeforeTheChildrenSyncFromTheirBodies) {
    World world(nullptr);
    world.physics->SetGravity({0, 10});
    auto* node = new Node(&world);
    world.addChild(node);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    node->body = world.physics->CreateBody(&def);
    // Without a fixture there is no shape to derive a mass from, so it is set directly: 1 kg,
    // centred, no rotational inertia.
    b2MassData mass{1, {0, 0}, 0};
    node->body->SetMassData(&mass);
    // 10 m/s² over 1/60 s is about 0.167 m/s, or 13.33 pixels per second. Had the node synced
    // before the step, it would still show 0.
    world.update(tick);
    // The staged velocity already holds the result of this tick's step.
    EXPECT_NEAR(node->bodyVelocity.y, 10 * tick.asSeconds() * 80, 1e-3);
}

// A world with two overlapping dynamic boxes, so that the next step reports a contact.
class ContactTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The boxes are 1 m wide and their centres 0.1 m apart, so they overlap from the first
        // step.
        a = addBox({0, 0});
        b = addBox({0.1f, 0});
    }
    Node* addBox(b2Vec2 position) {
        auto* node = new Node(&world);
        world.addChild(node);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = position;
        // Lets code that is handed only the body find its node.
        def.userData.pointer = reinterpret_cast<uintptr_t>(node);
        node->body = world.physics->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        node->body->CreateFixture(&box, 1.f);
        return node;
    }
    World world{nullptr};
    Node* a = nullptr;
    Node* b = nullptr;
};

struct CountingHandler : PreSolveHandler, ContactHandler, PostSolveHandler {
    void preSolve(b2Contact*, const b2Manifold*) override { ++preSolves; }
    // The conditional yields the member itself, not a copy, so the increment lands in begins or
    // ends.
    void contact(b2Contact*, bool begin) override { ++(begin ? begins : ends); }
    void postSolve(b2Contact*, const b2ContactImpulse*) override { ++postSolves; }
    int preSolves = 0, begins = 0, ends = 0, postSolves = 0;
};

// Removes itself from its list on its first call.
struct LeavingHandler : PreSolveHandler, ContactHandler {
    explicit LeavingHandler(World& world) : world(world) {}
    void preSolve(b2Contact*, const b2Manifold*) override {
        ++calls;
        // This runs while the world is walking the list, so that walk has to survive losing the
        // entry it is on.
        world.preSolveHandlers.remove(this);
    }
    void contact(b2Contact*, bool) override {
        ++calls;
        world.contactHandlers.remove(this);
    }
    World& world;
    int calls = 0;
};

TEST_F(ContactTest, CallbacksReachTheirListsAndAHandlerMayRemoveItself) {
    CountingHandler counter;
    LeavingHandler leaving(world);
    // The leaving handler stands first, so the counts of the second one also show that a removal
    // does not make the walk skip its successor.
    world.preSolveHandlers = {&leaving, &counter};
    world.contactHandlers = {&leaving, &counter};
    world.postSolveHandlers = {&counter};
    world.update(tick);
    EXPECT_EQ(counter.begins, 1);
    // Pre-solve and post-solve can come more than once in a step, so only a lower bound is
    // certain; a touch begins once.
    EXPECT_GE(counter.preSolves, 1);
    EXPECT_GE(counter.postSolves, 1);
    // One call from each of the two lists it stood in.
    EXPECT_EQ(leaving.calls, 2);
    EXPECT_EQ(world.preSolveHandlers.asList(), std::list<PreSolveHandler*>{&counter});
    EXPECT_EQ(world.contactHandlers, std::list<ContactHandler*>{&counter});

    // SetTransform reports nothing by itself; the next step finds the boxes apart and ends the
    // contact.
    b->body->SetTransform({5, 0}, 0);
    world.update(tick);
    EXPECT_EQ(counter.ends, 1);
}

// Does from a pre-solve handler what the physics library forbids during a step.
struct DisablingHandler : PreSolveHandler {
    explicit DisablingHandler(World& world, Node* target) : world(world), target(target) {}
    void preSolve(b2Contact* contact, const b2Manifold*) override {
        // Holds for the current step only; Box2D enables the contact again in the next one.
        contact->SetEnabled(false);
        lockedDuringCall = world.physics->IsLocked();
        // The queued lambda captures this, so the handler must live until the step is over.
        world.afterStep([this] {
            ranUnlocked = !world.physics->IsLocked();
            target->body->SetEnabled(false);
            target->body->SetTransform({10, 10}, 0);
            b2BodyDef def;
            created = world.physics->CreateBody(&def);
        });
    }
    World& world;
    Node* target;
    bool lockedDuringCall = false;
    bool ranUnlocked = false;
    b2Body* created = nullptr;
};

TEST_F(ContactTest, ChangesQueuedFromAHandlerRunRightAfterTheStepInTheSameTick) {
    DisablingHandler handler(world, b);
    world.preSolveHandlers.push_back(&handler);
    // The queue runs between the step and the sync, so the body moved to (10, 10) metres shows at
    // (800, 800) pixels within this one update.
    world.update(tick);
    EXPECT_TRUE(handler.lockedDuringCall);
    EXPECT_TRUE(handler.ranUnlocked);
    EXPECT_FALSE(b->body->IsEnabled());
    EXPECT_EQ(b->body->GetPosition(), b2Vec2(10, 10));
    ASSERT_NE(handler.created, nullptr);
    // The node saw the moved body in the same tick.
    EXPECT_EQ(b->bodyPosition, sf::Vector2f(800, 800));
    world.physics->DestroyBody(handler.created);
}

TEST(WorldTest, AfterStepOutsideAStepRunsAtOnce) {
    World world(nullptr);
    bool ran = false;
    // No update follows, so ran can only become true inside this call.
    world.afterStep([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// Reads its body as it goes, and notes whether its World still offered a physics world.
struct BodyReadingNode : Node {
    BodyReadingNode(World* world, std::vector<float>& positions, int& physicsSeen)
        : Node(world), positions(positions), physicsSeen(physicsSeen) {}
    ~BodyReadingNode() override {
        positions.push_back(body->GetPosition().x);
        // Counts the nodes that could still reach the physics world while being destroyed; the
        // test expects none, although their bodies must still be readable.
        physicsSeen += world->physics != nullptr ? 1 : 0;
    }
    // References, because the results are read after the nodes are gone.
    std::vector<float>& positions;
    int& physicsSeen;
};

TEST(WorldTest, DeletingAWorldDeletesItsNodesWhileTheirBodiesStillExist) {
    Journal journal;
    std::vector<float> positions;
    int physicsSeen = 0;
    auto* world = new World(nullptr);
    auto* parent = new RecordingNode(world, "parent", &journal);
    world->addChild(parent);
    for (int i = 0; i < 3; ++i) {
        auto* child = new BodyReadingNode(world, positions, physicsSeen);
        parent->addChild(child);
        b2BodyDef def;
        // The x position marks each child, so the recorded list also shows that children are
        // deleted in the order they were added.
        def.position.Set(static_cast<float>(i), 0.f);
        child->body = world->physics->CreateBody(&def);
    }
    // The sanitizer builds and valgrind catch a body read after it was freed.
    delete world;
    EXPECT_EQ(journal.lines.size(), 1u);
    EXPECT_EQ(positions, (std::vector<float>{0.f, 1.f, 2.f}));
    // The bodies go with the physics world, in one piece, after the nodes.
    EXPECT_EQ(physicsSeen, 0);
}

TEST(WorldTest, DeletingAWorldTellsNoHandlerOfContactsEnding) {
    CountingHandler counter;
    auto world = std::make_unique<World>(nullptr);
    world->contactHandlers.push_back(&counter);
    for (float x : {0.f, 0.5f}) {
        auto* node = new Node(world.get());
        world->addChild(node);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(x, 0.f);
        node->body = world->physics->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        node->body->CreateFixture(&box, 1.f);
    }
    world->update(tick);
    // Without a live contact at this point, a count of zero ends would prove nothing.
    ASSERT_EQ(counter.begins, 1);
    // Destroying a touching body through DestroyBody would report the contact's end; tearing down
    // the whole physics world must not.
    world.reset();
    EXPECT_EQ(counter.ends, 0);
}

} // namespace
