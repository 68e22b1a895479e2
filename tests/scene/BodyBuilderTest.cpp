/*
 * Checks how the "body" part of a node description becomes a Box2D body with fixtures and joints.
 * A test passes JSON text to create() or a file to loadNodeFile(), then reads the finished Box2D
 * objects and compares them with values worked out by hand in metres. Descriptions are in pixels
 * and degrees, and 80 pixels make a metre unless a test changes world.pixelToMeter. Messages on
 * stderr are part of the expected result, so a StderrCapture has to exist before the node is
 * created. The table-driven tests at the end feed in bad values, which must cost one message and
 * at most the shape concerned, and then step the world to show that the physics still runs.
 */
#include "engine/scene/NodeFactory.h"
#include "scene/SceneTestSupport.h"
#include "support/TestSupport.h"

#include <cmath>

using namespace zeph;

namespace {

// The last factor is 1/180 in single precision, so 180 gives 3.1415927. Results are compared with
// a tolerance of a few float steps.
float radians(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}

// Shared helpers for the tests and the parameterised suites below, which derive from this class to
// use them.
class BodyBuilder : public SceneTest {
protected:
    // A static parent node with its body at (2, 3) metres, attached to the world.
    Node* makeParentWithBody() {
        // At 80 pixels to the metre, (160, 240) becomes (2, 3). Many expected positions and
        // anchors below start from this point.
        Node* parent = createNode(&world, parseJson(R"({"position": [160, 240],
            "body": {"type": "static"}})"));
        world.addChild(parent);
        return parent;
    }

    // The context serves as parent for placement but does not receive the node. Each test
    // therefore either adds the result to a parent or deletes it itself.
    Node* create(const char* description, Node* context = nullptr) {
        return createNode(context ? context : &world, parseJson(description));
    }

