/*
 * Runs small node trees through update, draw, deletion and reparenting, and compares the order of
 * events. RecordingNode writes a line to a shared journal at each step, so most tests build a tree
 * with add, trigger one operation and compare the whole log. Bodies are attached by hand through
 * makeBody, and an update must come before a draw for a body's position to show up in the node.
 */
#include "engine/core/World.h"
#include "engine/scene/NodeDestroyListener.h"
#include "support/RecordingNode.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <thread>

using namespace zeph;

namespace {

// sf::Time holds whole microseconds, so this is slightly less than 1/60 s. Lifetimes meant to run
// out exactly are therefore set from tick.asSeconds().
const sf::Time tick = sf::seconds(1.0f / 60);

class NodeTreeTest : public ::testing::Test {
protected:
    // The parent takes ownership: the returned pointer is valid only until the node dies in an
    // update or its parent is deleted.
    RecordingNode* add(Node* parent, const std::string& name) {
        auto* node = new RecordingNode(&world, name, &journal);
        parent->addChild(node);
        return node;
    }

    // Links both ways, from node to body and from body user data to node. The position is in
    // metres, and the body is static, the b2BodyDef default, so physics steps leave it in place.
    b2Body* makeBody(Node& node, b2Vec2 position) {
        b2BodyDef def;
        def.position = position;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&node);
        node.body = world.physics->CreateBody(&def);
        return node.body;
    }

    // The journal outlives the world, whose nodes still write to it as they are deleted.
    Journal journal;
    // Refers into journal, so it has to be declared after it.
    std::vector<std::string>& log = journal.lines;
    World world{nullptr};
};

TEST_F(NodeTreeTest, UpdateRunsSelfBeforeChildrenDepthFirstInListOrder) {
    RecordingNode* a = add(&world, "a");
    add(a, "a1");
    add(&world, "b");
    world.update(tick);
    EXPECT_EQ(log, (std::vector<std::string>{"update a", "update a1", "update b"}));
}

// An update takes the tick off the lifetime first and marks the node dead if the result is below
// zero; the parent deletes it on the following update. With a lifetime of one tick, the first
// update leaves exactly 0 and the node still runs, the second marks it dead and the third deletes
// it.
TEST_F(NodeTreeTest, LifetimeRules) {
    struct Case {
        const char* what;
        float lifetime;
        bool active;
        int ticks;
        bool updatedSelf;
        bool stillInTree;
    };
    const Case cases[] = {
        {"despawn 0 is marked dead by its first update", 0.f, true, 1, false, true},
        {"despawn 0 is deleted by its second update", 0.f, true, 2, false, false},
        {"exactly zero left stays alive", tick.asSeconds(), true, 1, true, true},
        {"dies the tick after it drops below zero", tick.asSeconds(), true, 3, true, false},
        {"inactive keeps its lifetime", 0.f, false, 5, false, true},
        {"never expires by default", std::numeric_limits<float>::infinity(), true, 100, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        RecordingNode* node = add(&world, "n");
        node->lifetime = c.lifetime;
        node->active = c.active;
        for (int i = 0; i < c.ticks; ++i) {
            world.update(tick);
        }
        const bool updated = std::find(log.begin(), log.end(), "update n") != log.end();
        EXPECT_EQ(updated, c.updatedSelf);
        EXPECT_EQ(world.children.size(), c.stillInTree ? 1u : 0u);
        // A survivor is removed here so that the next case starts with an empty world; deleting it
        // also takes it out of the world's list.
        if (!world.children.empty()) {
            delete world.children.front();
        }
    }
}

TEST_F(NodeTreeTest, InactiveLifetimeDoesNotRunDown) {
    RecordingNode* node = add(&world, "n");
    node->lifetime = 1.f;
    node->active = false;
    world.update(tick);
    EXPECT_EQ(node->lifetime, 1.f);
}

// The dead flag is checked before the active flag, otherwise an inactive dead node would stay in
// the tree forever. Its child goes with it without being updated.
TEST_F(NodeTreeTest, DeadNodeIsDeletedEvenWhenInactiveAndItsSiblingsStillUpdate) {
    RecordingNode* a = add(&world, "a");
    add(a, "a1");
    add(&world, "b");
    a->dead = true;
    a->active = false;
    world.update(tick);
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "~a1", "update b"}));
    ASSERT_EQ(world.children.size(), 1u);
    EXPECT_EQ(journal.nameOf(world.children.front()), "b");
}

