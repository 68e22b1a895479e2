/*
 * Checks that a contact registration keeps a handler in the world's list for as long as it holds
 * the entry, and that bodies and fixtures lead back to their nodes. Recorders write to one shared
 * log while a small physics scene runs for a second, so the order of calls across handlers can be
 * compared. The world's lists hold plain pointers, so the recorders are declared before the world
 * and outlive it.
 */
#include "engine/core/ContactRegistration.h"
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeOf.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <string>
#include <vector>

using namespace zeph;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);

// Writes its name and the two nodes of each contact it is told of into a shared log.
struct Log {
    std::vector<std::string> calls;
};

// One object serves as all three kinds of handler, so a registration made from it needs a cast to
// say which kind, and so which list, is meant.
class Recorder : public ContactHandler, public PreSolveHandler, public PostSolveHandler {
public:
    Recorder(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void contact(b2Contact* contact, bool begin) override {
        record(contact, begin ? "begin" : "end");
    }
    void preSolve(b2Contact* contact, const b2Manifold*) override { record(contact, "pre"); }
    void postSolve(b2Contact* contact, const b2ContactImpulse*) override {
        record(contact, "post");
    }

private:
    void record(b2Contact* contact, const char* what) {
        const Node* a = zeph::nodeOf(contact->GetFixtureA());
        const Node* b = zeph::nodeOf(contact->GetFixtureB());
        // A line ends in "nodes" when both fixtures lead to a node and the two differ, as in "hand
        // begin nodes"; otherwise it ends in a question mark.
        const std::string pair = a != nullptr && b != nullptr && a != b ? "nodes" : "?";
        log.calls.push_back(name + " " + what + " " + pair);
    }
    Log& log;
    std::string name;
};

// A box falling onto the ground: a contact begins within the first second.
void addFallingBox(World& world) {
    // Positive y points down here: the box at 250 falls towards the ground at 300.
    world.physics->SetGravity(b2Vec2(0, 10));
    for (const char* description : {R"({"position": [100, 300], "body": {"type": "static",
              "shapes": [{"type": "box", "width": 400, "height": 20}]}})",
                                    R"({"position": [100, 250], "body": {"type": "dynamic",
              "shapes": [{"type": "box", "width": 20, "height": 20, "density": 1}]}})"}) {
        Node* node = createNode(&world, parseJson(description));
        // A failed assertion returns from this helper alone, not from the test that called it.
        ASSERT_NE(node, nullptr);
        world.addChild(node);
    }
}

void runOneSecond(World& world) {
    for (int i = 0; i < 60; ++i) {
        world.update(tick);
    }
}