    // The default of three ticks is 0.05 seconds, enough to run the solver on the new bodies.
    // Tests that need real movement ask for more.
    void stepWorld(int ticks = 3) {
        for (int i = 0; i < ticks; ++i) {
            world.update(sf::seconds(1.f / 60));
        }
    }
};

// The parent's body is at (2, 3) and the child's own offset is 0.125 m (10 pixels), so the child
// ends up at (2.125, 3).
TEST_F(BodyBuilder, ChildBodyIsPlacedRelativeToParentBodyAndJoined) {
    Node* parent = makeParentWithBody();
    StderrCapture capture;
    Node* node = loadNodeFile(parent, "scene/child_body.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "");
    ASSERT_NE(node->body, nullptr);
    EXPECT_FLOAT_EQ(node->body->GetPosition().x, 2.125f);
    EXPECT_FLOAT_EQ(node->body->GetPosition().y, 3.f);
    ASSERT_NE(node->joint, nullptr);
    EXPECT_EQ(node->joint->GetType(), e_revoluteJoint);
    // The parent is body A and the child body B. The order decides which body each anchor belongs
    // to, which the distance joint cases below rely on.
    EXPECT_EQ(node->joint->GetBodyA(), parent->body);
    EXPECT_EQ(node->joint->GetBodyB(), node->body);
    EXPECT_FALSE(node->joint->GetCollideConnected());
    // The joint turns about the parent's position (2, 3), not about the child's own at 2.125.
    EXPECT_NEAR(node->joint->GetAnchorA().x, 2.f, 1e-6);
    EXPECT_NEAR(node->joint->GetAnchorA().y, 3.f, 1e-6);
    EXPECT_EQ(jointCount(parent->body), 1);
}

// The same file as in the test above, loaded under the world: the offset of 0.125 m now counts
// from the origin, and with no parent body there is nothing to join to. 0.125 is exact in binary,
// so the positions can be compared for equality.
TEST_F(BodyBuilder, ChildBodyWithoutParentBodyIsPlacedFromTheOrigin) {
    Node* node = loadNodeFile(&world, "scene/child_body.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->body->GetPosition(), b2Vec2(0.125f, 0.f));
    EXPECT_EQ(node->joint, nullptr);
    EXPECT_EQ(jointCount(node->body), 0);
}

// The parent's offset is added only when the node gives a position: [0, -80] becomes (2, 3 - 1) =
// (2, 2), while the node without a position lands on the world origin and not on the parent.
TEST_F(BodyBuilder, CreateNodeContextActsAsParentForPlacement) {
    Node* parent = makeParentWithBody();
    Node* placed = create(R"({"position": [0, -80], "body": {}})", parent);
    Node* unplaced = create(R"({"body": {"type": "static"}})", parent);
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(unplaced, nullptr);
    EXPECT_EQ(placed->body->GetPosition(), b2Vec2(2.f, 2.f));
    EXPECT_EQ(unplaced->body->GetPosition(), b2Vec2(0.f, 0.f));
    EXPECT_EQ(placed->joint, nullptr) << "a body without shapes gets no joint";
    // The nodes are attached only after the checks, so the positions above come from the context
    // passed to create() alone.
    parent->addChild(placed);
    parent->addChild(unplaced);
}

// The file's unknown shape prints its message and gets neither fixture nor joint. The two boxes
// get a fixture each and, with it, a weld joint to the parent, so the body has two joints while
// node->joint can point to just one of them.
TEST_F(BodyBuilder, OneJointPerCreatedFixture) {
    Node* parent = makeParentWithBody();
    StderrCapture capture;
    Node* node = loadNodeFile(parent, "scene/two_boxes_child.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "Unknown shape type\n");
    EXPECT_EQ(fixturesOf(node->body).size(), 2u);
    EXPECT_EQ(jointCount(node->body), 2);
    ASSERT_NE(node->joint, nullptr);
    EXPECT_EQ(node->joint->GetType(), e_weldJoint);
    // The parent's (2, 3) plus one metre in y from the file.
    EXPECT_EQ(node->body->GetPosition(), b2Vec2(2.f, 4.f));
}

// Unlike a node loaded with a body's node as its parent, nodes listed under "children" stay free
// of joints. This is checked from both ends: on each child and on the outer node's body.
TEST_F(BodyBuilder, NodesFromChildrenArrayAreNeverJoined) {
    StderrCapture capture;
    Node* node = loadNodeFile(&world, "scene/body_children.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "");
    ASSERT_EQ(node->children.size(), 2u);
    for (Node* child : node->children) {
        ASSERT_NE(child->body, nullptr);
        EXPECT_EQ(child->joint, nullptr);
        EXPECT_EQ(jointCount(child->body), 0);
        EXPECT_EQ(child->body->GetPosition(), b2Vec2(0, 0));
    }
    EXPECT_EQ(jointCount(node->body), 0);
}

// One row of the joint table. The joint text is pasted as the value of the "joint" key, and both
// anchors are expected in world coordinates, in metres.
struct JointCase {
    const char* name;
    const char* joint;
    b2JointType type;
    b2Vec2 anchorA;
    b2Vec2 anchorB;
};

// Parameters are shown by name in test output.
void PrintTo(const JointCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the helpers above with the table's rows, so that a TEST_P can call create() and GetParam()
// side by side.
class JointTypes : public BodyBuilder, public testing::WithParamInterface<JointCase> {};

// The child sits 80 pixels to the right of the parent's body, at (3, 3). It has one empty shape
// because a body without shapes gets no joint.
TEST_P(JointTypes, BuildsTheJointWithItsAnchors) {
    Node* parent = makeParentWithBody();
    const std::string description = std::string(R"({"position": [80, 0], "body": {"shapes": [{}],
        "joint": )") + GetParam().joint +
                                    "}}";
    StderrCapture capture;
    Node* node = create(description.c_str(), parent);
    ASSERT_NE(node, nullptr);
    // Attaching the node leaves its clean-up to the tree. It is done before the checks that can
    // end the test early.
    parent->addChild(node);
    EXPECT_EQ(capture.text(), "");
    ASSERT_NE(node->joint, nullptr);
    EXPECT_EQ(node->joint->GetType(), GetParam().type);
    EXPECT_NEAR(node->joint->GetAnchorA().x, GetParam().anchorA.x, 1e-5);
    EXPECT_NEAR(node->joint->GetAnchorA().y, GetParam().anchorA.y, 1e-5);
    EXPECT_NEAR(node->joint->GetAnchorB().x, GetParam().anchorB.x, 1e-5);
    EXPECT_NEAR(node->joint->GetAnchorB().y, GetParam().anchorB.y, 1e-5);
    // The rest length must be the distance between the anchors at creation, or the joint would
    // pull or push the bodies in the first step. For DistancePair the span is (1, -0.2), about
    // 1.02 m long. A stiffness of 0 means there is no spring.
    if (GetParam().type == e_distanceJoint) {
        auto* distance = static_cast<b2DistanceJoint*>(node->joint);
        const b2Vec2 span = GetParam().anchorB - GetParam().anchorA;
        EXPECT_NEAR(distance->GetLength(), span.Length(), 1e-5);
        EXPECT_EQ(distance->GetStiffness(), 0.f);
    }
}

// A single anchor counts from the parent's body: [16, 8] gives (2 + 0.2, 3 + 0.1), and in [8] the
// absent y counts as 0. A pair gives each body its own point: [0, 8] from the parent at (2, 3) is
// (2, 3.1), and [0, -8] from the child at (3, 3) is (3, 2.9). Without an anchor the distance joint
// links the two body positions. The names become part of the test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, JointTypes,
    testing::Values(
        JointCase{"RevoluteDefault", "{}", e_revoluteJoint, {2, 3}, {2, 3}},
        JointCase{"RevoluteAnchor",
                  R"({"anchor": [16, 8]})",
                  e_revoluteJoint,
                  {2.2f, 3.1f},
                  {2.2f, 3.1f}},
        JointCase{"Weld", R"({"type": "weld", "anchor": [8]})", e_weldJoint, {2.1f, 3}, {2.1f, 3}},
        JointCase{"DistancePair",
                  R"({"type": "distance", "anchor": [[0, 8], [0, -8]]})",
                  e_distanceJoint,
                  {2, 3.1f},
                  {3, 2.9f}},
        JointCase{
            "DistanceSinglePoint", R"({"type": "distance"})", e_distanceJoint, {2, 3}, {3, 3}}),
    [](const testing::TestParamInfo<JointCase>& info) { return info.param.name; });

// An unknown joint type differs from an unknown shape type in that nothing is printed. The shape's
// fixture is still built.
TEST_F(BodyBuilder, UnknownJointTypeSilentlyCreatesNoJoint) {
    Node* parent = makeParentWithBody();
    StderrCapture capture;
    Node* node = create(R"({"body": {"shapes": [{}], "joint": {"type": "rope"}}})", parent);
    ASSERT_NE(node, nullptr);
    parent->addChild(node);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(node->joint, nullptr);
    EXPECT_EQ(fixturesOf(node->body).size(), 1u);
}

TEST_F(BodyBuilder, BodyKeysFillTheDefinition) {
    // The scale has to be set before the node is created, as the conversion happens then. A value
    // other than 80 shows that the world's setting is used.
    world.pixelToMeter = 40;
    Node* node = create(R"({"body": {"active": false, "allowSleep": false, "angle": 180,
        "angularDamping": 0.5, "angularVelocity": 90, "awake": false, "bullet": true,
        "fixedRotation": true, "gravityScale": -2, "linearDamping": 0.25,
        "linearVelocity": {"x": 40}, "position": [40, 80], "type": "kinematic"}})");
    ASSERT_NE(node, nullptr);
    b2Body* body = node->body;
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->IsEnabled());
    EXPECT_FALSE(body->IsSleepingAllowed());
    // Angle and angular velocity are converted from degrees, here 180 and 90 per second. The
    // dampings and the gravity scale below arrive unchanged.
    EXPECT_FLOAT_EQ(body->GetAngle(), radians(180));
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 0.5f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), radians(90));
    EXPECT_FALSE(body->IsAwake());
    EXPECT_TRUE(body->IsBullet());
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_FLOAT_EQ(body->GetGravityScale(), -2);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.25f);
    // Velocity is scaled like a position: 40 pixels per second are 1 m/s, and the absent y is 0.
    // The position in the body, [40, 80], becomes (1, 2) in the same way.
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(1, 0));
    EXPECT_EQ(body->GetPosition(), b2Vec2(1, 2));
    EXPECT_EQ(body->GetType(), b2_kinematicBody);
    // The node was never added to the world, so the test has to delete it.
    delete node;
}