// Children are deleted while the parent walks its list. The neighbours c2 and c3 show that a
// removal does not skip the next child, and c1 and c4 that the living ones are still updated once,
// in their old order.
TEST_F(NodeTreeTest, DeadChildrenAnywhereInTheListLeaveInOrderAndTheRestStays) {
    RecordingNode* parent = add(&world, "parent");
    for (const char* name : {"c0", "c1", "c2", "c3", "c4", "c5"}) {
        add(parent, name);
    }
    // The first, two neighbours in the middle and the last.
    for (Node* child : parent->children) {
        const std::string name = journal.nameOf(child);
        child->dead = name == "c0" || name == "c2" || name == "c3" || name == "c5";
    }
    log.clear();
    world.update(tick);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "update parent", "~c0", "removed c0 from parent, 5 left", "update c1", "~c2",
                       "removed c2 from parent, 4 left", "~c3", "removed c3 from parent, 3 left",
                       "update c4", "~c5", "removed c5 from parent, 2 left"}));
    std::vector<std::string> left;
    for (Node* child : parent->children) {
        left.push_back(journal.nameOf(child));
    }
    EXPECT_EQ(left, (std::vector<std::string>{"c1", "c4"}));

    // A node deleted outside the update loop still finds its place in the list.
    delete parent->children.back();
    ASSERT_EQ(parent->children.size(), 1u);
    EXPECT_EQ(journal.nameOf(parent->children.front()), "c1");
}

// Tells, from another thread, whether a mutex is free at the moment the node is destroyed.
class LockProbe : public NodeDestroyListener {
public:
    explicit LockProbe(std::recursive_mutex& mutex) : mutex(mutex) {}
    // The mutex is recursive, so try_lock on the destroying thread would succeed even while that
    // thread holds it. Only a second thread can see that it is taken. Joining before returning
    // makes the result ready for the test to read.
    void nodeDestroyed(Node*) override {
        std::thread probe([this] {
            heldByOther = !mutex.try_lock();
            // The probe must give back a lock it did get, since a thread may not end while owning
            // the mutex.
            if (!heldByOther) {
                mutex.unlock();
            }
        });
        probe.join();
        called = true;
    }
    std::recursive_mutex& mutex;
    bool heldByOther = false;
    bool called = false;
};

// The child is marked dead beforehand, so a single update deletes it. Checking called first
// separates a listener that was never told from a mutex that was free.
TEST_F(NodeTreeTest, DeadNodeDeletesItselfUnderItsParentsChildrenMutex) {
    Node* parent = add(&world, "parent");
    Node* child = add(parent, "child");
    LockProbe probe(parent->childrenMutex);
    child->destroyListeners.push_back(&probe);
    child->dead = true;
    world.update(tick);
    ASSERT_TRUE(probe.called);
    EXPECT_TRUE(probe.heldByOther);
    EXPECT_TRUE(parent->children.empty());
}

class NodeDrawTest : public NodeTreeTest {
protected:
    // The default render states used by draw carry an identity transform, so recorded transforms
    // are relative to the target itself.
    void SetUp() override { ASSERT_TRUE(target.create(64, 64)); }
    void draw() { world.draw(target, sf::RenderStates::Default, 0.016f); }
    sf::RenderTexture target;
};

// The children of a hidden node are still drawn, and its own "after" step still runs once they are
// done.
TEST_F(NodeDrawTest, RenderFlagSkipsOnlyTheNodesOwnDrawing) {
    RecordingNode* a = add(&world, "a");
    add(a, "a1");
    add(a, "a2");
    a->render = false;
    draw();
    EXPECT_EQ(log,
              (std::vector<std::string>{"draw a1", "after a1", "draw a2", "after a2", "after a"}));
}

// Unlike render, active cuts off the whole branch, including the "after" step.
TEST_F(NodeDrawTest, InactiveSubtreeIsNotDrawn) {
    RecordingNode* a = add(&world, "a");
    add(a, "a1");
    add(&world, "b");
    a->active = false;
    draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw b", "after b"}));
}

