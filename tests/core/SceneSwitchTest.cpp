// setScene called any number of times while a switch waits for its blank frame.
#include "engine/core/Application.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeDestroyListener.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace zeph;

namespace {

// Counts every deletion of the scenes it watches, and notes whether the render thread could
// still have been drawing the scene when it went: deleting a scene is only safe once the
// transition has been drawn and the scene is no longer the root.
class DeletionCounter : public NodeDestroyListener {
public:
    explicit DeletionCounter(Application& app) : app(app) {}
    void nodeDestroyed(Node* node) override {
        ++deletions[node];
        // Being drawn is not enough: a node that is still the root counts as drawable even after
        // the transition has been shown.
        const bool drawable = !app.transition.drawn || app.root.load() == node;
        if (drawable) {
            deletedWhileDrawable.insert(node);
        }
    }
    Application& app;
    std::map<Node*, int> deletions;
    std::set<Node*> deletedWhileDrawable;
};

struct SwitchCase {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Scene names handed to setScene in order ("null" is a null pointer); "frame" draws one
    // frame in between instead.
    std::vector<std::string> calls;
    const char* finalRoot; // "null" for no root
    // These must be deleted exactly once, and a scene not listed must not be deleted by the
    // application at all.
    std::set<std::string> deleted;
};

// GoogleTest finds this by argument type and prints the case name in a failure; otherwise it would
// dump the raw bytes of the struct.
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneSwitchFixture : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"shown", "A", "B"}) {
            Node* scene = new Node(nullptr);
            scene->destroyListeners.push_back(&counter);
            scenes[name] = scene;
        }
        // The root is set directly, not through setScene, so a test starts with no switch pending.
        app.root = scenes["shown"];
        // The tests call renderFrame on their own thread, so the window's context is made active
        // here.
        ASSERT_TRUE(app.window.setActive(true));
    }

    // A name missing from the map also yields null, because operator[] adds an empty entry for it.
    Node* scene(const std::string& name) { return name == "null" ? nullptr : scenes[name]; }

    std::string nameOf(const Node* node) const {
        if (node == nullptr) {
            return "null";
        }
        for (const auto& entry : scenes) {
            if (entry.second == node) {
                return entry.first;
            }
        }
        // The transition can itself be the root while a switch is pending, so it gets a name of
        // its own for failure messages.
        return node == &app.transition ? "transition" : "?";
    }

    // Declaration order matters: app is built with the address of clock, and counter with a
    // reference to app.
    FakeTickClock clock;
    Application app{&clock};
    DeletionCounter counter{app};
    sf::Clock frameClock;
    std::map<std::string, Node*> scenes;
};

class SceneSwitchTest : public SceneSwitchFixture,
                        public testing::WithParamInterface<SwitchCase> {};

TEST_P(SceneSwitchTest, LeavesOneLiveRootAndDeletesEachReplacedSceneOnceWhenNoLongerDrawn) {
    const SwitchCase& c = GetParam();
    std::set<std::string> handedOver = {"shown"};
    for (const std::string& call : c.calls) {
        if (call == "frame") {
            // Draws without running a tick, so the switch is left half done and the next setScene
            // call meets a transition that was already drawn.
            app.renderFrame(frameClock);
        } else {
            app.setScene(scene(call));
            handedOver.insert(call);
        }
    }
    // No tick has run yet, so this holds even for the sequences that drew a frame on the way.
    // Looking up a scene that was never deleted gives 0.
    EXPECT_EQ(counter.deletions[scenes["shown"]], 0)
        << "the shown scene lives until the blank frame has been drawn";

    // The order is essential: the frame draws the pending transition, and the tick after it
    // completes the switch and deletes the replaced scenes.
    app.renderFrame(frameClock);
    app.runTick();
    EXPECT_EQ(nameOf(app.root.load()), c.finalRoot);
    // Later frames and ticks change nothing more.
    app.renderFrame(frameClock);
    app.runTick();
    EXPECT_EQ(nameOf(app.root.load()), c.finalRoot);

    for (const auto& entry : scenes) {
        // For the calls A, B, A the root ends as A, so "shown" and "B" expect one deletion and "A"
        // none, although A was replaced for a while.
        const int expected = c.deleted.count(entry.first) ? 1 : 0;
        EXPECT_EQ(counter.deletions[entry.second], expected) << entry.first << " deletions";
        EXPECT_EQ(counter.deletedWhileDrawable.count(entry.second), 0u)
            << entry.first << " was deleted while the render thread could still draw it";
    }
    // Pointers left here would carry a scene of this switch into the next one.
    EXPECT_EQ(app.transition.oldScene, nullptr);
    EXPECT_EQ(app.transition.newScene, nullptr);

    // The final root and scenes never handed over are still the test's to delete.
    for (const auto& entry : scenes) {
        // Each deletion still notifies counter, but the counts have been compared by now.
        if (counter.deletions[entry.second] == 0) {
            delete entry.second;
        }
    }
}