// A body without a type is dynamic, yet a type that is not recognised becomes static. Names are
// matched by case, which is why "Dynamic" ends up static.
TEST_F(BodyBuilder, BodyTypeNames) {
    const std::pair<const char*, b2BodyType> cases[] = {
        {R"({"body": {}})", b2_dynamicBody},
        {R"({"body": {"type": "static"}})", b2_staticBody},
        {R"({"body": {"type": "Dynamic"}})", b2_staticBody},
        {R"({"body": {"type": "kinematic"}})", b2_kinematicBody}};
    for (const auto& [description, type] : cases) {
        Node* node = create(description);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->body->GetType(), type) << description;
        delete node;
    }
}

// Without a density the shape adds no mass, and the body gets 1 kg so that forces still move it.
// With density 3 the mass comes from the area: 80 x 80 pixels are 1 square metre, so 3 kg.
TEST_F(BodyBuilder, DynamicBodyWithoutMassGetsMassOne) {
    Node* node = create(R"({"body": {"shapes": [{"type": "box", "width": 80, "height": 80}]}})");
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->body->GetMass(), 1.f);
    // Gravity points towards positive y, as on the screen, so a falling body has a positive y
    // velocity after a single step.
    world.physics->SetGravity(b2Vec2(0, 10));
    world.addChild(node);
    stepWorld(1);
    EXPECT_GT(node->body->GetLinearVelocity().y, 0.f) << "it falls like a dynamic body";

    Node* heavy = create(R"({"body": {"shapes": [{"type": "box", "width": 80, "height": 80,
        "density": 3}]}})");
    EXPECT_FLOAT_EQ(heavy->body->GetMass(), 3.f);
    delete heavy;
}