// At 40 pixels per metre the body at (2, 1) is drawn at (80, 40). The parent's (100, 100) is not
// added, which would give (180, 140), while the child adds its own 5 pixels to reach (85, 40).
TEST_F(NodeDrawTest, NodeWithBodyIsDrawnInWorldCoordinatesAndChildrenRelativeToIt) {
    world.pixelToMeter = 40;
    RecordingNode* parent = add(&world, "parent");
    parent->sf::Transformable::setPosition(100, 100);
    RecordingNode* withBody = add(parent, "body");
    makeBody(*withBody, {2, 1});
    RecordingNode* child = add(withBody, "child");
    child->sf::Transformable::setPosition(5, 0);
    world.update(tick);
    draw();
    EXPECT_EQ(withBody->lastDrawTransform.transformPoint(0, 0), sf::Vector2f(80, 40));
    EXPECT_EQ(child->lastDrawTransform.transformPoint(0, 0), sf::Vector2f(85, 40));
    EXPECT_EQ(parent->lastDrawTransform.transformPoint(0, 0), sf::Vector2f(100, 100));
}

// Only update copies the body's transform into the node. At 80 pixels per metre the node stays at
// 80 after the body moves to 2 metres, and the second update brings it to 160 and turns half pi
// into 90 degrees.
TEST_F(NodeDrawTest, BodyTransformReachesTheDrawOnlyAfterAnUpdate) {
    RecordingNode* node = add(&world, "n");
    b2Body* body = makeBody(*node, {1, 0});
    world.update(tick);
    body->SetTransform({2, 0}, 0.5f * b2_pi);
    draw();
    EXPECT_EQ(node->getPosition(), sf::Vector2f(80, 0));
    world.update(tick);
    draw();
    EXPECT_EQ(node->getPosition(), sf::Vector2f(160, 0));
    EXPECT_NEAR(node->getRotation(), 90.f, 1e-4);
}