bool contains(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(ContactRegistrationTest, EachKindJoinsItsListInOrderAndLeavesWhenItGoes) {
    // The handlers outlive the world: deleting its bodies ends their contacts.
    Log log;
    Recorder byHand(log, "hand");
    Recorder registeredOne(log, "reg");
    World world(nullptr);
    // Entered by hand before the registrations are made, so the registered recorder is expected
    // behind it in each list.
    world.contactHandlers.push_back(&byHand);
    world.preSolveHandlers.push_back(&byHand);
    world.postSolveHandlers.push_back(&byHand);
    {
        zeph::ContactRegistration contact(world, static_cast<ContactHandler&>(registeredOne));
        zeph::ContactRegistration pre(world, static_cast<PreSolveHandler&>(registeredOne));
        zeph::ContactRegistration post(world, static_cast<PostSolveHandler&>(registeredOne));
        EXPECT_TRUE(contact.registered());
        EXPECT_EQ(world.contactHandlers.back(), &registeredOne);
        EXPECT_EQ(world.postSolveHandlers.back(), &registeredOne);
        EXPECT_EQ(world.preSolveHandlers.size(), 2u);

        addFallingBox(world);
        runOneSecond(world);
        // In list order, the hand-made entry first, with the nodes of the contact.
        for (const char* what : {"begin", "pre", "post"}) {
            SCOPED_TRACE(what);
            // The first matching line of each recorder is looked up, and its place in the shared
            // log tells which one was called first.
            const auto hand = std::find(log.calls.begin(), log.calls.end(),
                                        std::string("hand ") + what + " nodes");
            const auto reg = std::find(log.calls.begin(), log.calls.end(),
                                       std::string("reg ") + what + " nodes");
            ASSERT_NE(hand, log.calls.end());
            ASSERT_NE(reg, log.calls.end());
            EXPECT_LT(hand - log.calls.begin(), reg - log.calls.begin());
        }
    }
    // Gone with its registrations; the hand-made entries stay.
    EXPECT_EQ(world.contactHandlers, (std::list<ContactHandler*>{&byHand}));
    EXPECT_EQ(world.postSolveHandlers, (std::list<PostSolveHandler*>{&byHand}));
    EXPECT_EQ(world.preSolveHandlers.size(), 1u);
    log.calls.clear();
    // A contact that lasts gives no further begin, so a second pair is added to produce fresh ones
    // after the log was cleared.
    addFallingBox(world);
    runOneSecond(world);
    EXPECT_TRUE(contains(log.calls, "hand begin nodes"));
    EXPECT_TRUE(contains(log.calls, "hand pre nodes"));
    for (const std::string& call : log.calls) {
        // Searching backwards from position 0 can match only at the start of the line, so this
        // asks that no line begins with the name of the recorder whose registrations are gone.
        EXPECT_EQ(call.rfind("reg ", 0), std::string::npos) << call;
    }
}

TEST(ContactRegistrationTest, MovingHandsTheEntryOnAndResetTakesItOutOnce) {
    Log log;
    Recorder first(log, "first");
    Recorder second(log, "second");
    World world(nullptr);
    zeph::ContactRegistration outer;
    EXPECT_FALSE(outer.registered());
    {
        zeph::ContactRegistration inner(world, static_cast<ContactHandler&>(first));
        // The entry passes to outer, so the end of the block, where inner is destroyed, leaves the
        // handler in the list.
        outer = std::move(inner);
        EXPECT_FALSE(inner.registered());
    }
    EXPECT_EQ(world.contactHandlers, (std::list<ContactHandler*>{&first}));

    // Assigning another registration takes the first handler out.
    outer = zeph::ContactRegistration(world, static_cast<ContactHandler&>(second));
    EXPECT_EQ(world.contactHandlers, (std::list<ContactHandler*>{&second}));
    zeph::ContactRegistration moved(std::move(outer));
    moved.reset();
    // The first reset has already removed the entry, so this one must find nothing to do.
    moved.reset();
    EXPECT_TRUE(world.contactHandlers.empty());
    EXPECT_FALSE(moved.registered());
}

TEST(ContactRegistrationTest, NodeOfNamesTheNodeOfABodyOrFixtureAndNullOtherwise) {
    World world(nullptr);
    Node* node = createNode(&world, parseJson(R"({"body": {"type": "dynamic",
        "shapes": [{"type": "circle", "radius": 5, "density": 1}]}})"));
    ASSERT_NE(node, nullptr);
    world.addChild(node);
    ASSERT_NE(node->body, nullptr);
    EXPECT_EQ(zeph::nodeOf(node->body), node);
    EXPECT_EQ(zeph::nodeOf(node->body->GetFixtureList()), node);
    EXPECT_EQ(zeph::nodeOf(*node->body->GetFixtureList()), node);

    b2BodyDef bare;
    // No user data is set for this body, so there is no node to find.
    b2Body* body = world.physics->CreateBody(&bare);
    EXPECT_EQ(zeph::nodeOf(body), nullptr);
    // A bare nullptr would fit the body and the fixture overloads alike; the cast picks one.
    EXPECT_EQ(zeph::nodeOf(static_cast<b2Body*>(nullptr)), nullptr);
    EXPECT_EQ(zeph::nodeOf(static_cast<b2Fixture*>(nullptr)), nullptr);
    world.physics->DestroyBody(body);
}

} // namespace
