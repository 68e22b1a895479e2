/*
 * Checks the choice of a dash target in two stages. dashSearchFor turns the pressed arrows into a
 * box reaching from the player to the world's edges and a window of angles; DashQuery is then
 * handed to Box2D's QueryAABB with that box and keeps the nearest acceptable node within the
 * window. Positions and distances are in metres, while the tests place nodes by pixel offsets.
 * Because y grows downwards, 90 degrees points down and 270 up.
 */
#include "game/DashQuery.h"
#include "game/GameNodeType.h"

#include "engine/core/World.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

// A node of a chosen type with a small static body at `metres`.
class Candidate : public Node {
public:
    // The parameter hides the member of the same name; in the initialiser the outer name is the
    // member, the inner one the parameter.
    Candidate(World* world, b2Vec2 metres, NodeType type) : Node(world), type(type) {
        b2BodyDef def;
        def.position = metres;
        // Cast to Node* first, so that the stored number is the address of the Node part and can
        // be read back as a Node* whatever the layout of the derived class.
        def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Node*>(this));
        body = world->physics->CreateBody(&def);
        b2PolygonShape box;
        // SetAsBox takes half sizes: the body is 0.1 m square, or 8 pixels at 80 pixels per metre.
        box.SetAsBox(0.05f, 0.05f);
        body->CreateFixture(&box, 0);
    }
    NodeType getType() const override { return type; }
    NodeType type;
};

// Compares floats exactly, which works because the expected bounds are the very values passed in,
// not results of arithmetic.
void expectBox(const b2AABB& box, b2Vec2 lower, b2Vec2 upper) {
    EXPECT_EQ(box.lowerBound, lower);
    EXPECT_EQ(box.upperBound, upper);
}

// Arrows are weighed in the order up, down, left, right, and the last one pressed decides alone:
// up with left searches left, and all four search right. Windows are not combined into diagonals.
// With no arrow there is no search at all.
TEST(DashSearchTest, LaterArrowsReplaceEarlierOnes) {
    const b2Vec2 p(2, 3);
    const float w = 12.8f, h = 7.2f;
    struct Case {
        ArrowKeys arrows;
        b2Vec2 lower, upper;
        float minAngle, maxAngle;
    };
    // Each window is 100 degrees wide around its arrow's direction, so neighbouring ones overlap
    // by 10 degrees. The one for right runs from -50 to 50 across zero, so an angle of 315 has to
    // count as -45 there.
    const Case cases[] = {
        {{true, false, false, false}, {0, 0}, {w, 3}, 220, 320},
        {{false, true, false, false}, {0, 3}, {w, h}, 40, 140},
        {{false, false, true, false}, {0, 0}, {2, h}, 130, 230},
        {{false, false, false, true}, {2, 0}, {w, h}, -50, 50},
        {{true, true, false, false}, {0, 3}, {w, h}, 40, 140},
        {{true, false, true, false}, {0, 0}, {2, h}, 130, 230},
        {{false, true, true, false}, {0, 0}, {2, h}, 130, 230},
        {{false, false, true, true}, {2, 0}, {w, h}, -50, 50},
        {{true, true, true, true}, {2, 0}, {w, h}, -50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.arrows.up << c.arrows.down << c.arrows.left << c.arrows.right);
        const std::optional<DashSearch> search = dashSearchFor(c.arrows, p, w, h);
        ASSERT_TRUE(search.has_value());
        expectBox(search->box, c.lower, c.upper);
        EXPECT_EQ(search->minAngle, c.minAngle);
        EXPECT_EQ(search->maxAngle, c.maxAngle);
    }
    EXPECT_FALSE(dashSearchFor(ArrowKeys{}, p, w, h).has_value());
}

// A 12.8 x 7.2 m world with the player's position at (2.5, 3.75) m, 80 pixels per metre.
class DashQueryTest : public ::testing::Test {
protected:
    // Adds a node at a pixel offset from the player: {100, 0} lands 1.25 m to the right, at (3.75,
    // 3.75). The vector owns the node, so the returned pointer dies with its entry.
    Candidate* add(sf::Vector2f offsetPixels, NodeType type = GameNodeType::Animal) {
        const b2Vec2 at(origin.x + offsetPixels.x / 80, origin.y + offsetPixels.y / 80);
        candidates.push_back(std::make_unique<Candidate>(&world, at, type));
        return candidates.back().get();
    }

    // Runs the query for `arrows` over the whole world and returns what it found.
    DashQuery query(ArrowKeys arrows, const Node* exclude = nullptr) {
        const std::optional<DashSearch> search = dashSearchFor(arrows, origin, 12.8f, 7.2f);
        // The search is dereferenced unchecked, so callers must press at least one arrow.
        DashQuery dash(origin, *search, exclude);
        // Box2D enters a fixture into its search tree on creation, so new nodes are found without
        // stepping the world.
        world.physics->QueryAABB(&dash, search->box);
        return dash;
    }