// None leaves the origin set by hand, (3, 4), untouched; the other codes overwrite it from the new
// size, such as CenterRight with (100, 50 / 2). No world is needed for this.
TEST(NodeOriginTest, SetSizeReappliesTheAlignment) {
    struct Case {
        OriginAlignment code;
        sf::Vector2f origin;
    };
    const Case cases[] = {
        {OriginAlignment::None, {3, 4}},           {OriginAlignment::TopLeft, {0, 0}},
        {OriginAlignment::TopRight, {100, 0}},     {OriginAlignment::TopCenter, {50, 0}},
        {OriginAlignment::CenterLeft, {0, 25}},    {OriginAlignment::CenterRight, {100, 25}},
        {OriginAlignment::Center, {50, 25}},       {OriginAlignment::BottomLeft, {0, 50}},
        {OriginAlignment::BottomRight, {100, 50}}, {OriginAlignment::BottomCenter, {50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        Node node(nullptr);
        node.setOrigin(3, 4);
        node.originAlignment = c.code;
        node.setSize(100, 50);
        EXPECT_EQ(node.getOrigin(), c.origin);
        EXPECT_EQ(node.size, sf::Vector2f(100, 50));
    }
}

// Matching is case-sensitive, and an empty name is looked up like any other rather than meaning
// "not found".
TEST_F(NodeTreeTest, FindChildSearchesDirectChildrenOnlyWithExactNames) {
    RecordingNode* a = add(&world, "a");
    RecordingNode* first = add(&world, "first");
    RecordingNode* second = add(&world, "second");
    RecordingNode* grandchild = add(a, "grandchild");
    a->identifier = "a";
    first->identifier = "";
    second->identifier = "Score";
    grandchild->identifier = "deep";
    EXPECT_EQ(world.findChild("a"), a);
    EXPECT_EQ(world.findChild(""), first);
    EXPECT_EQ(world.findChild("Score"), second);
    EXPECT_EQ(world.findChild("score"), nullptr);
    EXPECT_EQ(world.findChild("deep"), nullptr);
}

TEST_F(NodeTreeTest, GetWorldPositionCases) {
    world.pixelToMeter = 40;
    // Own body: the body position in pixels.
    RecordingNode* withBody = add(&world, "body");
    makeBody(*withBody, {2, 1});
    // The qualified call sets the node's own transform and bypasses Node::setPosition, which would
    // move the body. The value must not show up in the result.
    withBody->sf::Transformable::setPosition(999, 999);
    EXPECT_EQ(withBody->getWorldPosition(), sf::Vector2f(80, 40));
    // Parent with a body: its body position plus the own position, no rotation.
    withBody->body->SetTransform({2, 1}, 1.0f);
    RecordingNode* riding = add(withBody, "riding");
    riding->sf::Transformable::setPosition(10, 0);
    // 80 + 10 = 90. If the body's angle of 1 radian were applied, x would be about 85.4.
    EXPECT_EQ(riding->getWorldPosition(), sf::Vector2f(90, 40));
    // Otherwise the global transform applied to the origin.
    RecordingNode* plain = add(&world, "plain");
    plain->sf::Transformable::setPosition(100, 0);
    RecordingNode* inner = add(plain, "inner");
    inner->sf::Transformable::setPosition(10, 20);
    inner->setOrigin(5, 5);
    // The origin is the point that lands on the node's position, so it cancels out: (100 + 10, 0 +
    // 20).
    EXPECT_EQ(inner->getWorldPosition(), sf::Vector2f(110, 20));
}

// At 80 pixels per metre, (160, 80) becomes (2, 1) metres. The body keeps its angle, and the
// node's own transform is left alone.
TEST_F(NodeTreeTest, SetPositionMovesTheBodyWhenThereIsOne) {
    RecordingNode* node = add(&world, "n");
    b2Body* body = makeBody(*node, {0, 0});
    body->SetTransform({0, 0}, 0.25f);
    node->setPosition(160, 80);
    EXPECT_EQ(body->GetPosition(), b2Vec2(2, 1));
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.25f);
    EXPECT_EQ(node->sf::Transformable::getPosition(), sf::Vector2f(0, 0));
}

class OrderListener : public NodeDestroyListener {
public:
    explicit OrderListener(Journal* journal) : journal(journal) {}
    // Records the number of children at the moment of the call, which shows whether they are still
    // attached.
    void nodeDestroyed(Node* node) override {
        journal->lines.push_back("told " + journal->nameOf(node) + " with " +
                                 std::to_string(node->children.size()) + " children");
    }
    Journal* journal;
};

// Both listeners still see two children, so they are told before any child is freed. The subtree
// then goes depth first, a1x before a2. No "removed" lines appear, because the parents are being
// destroyed themselves. The listeners live on the stack and must outlast a.
TEST_F(NodeTreeTest, DestructionTellsListenersFirstThenFreesBodiesAndChildrenDepthFirst) {
    RecordingNode* a = add(&world, "a");
    RecordingNode* a1 = add(a, "a1");
    add(a1, "a1x");
    add(a, "a2");
    makeBody(*a, {0, 0});
    makeBody(*a1, {1, 0});
    OrderListener listener(&journal);
    a->destroyListeners.push_back(&listener);
    OrderListener second(&journal);
    a->destroyListeners.push_back(&second);
    ASSERT_EQ(world.physics->GetBodyCount(), 2);
    delete a;
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "told a with 2 children",
                                             "told a with 2 children", "~a1", "~a1x", "~a2"}));
    EXPECT_EQ(world.physics->GetBodyCount(), 0);
    EXPECT_TRUE(world.children.empty());
}

// The count in the line is already 1, so a parent may rely on its list no longer holding the child
// when it is notified.
TEST_F(NodeTreeTest, ParentHearsOfARemovedChildAfterItLeftTheList) {
    RecordingNode* parent = add(&world, "parent");
    RecordingNode* first = add(parent, "first");
    add(parent, "second");
    delete first;
    EXPECT_EQ(log, (std::vector<std::string>{"~first", "removed first from parent, 1 left"}));
    EXPECT_EQ(journal.nameOf(parent->children.front()), "second");
}

// Children added before the move must switch worlds too. The local world is destroyed first, at
// the end of the test, so a node still pointing to it would be left with a dangling pointer.
TEST_F(NodeTreeTest, AddChildMovesTheWholeSubtreeIntoTheParentsWorld) {
    World other(nullptr);
    auto* a = new RecordingNode(&other, "a", &journal);
    auto* a1 = new RecordingNode(&other, "a1", &journal);
    a->addChild(a1);
    world.addChild(a);
    EXPECT_EQ(a->parent, &world);
    EXPECT_EQ(a->world, &world);
    EXPECT_EQ(a1->world, &world);
}

} // namespace