// The shape text is the one entry of the "shapes" array. Category and mask are the 16-bit values
// expected in the fixture's filter.
struct FilterCase {
    const char* shape;
    uint16 category;
    uint16 mask;
};

// "mask" names the categories to ignore, so the fixture gets its inverse: 1 becomes 0xFFFE and 2
// becomes 0xFFFD. Only the low 16 bits of either key count: 65540 is 0x10004 and leaves 4, 65537
// is 0x10001 and leaves 1. With -1 all bits are set, giving category 0xFFFF and, inverted, mask 0.
TEST_F(BodyBuilder, CategoryAndMaskBits) {
    const FilterCase cases[] = {
        {"{}", 1, 0xFFFF},
        {R"({"mask": 0})", 1, 0xFFFF},
        {R"({"mask": 1})", 1, 0xFFFE},
        {R"({"mask": 2, "category": 4})", 4, 0xFFFD},
        {R"({"category": 65540, "mask": 65537})", 4, 0xFFFE},
        {R"({"category": -1, "mask": -1})", 0xFFFF, 0},
    };
    for (const FilterCase& c : cases) {
        const std::string description =
            std::string(R"({"body": {"type": "static", "shapes": [)") + c.shape + "]}}";
        Node* node = create(description.c_str());
        ASSERT_NE(node, nullptr);
        const std::vector<b2Fixture*> fixtures = fixturesOf(node->body);
        ASSERT_EQ(fixtures.size(), 1u) << c.shape;
        EXPECT_EQ(fixtures[0]->GetFilterData().categoryBits, c.category) << c.shape;
        EXPECT_EQ(fixtures[0]->GetFilterData().maskBits, c.mask) << c.shape;
        // Box2D lets two fixtures with the same non-zero group skip the category and mask test.
        // Group 0 keeps the bits above in charge.
        EXPECT_EQ(fixtures[0]->GetFilterData().groupIndex, 0) << c.shape;
        delete node;
    }
}

// The empty shape shows the defaults: density 0, friction 0.2, restitution 0 and no sensor.
// "isSensor" also takes numbers, where anything but 0 counts as true, even 0.5.
TEST_F(BodyBuilder, FixtureMaterialKeys) {
    Node* node = create(R"({"body": {"type": "static", "shapes": [
        {},
        {"density": 2, "friction": 0.7, "restitution": 0.4, "isSensor": true},
        {"isSensor": 0.5}, {"isSensor": 0}]}})");
    ASSERT_NE(node, nullptr);
    // The checks below index this list in the order of the "shapes" array, so fixturesOf() has to
    // return it that way.
    const std::vector<b2Fixture*> fixtures = fixturesOf(node->body);
    ASSERT_EQ(fixtures.size(), 4u);
    EXPECT_FLOAT_EQ(fixtures[0]->GetDensity(), 0);
    EXPECT_FLOAT_EQ(fixtures[0]->GetFriction(), 0.2f);
    EXPECT_FLOAT_EQ(fixtures[0]->GetRestitution(), 0);
    EXPECT_FALSE(fixtures[0]->IsSensor());
    EXPECT_FLOAT_EQ(fixtures[1]->GetDensity(), 2);
    EXPECT_FLOAT_EQ(fixtures[1]->GetFriction(), 0.7f);
    EXPECT_FLOAT_EQ(fixtures[1]->GetRestitution(), 0.4f);
    EXPECT_TRUE(fixtures[1]->IsSensor());
    EXPECT_TRUE(fixtures[2]->IsSensor());
    EXPECT_FALSE(fixtures[3]->IsSensor());
    delete node;
}