    World world{nullptr};
    b2Vec2 origin{2.5f, 3.75f};
    // Declared after the world, so the nodes are destroyed while the world they point to still
    // exists.
    std::vector<std::unique_ptr<Candidate>> candidates;
    const ArrowKeys right{false, false, false, true};
};

// Being nearer is not enough. The node 50 right and 60 up is 78 pixels away against 100, but its
// angle of 309.8 is -50.2, just past the limit of -50, so the one straight ahead wins. At 60 right
// and 60 up the angle is -45 and the nearer node is taken.
TEST_F(DashQueryTest, RightWindowTakesTheNearestInsideIt) {
    struct Case {
        const char* name;
        sf::Vector2f other;
        bool otherWins;
    };
    // Against an animal 100 pixels to the right.
    const Case cases[] = {
        {"50 right, 100 up: 296.6 degrees, farther", {50, -100}, false},
        {"50 right, 60 up: 309.8 degrees, nearer but outside", {50, -60}, false},
        {"60 right, 60 up: 315 degrees, nearer", {60, -60}, true},
        {"60 right, 60 down: 45 degrees, nearer", {60, 60}, true},
        {"40 right, 60 down: 56.3 degrees, nearer but outside", {40, 60}, false},
        {"90 right: nearer", {90, 0}, true},
        {"110 right: farther", {110, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nodes left over from the previous case would compete with this pair.
        candidates.clear();
        Candidate* ahead = add({100, 0});
        Candidate* other = add(c.other);
        const DashQuery dash = query(right);
        EXPECT_EQ(dash.found, c.otherWins ? other : ahead);
        const Candidate* winner = c.otherWins ? other : ahead;
        // The distance runs between body positions, not box edges: 100 pixels give 1.25 m.
        EXPECT_FLOAT_EQ(dash.bestDistance, (winner->body->GetPosition() - origin).Length());
    }
}

TEST_F(DashQueryTest, OnlyVisibleObjectsAndAnimalsOtherThanTheExcludedOneAreCandidates) {
    // A fallback 2 m away, which stays for all cases. When the nearer node is refused the query
    // must return this one, which shows that the node was skipped and the search went on.
    Candidate* far = add({160, 0}, GameNodeType::Object);
    struct Case {
        const char* name;
        NodeType type;
        bool visible;
        bool excluded;
        bool taken;
    };
    const Case cases[] = {
        {"animal", GameNodeType::Animal, true, false, true},
        {"object", GameNodeType::Object, true, false, true},
        {"a later game code", gameNodeType<3>(), true, false, true},
        {"text, the engine's last code", NodeType::Text, true, false, false},
        {"player", GameNodeType::Player, true, false, false},
        {"sprite", NodeType::Sprite, true, false, false},
        {"world", NodeType::World, true, false, false},
        {"hidden animal", GameNodeType::Animal, false, false, false},
        {"excluded animal", GameNodeType::Animal, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Candidate* near = add({80, 0}, c.type);
        near->render = c.visible;
        const DashQuery dash = query(right, c.excluded ? near : nullptr);
        EXPECT_EQ(dash.found, c.taken ? near : far);
        EXPECT_FLOAT_EQ(dash.bestDistance, c.taken ? 1.f : 2.f);
        // Removes just the near node and keeps the fallback for the next case.
        candidates.pop_back();
    }
}

// The diagonal offsets probe the window limits. For up, {100, -100} is 315 degrees and inside 320,
// while {100, -60} is 329 and outside; for left, {-100, 80} is 141.3 and inside, {-100, 125} is
// 128.7 and below 130. The last three nodes lie behind the player.
TEST_F(DashQueryTest, WindowsOfTheOtherArrows) {
    struct Case {
        ArrowKeys arrows;
        sf::Vector2f offset;
        bool found;
    };
    const ArrowKeys up{true, false, false, false};
    const ArrowKeys down{false, true, false, false};
    const ArrowKeys left{false, false, true, false};
    const Case cases[] = {
        {up, {0, -100}, true},     {up, {100, -100}, true},   {up, {100, -60}, false},
        {down, {0, 100}, true},    {down, {-100, 100}, true}, {down, {-100, 60}, false},
        {left, {-100, 0}, true},   {left, {-100, 80}, true},  {left, {-100, 125}, false},
        {right, {100, -80}, true}, {right, {100, 80}, true},  {right, {100, 130}, false},
        {left, {100, 0}, false},   {up, {0, 100}, false},     {right, {-100, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << ", " << c.offset.y);
        candidates.clear();
        Candidate* target = add(c.offset);
        EXPECT_EQ(query(c.arrows).found, c.found ? target : nullptr);
    }
}

TEST_F(DashQueryTest, ExcludedOnlyCandidateLeavesNothingFound) {
    Candidate* only = add({80, 0});
    const DashQuery dash = query(right, only);
    EXPECT_EQ(dash.found, nullptr);
    // Infinity is the distance before anything is accepted, so it goes together with a null
    // result.
    EXPECT_EQ(dash.bestDistance, std::numeric_limits<float>::infinity());
}

} // namespace
