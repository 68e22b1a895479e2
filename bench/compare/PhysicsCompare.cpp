#include "PhysicsCompare.h"

#include "WorldLifetime.h"

#include "engine/core/World.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/Units.h"

#include <box2d/box2d.h>
#include <cstring>
#include <fstream>
#include <json/value.h>
#include <json/writer.h>
#include <memory>
#include <vector>

using namespace zeph;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);
constexpr float boxSide = 0.5f; // metres

// Where box `i` of `count` starts: a pile of columns 50 boxes high whose boxes touch their
// neighbours (awake), or a loose grid of boxes that never meet (asleep).
b2Vec2 boxPosition(int i, bool awake) {
    if (awake) {
        const int column = i / 50;
        const int row = i % 50;
        return {static_cast<float>(column) * boxSide * 1.05f, -boxSide * 0.5f - row * boxSide};
    }
    return {static_cast<float>(i % 100) * boxSide * 2.f, -1.f - static_cast<float>(i / 100)};
}

void addGround(b2World& physics, uintptr_t userData) {
    b2BodyDef def;
    def.userData.pointer = userData;
    b2Body* ground = physics.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(1000.f, 1.f, b2Vec2(0.f, 1.f), 0.f);
    ground->CreateFixture(&shape, 0.f);
}

b2Body* addBox(b2World& physics, int i, bool awake, uintptr_t userData) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = boxPosition(i, awake);
    def.awake = awake;
    def.userData.pointer = userData;
    b2Body* body = physics.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(boxSide / 2, boxSide / 2);
    body->CreateFixture(&shape, 1.f);
    return body;
}

void preparePhysics(b2World& physics, bool awake) {
    physics.SetGravity(b2Vec2(0.f, 10.f));
    // The awake pile must not fall asleep while it is measured.
    physics.SetAllowSleeping(!awake);
}

bool sameState(const b2Body* a, const b2Body* b) {
    const b2Transform& ta = a->GetTransform();
    const b2Transform& tb = b->GetTransform();
    const b2Vec2 va = a->GetLinearVelocity();
    const b2Vec2 vb = b->GetLinearVelocity();
    const float wa = a->GetAngularVelocity();
    const float wb = b->GetAngularVelocity();
    return std::memcmp(&ta, &tb, sizeof ta) == 0 && std::memcmp(&va, &vb, sizeof va) == 0 &&
           std::memcmp(&wa, &wb, sizeof wa) == 0 && a->GetMass() == b->GetMass() &&
           a->IsAwake() == b->IsAwake();
}

bool sameBodies(const std::vector<b2Body*>& engine, const std::vector<b2Body*>& bare) {
    if (engine.size() != bare.size()) {
        return false;
    }
    for (std::size_t i = 0; i < engine.size(); ++i) {
        if (!sameState(engine[i], bare[i])) {
            return false;
        }
    }
    return true;
}

// The bodies of `world`'s children, in child order.
std::vector<b2Body*> childBodies(World& world) {
    std::vector<b2Body*> bodies;
    for (Node* child : world.children) {
        if (child->body != nullptr) {
            bodies.push_back(child->body);
        }
    }
    return bodies;
}

// Bodies of `physics`, in creation order (the world lists the newest first).
std::vector<b2Body*> dynamicBodies(b2World& physics) {
    std::vector<b2Body*> bodies;
    for (b2Body* body = physics.GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody) {
            bodies.insert(bodies.begin(), body);
        }
    }
    return bodies;
}

// A scene description of `boxes` dynamic boxes of 20 x 20 pixels, each node written out whole
// or including `includeFile`.
Json::Value boxScene(int boxes, const std::string& includeFile) {
    Json::Value scene(Json::objectValue);
    Json::Value& children = scene["children"];
    children = Json::Value(Json::arrayValue);
    for (int i = 0; i < boxes; ++i) {
        Json::Value box(Json::objectValue);
        if (includeFile.empty()) {
            box["type"] = "node";
            Json::Value& shape = box["body"]["shapes"][0];
            shape["type"] = "box";
            shape["width"] = 20;
            shape["height"] = 20;
            shape["density"] = 1;
            box["body"]["type"] = "dynamic";
        } else {
            box["childData"] = includeFile;
        }
        box["position"][0] = (i % 40) * 25;
        box["position"][1] = (i / 40) * 25;
        children.append(box);
    }
    return scene;
}

Json::Value boxDescription() {
    Json::Value scene = boxScene(1, "");
    Json::Value box = scene["children"][0];
    box.removeMember("position");
    return box;
}

// What the bare side of world-N and of its parts does.
const char* const bareWorldDescription = "b2World, CreateBody + CreateFixture, delete";

// Replaces `copy` with a fresh copy of `source`, as a load gets a description fresh from its
// file (loaders may change what they are given); not timed. The old copy is released before the
// new one is made, so that the new one takes the memory it gave back: released after it, its
// thousands of small blocks would wait in the allocator's free lists, and the next large
// allocation (the World) would pay for merging them, a cost of this set-up, not of the engine.
void copyAfresh(const Json::Value& source, Json::Value& copy) {
    copy = Json::Value();
    copy = source;
}

void writeJson(const std::string& path, const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::ofstream(path) << Json::writeString(builder, value);
}

} // namespace