// Three shapes of the file are refused with a message each and leave no fixture. The indices below
// therefore count the six fixtures built, not the entries in the file.
TEST_F(BodyBuilder, ShapeGeometries) {
    StderrCapture capture;
    Node* node = loadNodeFile(&world, "scene/shapes.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "Too many vertices!\n"
                              "Did not provide 2 points for edge shape\n"
                              "Unknown shape type\n");
    const std::vector<b2Fixture*> fixtures = fixturesOf(node->body);
    ASSERT_EQ(fixtures.size(), 6u);

    // Box 80 x 40 px: half extents 0.5 and 0.25 m; flipped, so its 30 degrees become -30; the
    // centre (40, -80) px is not mirrored.
    ASSERT_EQ(fixtures[0]->GetType(), b2Shape::e_polygon);
    // The type is asserted before the cast, because Box2D hands out the base class and a wrong
    // static_cast would read foreign memory.
    const auto* box = static_cast<const b2PolygonShape*>(fixtures[0]->GetShape());
    ASSERT_EQ(box->m_count, 4);
    EXPECT_NEAR(box->m_centroid.x, 0.5f, 1e-6);
    EXPECT_NEAR(box->m_centroid.y, -1.f, 1e-6);
    // Side lengths do not change with rotation or offset, so they check the size alone: 80 pixels
    // are 1 m and 40 are 0.5 m.
    EXPECT_NEAR(b2Distance(box->m_vertices[0], box->m_vertices[1]), 1.f, 1e-6);
    EXPECT_NEAR(b2Distance(box->m_vertices[1], box->m_vertices[2]), 0.5f, 1e-6);
    // The minus sign is the flip. With -30 degrees the first normal should be about (-0.5,
    // -0.866), while an unflipped box would give (0.5, -0.866).
    const float angle = -radians(30);
    EXPECT_NEAR(box->m_normals[0].x, std::sin(angle), 1e-6); // (0, -1) turned by the angle
    EXPECT_NEAR(box->m_normals[0].y, -std::cos(angle), 1e-6);

    // Eight corners are the most a Box2D polygon holds by default, so this one must still pass.
    // Nine points are refused, as a case further down shows.
    ASSERT_EQ(fixtures[1]->GetType(), b2Shape::e_polygon);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(fixtures[1]->GetShape())->m_count, 8);

    ASSERT_EQ(fixtures[2]->GetType(), b2Shape::e_circle);
    const auto* circle = static_cast<const b2CircleShape*>(fixtures[2]->GetShape());
    // A radius of 0.00625 m is half a pixel, and the centre (0.1, -0.2) m is (8, -16) pixels.
    EXPECT_FLOAT_EQ(circle->m_radius, 0.00625f);
    EXPECT_EQ(circle->m_p, b2Vec2(0.1f, -0.2f));

    ASSERT_EQ(fixtures[3]->GetType(), b2Shape::e_edge);
    const auto* edge = static_cast<const b2EdgeShape*>(fixtures[3]->GetShape());
    // Vertices 1 and 2 are the edge itself. Vertices 0 and 3 are its neighbours from "prev" and
    // "next", which do not collide themselves. The edge stays two-sided, so bodies can hit it from
    // either side.
    EXPECT_EQ(edge->m_vertex1, b2Vec2(0, 0));
    EXPECT_EQ(edge->m_vertex2, b2Vec2(1, 0));
    EXPECT_EQ(edge->m_vertex0, b2Vec2(-1, 0.1f));
    EXPECT_EQ(edge->m_vertex3, b2Vec2(2, -0.1f));
    EXPECT_FALSE(edge->m_oneSided);

    ASSERT_EQ(fixtures[4]->GetType(), b2Shape::e_chain);
    const auto* chain = static_cast<const b2ChainShape*>(fixtures[4]->GetShape());
    ASSERT_EQ(chain->m_count, 3);
    EXPECT_EQ(chain->m_vertices[2], b2Vec2(2, 3));
    // The neighbours of a chain are stored apart from its points, which is why the count above
    // stays 3.
    EXPECT_EQ(chain->m_prevVertex, b2Vec2(-1, 1));
    EXPECT_EQ(chain->m_nextVertex, b2Vec2(0, 5));

    // Without "prev" and "next" the ends are extended along the first and last segment.
    const auto* open = static_cast<const b2ChainShape*>(fixtures[5]->GetShape());
    EXPECT_EQ(open->m_prevVertex, b2Vec2(-1, 0));
    EXPECT_EQ(open->m_nextVertex, b2Vec2(3, 2));
}

// One row of the table of refused or corrected shapes. The body text is the whole value of the
// "body" key, and the fixture count covers what remains, including good shapes next to the bad
// one.
struct BadShapeCase {
    const char* name;
    const char* body;
    const char* message; // the whole of what is printed
    std::size_t fixtures;
};

