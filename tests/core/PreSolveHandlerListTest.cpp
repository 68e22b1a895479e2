/*
 * Checks which pre-solve handlers a World calls for a contact, in what order, and what a change to
 * the handler list does to later calls. The fixture sets up two pairs of overlapping boxes, and
 * the LoggingHandlers write each call they get into one shared CallLog. A test fills
 * world.preSolveHandlers, steps the physics with world.update and then reads the log one pair at a
 * time through calledFor.
 */
#include "engine/core/World.h"
#include "engine/scene/NodeOf.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace zeph;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);

// Every call of every handler, in call order: the handler's name and the two nodes in contact.
struct CallLog {
    struct Call {
        std::string handler;
        const Node* a;
        const Node* b;
    };
    std::vector<Call> calls;
};

class LoggingHandler : public PreSolveHandler {
public:
    LoggingHandler(std::string name, const Node* owner, CallLog& log)
        : name(std::move(name)), owner(owner), log(log) {}
    void preSolve(b2Contact* contact, const b2Manifold*) override {
        log.calls.push_back(
            {name, zeph::nodeOf(contact->GetFixtureA()), zeph::nodeOf(contact->GetFixtureB())});
        // The call is logged before onCall runs, so a handler that changes the list from inside
        // its own call is still on record.
        if (onCall) {
            onCall();
        }
    }
    // A null owner asks for the contacts of every node; with an owner, only contacts that involve
    // that node are expected.
    const Node* contactOwner() const override { return owner; }

    std::string name;
    const Node* owner;
    CallLog& log;
    std::function<void()> onCall;
};

// Two pairs of overlapping boxes far apart: a with b, c with d.
class PreSolveDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each box is 1 wide, so centres 0.2 apart overlap by 0.8, while the 20 between the pairs
        // rules out a contact across them.
        a = addBox({0, 0});
        b = addBox({0.2f, 0});
        c = addBox({20, 0});
        d = addBox({20.2f, 0});
    }
    Node* addBox(b2Vec2 position) {
        auto* node = new Node(&world);
        world.addChild(node);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = position;
        // Has to be set before CreateBody, which copies the definition into the body.
        def.userData.pointer = reinterpret_cast<uintptr_t>(node);
        node->body = world.physics->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        node->body->CreateFixture(&box, 1.f);
        return node;
    }
    // The handler names called for the contact between `x` and `y`, in call order.
    std::vector<std::string> calledFor(const Node* x, const Node* y) const {
        std::vector<std::string> names;
        for (const CallLog::Call& call : log.calls) {
            // Box2D decides which fixture is A and which is B, so both orders count as the same
            // contact.
            if ((call.a == x && call.b == y) || (call.a == y && call.b == x)) {
                names.push_back(call.handler);
            }
        }
        return names;
    }

    World world{nullptr};
    CallLog log;
    Node* a = nullptr;
    Node* b = nullptr;
    Node* c = nullptr;
    Node* d = nullptr;
};

TEST_F(PreSolveDispatchTest, OwnedHandlersSeeTheirOwnersContactsAndAllKeepListOrder) {
    LoggingHandler ofC("of c", c, log);
    LoggingHandler everything("everything", nullptr, log);
    LoggingHandler ofB("of b", b, log);
    LoggingHandler ofA("of a", a, log);
    world.preSolveHandlers = {&ofC, &everything, &ofB, &ofA};
    world.update(tick);
    ASSERT_FALSE(log.calls.empty());
    const std::vector<std::string> abCalls = calledFor(a, b);
    const std::vector<std::string> cdCalls = calledFor(c, d);
    ASSERT_FALSE(abCalls.empty());
    ASSERT_FALSE(cdCalls.empty());
    // One contact can be dispatched more than once, so the log is compared in groups: six names
    // are checked as 0 to 2 and 3 to 5. "of c" must be missing from each group.
    for (std::size_t i = 0; i < abCalls.size(); i += 3) {
        EXPECT_EQ(std::vector<std::string>(abCalls.begin() + i, abCalls.begin() + i + 3),
                  (std::vector<std::string>{"everything", "of b", "of a"}));
    }
    for (std::size_t i = 0; i < cdCalls.size(); i += 2) {
        EXPECT_EQ(std::vector<std::string>(cdCalls.begin() + i, cdCalls.begin() + i + 2),
                  (std::vector<std::string>{"of c", "everything"}));
    }
    // Holds only if no call was logged for a pair other than a with b and c with d.
    EXPECT_EQ(abCalls.size() + cdCalls.size(), log.calls.size());
}

TEST_F(PreSolveDispatchTest, AHandlerRemovedDuringADispatchIsNotCalledAgain) {
    LoggingHandler first("first", a, log);
    LoggingHandler second("second", a, log);
    // The removed handler stands behind the running one, so it must be skipped even in the
    // dispatch that is under way. Later calls of first remove a handler that is already gone.
    first.onCall = [&] { world.preSolveHandlers.remove(&second); };
    world.preSolveHandlers.push_back(&first);
    world.preSolveHandlers.push_back(&second);
    world.update(tick);
    world.update(tick);
    ASSERT_FALSE(calledFor(a, b).empty());
    for (const std::string& name : calledFor(a, b)) {
        EXPECT_EQ(name, "first");
    }
    EXPECT_EQ(world.preSolveHandlers.asList(), std::list<PreSolveHandler*>{&first});
}

TEST_F(PreSolveDispatchTest, HandlersAddedBetweenTicksReceiveTheNextTicksContacts) {
    LoggingHandler ofD("of d", d, log);
    world.update(tick);
    // With an empty list a tick logs nothing, though both pairs already touch. The handler added
    // next must therefore pick up a contact that began before it was listed.
    EXPECT_TRUE(log.calls.empty());
    world.preSolveHandlers.push_back(&ofD);
    world.update(tick);
    EXPECT_FALSE(calledFor(c, d).empty());
    EXPECT_TRUE(calledFor(a, b).empty());
    world.preSolveHandlers.clear();
    log.calls.clear();
    world.update(tick);
    EXPECT_TRUE(log.calls.empty());
}

} // namespace