Comparison compareTick(int boxes, bool awake, bool quick) {
    World world(nullptr);
    preparePhysics(*world.physics, awake);
    auto* groundNode = new Node(&world);
    world.addChild(groundNode);
    addGround(*world.physics, reinterpret_cast<uintptr_t>(groundNode));
    for (int i = 0; i < boxes; ++i) {
        auto* node = new Node(&world);
        world.addChild(node);
        node->body = addBox(*world.physics, i, awake, reinterpret_cast<uintptr_t>(node));
    }

    b2World bare(b2Vec2(0.f, 0.f));
    preparePhysics(bare, awake);
    addGround(bare, 0);
    for (int i = 0; i < boxes; ++i) {
        addBox(bare, i, awake, 0);
    }

    const int rounds = awake ? (quick ? 24 : 80) : (quick ? 400 : 2000);
    Comparison result = interleaved(
        std::string("tick-") + (awake ? "awake-" : "asleep-") + std::to_string(boxes), rounds,
        [&] { world.update(tick); }, [&] { bare.Step(tick.asSeconds(), 8, 3); });
    result.identical = sameBodies(dynamicBodies(*world.physics), dynamicBodies(bare));
    result.bareDescription = "b2World::Step";
    return result;
}

Comparison compareBuild(int boxes, bool quick) {
    const Json::Value scene = boxScene(boxes, "");
    // Each side starts from an empty world and a copy of the children array (loading takes
    // the description as its own to use); making those and deleting the last build is not
    // timed.
    std::unique_ptr<World> world;
    std::unique_ptr<b2World> bare;
    Json::Value children;
    auto enginePrepare = [&] {
        world = std::make_unique<World>(nullptr);
        children = scene["children"];
    };
    auto engineBuild = [&] { loadChildren(children, world.get()); };
    auto barePrepare = [&] {
        bare = std::make_unique<b2World>(b2Vec2(0.f, 0.f));
        children = scene["children"];
    };
    auto bareBuild = [&] { addBareBoxes(*bare, boxes); };
    Comparison result = interleaved("build-" + std::to_string(boxes), quick ? 40 : 150,
                                    enginePrepare, engineBuild, barePrepare, bareBuild);
    result.identical = sameBodies(childBodies(*world), dynamicBodies(*bare));
    result.bareDescription = "CreateBody + CreateFixture";
    return result;
}

Comparison compareWorldLifetime(int boxes, bool quick) {
    const Json::Value scene = boxScene(boxes, "");
    // Both sides make their world, fill it and delete it again: a World's own cost (and any
    // graphics resource it would make) counts, not only its boxes'.
    Json::Value children;
    std::size_t engineBodies = 0;
    std::size_t bareBodies = 0;
    auto prepare = [&] { copyAfresh(scene["children"], children); };
    auto engine = [&] { engineBodies = buildEngineWorld(children); };
    auto bare = [&] { bareBodies = buildBareWorld(boxes); };
    Comparison result = interleaved(
        "world-" + std::to_string(boxes), quick ? 40 : 150, prepare, engine, [] {}, bare);
    result.identical =
        engineBodies == bareBodies && engineBodies == static_cast<std::size_t>(boxes);
    result.bareDescription = bareWorldDescription;
    return result;
}

std::vector<Comparison> compareWorldParts(int boxes, bool quick) {
    const Json::Value scene = boxScene(boxes, "");
    const int rounds = quick ? 40 : 150;
    std::size_t engineBodies = 0;
    auto bare = [&] { buildBareWorld(boxes); };
    Comparison code = interleaved(
        "world-" + std::to_string(boxes) + "-code", rounds, [] {},
        [&] { engineBodies = buildCodeWorld(boxes); }, [] {}, bare);
    code.identical = engineBodies == static_cast<std::size_t>(boxes);
    code.bareDescription = bareWorldDescription;

    // Set up as world-N is.
    Json::Value children;
    std::size_t read = 0;
    auto prepare = [&] { copyAfresh(scene["children"], children); };
    Comparison reading = interleaved(
        "world-" + std::to_string(boxes) + "-read", rounds, prepare,
        [&] { read = readEveryValue(children); }, [] {}, bare);
    reading.identical = read > 0 && read == readEveryValue(scene["children"]);
    reading.bareDescription = bareWorldDescription;
    return {code, reading};
}

Comparison compareBuildInclude(int boxes, bool quick, const std::string& directory) {
    const std::string boxFile = directory + "/box.json";
    const std::string includingFile = directory + "/boxes-including.json";
    const std::string wholeFile = directory + "/boxes-whole.json";
    writeJson(boxFile, boxDescription());
    writeJson(includingFile, boxScene(boxes, boxFile));
    writeJson(wholeFile, boxScene(boxes, ""));

    // Each scene file is parsed and its children built as one load: the scene's own file is
    // then not one of the load budget's 1,000 file reads, and its 1,000 includes fit in it.
    auto loadScene = [](World& world, const std::string& path) {
        Json::Value scene;
        if (loadJsonFile(path, scene) && scene.isObject()) {
            loadChildren(scene["children"], &world);
        }
    };
    // Making the empty worlds and deleting the last load is not timed.
    std::unique_ptr<World> including;
    std::unique_ptr<World> whole;
    Comparison result = interleaved(
        "build-include-" + std::to_string(boxes), quick ? 30 : 100,
        [&] { including = std::make_unique<World>(nullptr); },
        [&] { loadScene(*including, includingFile); },
        [&] { whole = std::make_unique<World>(nullptr); }, [&] { loadScene(*whole, wholeFile); });
    auto bodiesOf = [](World& world) {
        return world.children.empty() ? std::vector<b2Body*>{} : dynamicBodies(*world.physics);
    };
    result.identical = bodiesOf(*including).size() == static_cast<std::size_t>(boxes) &&
                       sameBodies(bodiesOf(*including), bodiesOf(*whole));
    result.bareDescription = "the same scene without includes, through the engine";
    return result;
}