// Parameters are shown by name in test output.
void PrintTo(const BadShapeCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives the rows below the helpers of BodyBuilder and its world, built anew for each row, so no
// body is left over from the row before.
class BadShapes : public BodyBuilder, public testing::WithParamInterface<BadShapeCase> {};

// Each of these would make the physics library abort (or is outside the format): the loader
// prints one line, skips the shape and goes on; the world still steps.
TEST_P(BadShapes, PrintOneLineAndSkipTheShape) {
    // Gravity makes the dynamic bodies move and touch the floor, so a bad mass or shape gets the
    // chance to upset the solver.
    world.physics->SetGravity(b2Vec2(0, 10));
    const std::string description = std::string(R"({"body": )") + GetParam().body + "}";
    StderrCapture capture;
    Node* node = create(description.c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), GetParam().message);
    EXPECT_EQ(lines(capture.text()).size(), 1u);
    ASSERT_NE(node->body, nullptr);
    EXPECT_EQ(fixturesOf(node->body).size(), GetParam().fixtures);
    world.addChild(node);
    // The floor is 50 m wide and centred 0.5 m below the origin. In the 30 steps, half a second,
    // free fall covers about 1.25 m, so a body with a shape reaches the floor, while one left
    // without fixtures falls past it.
    Node* floor = create(R"({"body": {"type": "static", "shapes": [
        {"type": "box", "width": 4000, "height": 20, "origin": [0, 40]}]}})");
    world.addChild(floor);
    stepWorld(30);
    const b2Vec2 position = node->body->GetPosition();
    // An unusable mass or inertia would spread through the solver and show up here as an infinite
    // or undefined position.
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
}