// The sequences repeat, revert and replace scenes before the switch completes. In RoundAndRound, A
// is handed over twice and replaced twice, yet must be deleted only once.
INSTANTIATE_TEST_SUITE_P(
    Sequences, SceneSwitchTest,
    testing::Values(
        SwitchCase{"Once", {"A"}, "A", {"shown"}},
        SwitchCase{"PendingSceneAgain", {"A", "A"}, "A", {"shown"}},
        SwitchCase{"ShownSceneBack", {"A", "shown"}, "shown", {"A"}},
        SwitchCase{"ShownSceneBackTwice", {"A", "shown", "shown"}, "shown", {"A"}},
        SwitchCase{"ShownBackThenAnother", {"A", "shown", "B"}, "B", {"shown", "A"}},
        SwitchCase{"ReplacedSceneBack", {"A", "B", "A"}, "A", {"shown", "B"}},
        SwitchCase{"RoundAndRound", {"A", "B", "shown", "A", "B"}, "B", {"shown", "A"}},
        SwitchCase{"NullThenScene", {"null", "A"}, "A", {"shown"}},
        SwitchCase{"SceneThenNull", {"A", "null"}, "null", {"shown", "A"}},
        SwitchCase{"NullsAround", {"null", "null", "A", "null"}, "null", {"shown", "A"}},
        SwitchCase{"OnlyNull", {"null"}, "null", {"shown"}},
        SwitchCase{"ShownSceneItself", {"shown"}, "shown", {}},
        SwitchCase{"AfterTheBlankFrame", {"A", "frame", "B"}, "B", {"shown", "A"}},
        SwitchCase{
            "ShownBackAfterTheBlankFrame", {"A", "frame", "shown", "A", "shown"}, "shown", {"A"}}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// Runs two full switches on one application. A goes live in the first; the second names B, then A,
// then B again, so A is briefly the target while it is still the root, and must still be deleted
// exactly once.
TEST_F(SceneSwitchFixture, TheTransitionServesOneSwitchAfterAnother) {
    app.setScene(scenes["A"]);
    app.setScene(scenes["A"]);
    app.renderFrame(frameClock);
    app.runTick();
    ASSERT_EQ(app.root.load(), scenes["A"]);
    app.setScene(scenes["B"]);
    app.setScene(scenes["A"]);
    app.setScene(scenes["B"]);
    app.renderFrame(frameClock);
    app.runTick();
    EXPECT_EQ(app.root.load(), scenes["B"]);
    EXPECT_EQ(counter.deletions[scenes["shown"]], 1);
    EXPECT_EQ(counter.deletions[scenes["A"]], 1);
    EXPECT_EQ(counter.deletions[scenes["B"]], 0);
    EXPECT_TRUE(counter.deletedWhileDrawable.empty());
    // The application has deleted the other two scenes, which leaves only the final root to the
    // test.
    delete scenes["B"];
}

} // namespace