// The sizes sit just past Box2D's limits. In PolygonWelded 0.1 pixels are 0.00125 m, and Box2D
// merges polygon points closer than 0.0025 m. In ChainPointsTooClose 0.2 pixels are 0.0025 m,
// below the 0.005 m that chain points must keep. TinyBoxWithDensity has an area of 0.00025 x
// 0.00025 = 6.25e-8 square metres, less than the smallest area accepted for computing mass, about
// 1.2e-7. In OverwhelmingDensity the area of about 3.1e6 times 1e38 exceeds the largest float,
// about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadShapes,
    testing::Values(
        BadShapeCase{"PolygonPointsNotArray",
                     R"({"shapes": [{"type": "polygon", "points": {"x": 1}}, {}]})",
                     "Couldn't create fixture, points is no array\n", 1},
        BadShapeCase{"PolygonNinePoints",
                     R"({"shapes": [{"type": "polygon", "points": [[0,0],[1,0],[2,0],[3,0],
                        [4,0],[5,0],[6,0],[7,0],[8,0]]}]})",
                     "Too many vertices!\n", 0},
        BadShapeCase{"PolygonTwoPoints",
                     R"({"shapes": [{"type": "polygon", "points": [[0, 0], [10, 0]]}]})",
                     "Polygon needs at least 3 distinct points enclosing an area, shape "
                     "skipped\n",
                     0},
        BadShapeCase{"PolygonCollinear",
                     R"({"shapes": [{"type": "polygon", "density": 1,
                        "points": [[0, 0], [10, 0], [20, 0], [30, 0]]}, {"density": 1}]})",
                     "Polygon needs at least 3 distinct points enclosing an area, shape "
                     "skipped\n",
                     1},
        BadShapeCase{"PolygonWelded",
                     R"({"shapes": [{"type": "polygon",
                        "points": [[0, 0], [0.1, 0], [0.1, 0.1], [0, 0.1]]}]})",
                     "Polygon needs at least 3 distinct points enclosing an area, shape "
                     "skipped\n",
                     0},
        BadShapeCase{"PolygonSliver",
                     R"({"type": "static", "shapes": [{"type": "polygon",
                        "points": [[0, 0], [1, 0], [0.5, 0.001]]}]})",
                     "Polygon needs at least 3 distinct points enclosing an area, shape "
                     "skipped\n",
                     0},
        BadShapeCase{"PolygonPointNotAPoint",
                     R"({"shapes": [{"type": "polygon", "points": [[0, 0], 5, [0, 10]]}]})",
                     "Shape point 1 should be an array or object, shape skipped\n", 0},
        BadShapeCase{
            "PolygonPointHuge",
            R"({"shapes": [{"type": "polygon", "points": [[0, 0], [1e300, 0], [0, 10]]}]})",
            "Key 'points' should be a point with finite coordinates, using the "
            "default\n",
            0},
        BadShapeCase{"ZeroAreaBoxWithDensity",
                     R"({"shapes": [{"type": "box", "width": 0, "density": 1}]})",
                     "Shape has no area but a density on a dynamic body, shape skipped\n", 0},
        BadShapeCase{"TinyBoxWithDensity",
                     R"({"shapes": [{"type": "box", "width": 0.02, "height": 0.02,
                        "density": 1}, {"type": "box", "density": 1}]})",
                     "Shape has no area but a density on a dynamic body, shape skipped\n", 1},
        BadShapeCase{"NegativeBox", R"({"shapes": [{"type": "box", "width": -10}]})",
                     "Box shape has a negative width or height, shape skipped\n", 0},
        BadShapeCase{"HugeBox", R"({"shapes": [{"type": "box", "width": 1e300}]})",
                     "Key 'width' should be a finite number, using the default\n", 1},
        BadShapeCase{"CircleNegativeRadius", R"({"shapes": [{"type": "circle", "radius": -1}]})",
                     "Circle shape has a negative radius, shape skipped\n", 0},
        BadShapeCase{"TinyCircleFarAway",
                     R"({"shapes": [{"type": "circle", "radius": 0.001, "x": 80000,
                        "density": 1}]})",
                     "Shape would give its dynamic body an unusable mass or inertia (too "
                     "small, too far from the body origin or too heavy), shape skipped\n",
                     0},
        BadShapeCase{"OverwhelmingDensity",
                     R"({"shapes": [{"type": "circle", "radius": 80000, "density": 1e38}]})",
                     "Shape would give its dynamic body an unusable mass or inertia (too "
                     "small, too far from the body origin or too heavy), shape skipped\n",
                     0},
        BadShapeCase{"EdgeOnePointTwice",
                     R"({"shapes": [{"type": "edge", "points": [[5, 5], [5, 5]]}]})",
                     "Edge shape points are too close together, shape skipped\n", 0},
        BadShapeCase{"EdgePrevNumber",
                     R"({"shapes": [{"type": "edge", "points": [[0, 0], [50, 0]], "prev": 3}]})",
                     "Key 'prev' should be an object {\"x\", \"y\"}, using the default\n", 1},
        BadShapeCase{"EdgeNotArray", R"({"shapes": [{"type": "edge", "points": 2}]})",
                     "Did not provide 2 points for edge shape\n", 0},
        BadShapeCase{"ChainEmpty", R"({"shapes": [{"type": "chain", "points": []}]})",
                     "No points for chain shape provided\n", 0},
        BadShapeCase{"ChainNotArray", R"({"shapes": [{"type": "chain"}]})",
                     "No points for chain shape provided\n", 0},
        BadShapeCase{"ChainOnePoint", R"({"shapes": [{"type": "chain", "points": [[0, 0]]}]})",
                     "Chain shape needs at least 2 points, shape skipped\n", 0},
        BadShapeCase{"ChainPointsTooClose",
                     R"({"shapes": [{"type": "chain", "points": [[0, 0], [10, 0], [10.2, 0]]}]})",
                     "Chain shape points 1 and 2 are too close together, shape skipped\n", 0},
        BadShapeCase{"ShapeNotObject", R"({"shapes": [7, {}]})",
                     "Shape 0 should be an object, shape skipped\n", 1},
        BadShapeCase{"ShapesNotArray", R"({"shapes": {"type": "box"}})",
                     "Key 'shapes' should be an array, using the default\n", 0},
        BadShapeCase{"ShapeTypeNotString", R"({"shapes": [{"type": 3}]})",
                     "Key 'type' should be a string, using the default\n", 1},
        BadShapeCase{"NegativeDensity", R"({"shapes": [{"density": -1}]})",
                     "Key 'density' should be a number of at least 0, using the default\n", 1},
        BadShapeCase{"DensityText", R"({"shapes": [{"density": "heavy"}]})",
                     "Key 'density' should be a number, using the default\n", 1}),
    [](const testing::TestParamInfo<BadShapeCase>& info) { return info.param.name; });

// One row of the table of bad body values. The message is the complete text expected on stderr, so
// a second complaint about the same value would fail the test.
struct BadBodyCase {
    const char* name;
    const char* body;
    const char* message;
};

// Parameters are shown by name in test output.
void PrintTo(const BadBodyCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs each row on its own world through the helpers of BodyBuilder.
class BadBodyValues : public BodyBuilder, public testing::WithParamInterface<BadBodyCase> {};

// Numbers that would overflow single precision or are out of range fall back to the default.
TEST_P(BadBodyValues, FallBackToTheDefault) {
    const std::string description = std::string(R"({"body": )") + GetParam().body + "}";
    StderrCapture capture;
    Node* node = create(description.c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), GetParam().message);
    b2Body* body = node->body;
    ASSERT_NE(body, nullptr);
    // All values are checked for every row, not just the bad one, so a bad key must not disturb
    // its neighbours either. The gravity scale is the one whose default is 1 and not 0.
    EXPECT_EQ(body->GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(body->GetAngle(), 0.f);
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0, 0));
    EXPECT_EQ(body->GetAngularVelocity(), 0.f);
    EXPECT_EQ(body->GetLinearDamping(), 0.f);
    EXPECT_EQ(body->GetAngularDamping(), 0.f);
    EXPECT_EQ(body->GetGravityScale(), 1.f);
    world.addChild(node);
    // Stepping shows that the body built from the defaults is accepted by the solver.
    stepWorld();
}

// 1e300 fits a double but not a float, whose limit is about 3.4e38, so it is refused as not
// finite. 1e22 pixels do fit, but make 1.25e20 metres and fail the separate limit of 100000
// metres.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBodyValues,
    testing::Values(
        BadBodyCase{"HugePosition", R"({"position": [1e300, 0]})",
                    "Key 'position' should be a point with finite coordinates, using the "
                    "default\n"},
        BadBodyCase{"PositionBeyondTheExtent", R"({"position": [1e22, 0]})",
                    "Key 'position' reaches beyond 100000 metres, using the default\n"},
        BadBodyCase{"HugeAngle", R"({"angle": 1e300})",
                    "Key 'angle' should be a finite number, using the default\n"},
        BadBodyCase{"HugeVelocity", R"({"linearVelocity": [0, -1e300]})",
                    "Key 'linearVelocity' should be a point with finite coordinates, using "
                    "the default\n"},
        BadBodyCase{"VelocityText", R"({"linearVelocity": "fast"})",
                    "Key 'linearVelocity' should be an array or object, using the default\n"},
        BadBodyCase{"HugeAngularVelocity", R"({"angularVelocity": -1e300})",
                    "Key 'angularVelocity' should be a finite number, using the default\n"},
        BadBodyCase{"NegativeDamping", R"({"linearDamping": -1})",
                    "Key 'linearDamping' should be a number of at least 0, using the "
                    "default\n"},
        BadBodyCase{"HugeAngularDamping", R"({"angularDamping": 1e300})",
                    "Key 'angularDamping' should be a finite number, using the default\n"},
        BadBodyCase{"HugeGravityScale", R"({"gravityScale": 1e300})",
                    "Key 'gravityScale' should be a finite number, using the default\n"},
        BadBodyCase{"PositionNumber", R"({"position": 4})",
                    "Key 'position' should be an array or object, using the default\n"},
        BadBodyCase{"TypeNumber", R"({"type": 1})",
                    "Key 'type' should be a string, using the default\n"}),
    [](const testing::TestParamInfo<BadBodyCase>& info) { return info.param.name; });

// The node's rotation serves as the angle of a body that gives none. It then passes the same check
// as a given angle, which is why the message names "angle" although the description has only
// "rotation".
TEST_F(BodyBuilder, NodeRotationOutOfRangeIsReportedForTheBody) {
    StderrCapture capture;
    Node* node = create(R"({"rotation": 1e300, "body": {}})");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "Key 'angle' should be a finite number, using the default\n");
    EXPECT_EQ(node->body->GetAngle(), 0.f);
    delete node;
}

// The box is 0.00125 m wide and 10 m high. What counts is the area, 0.0125 square metres, which is
// large enough for a mass of 0.0125 kg, so a thin side alone must not get the shape refused.
TEST_F(BodyBuilder, ThinButLongBoxKeepsItsMass) {
    StderrCapture capture;
    Node* node = create(R"({"body": {"shapes": [{"width": 0.1, "height": 800, "density": 1}]}})");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(capture.text(), "");
    EXPECT_NEAR(node->body->GetMass(), 0.00125f * 10.f, 1e-6);
    world.addChild(node);
    stepWorld();
}

// A shape without area is a problem only where its density has to give a dynamic body its mass. A
// static body has no mass, and without a density the body gets the mass of 1 instead, so both
// shapes are kept with no message.
TEST_F(BodyBuilder, ZeroSizeBoxIsFineOnStaticBodyOrWithoutDensity) {
    StderrCapture capture;
    Node* fixed = create(R"({"body": {"type": "static", "shapes": [{"width": 0, "density": 1}]}})");
    Node* light = create(R"({"body": {"shapes": [{"width": 0, "height": 0}]}})");
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(fixturesOf(fixed->body).size(), 1u);
    EXPECT_EQ(fixturesOf(light->body).size(), 1u);
    world.addChild(fixed);
    world.addChild(light);
    // Both bodies are at the origin, so the step also runs the solver with the two flat shapes in
    // the same place.
    stepWorld();
}

} // namespace
