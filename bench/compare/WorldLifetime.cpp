/*
 * Builds a physics world full of small boxes in three ways, through the engine's scene loader, in
 * bare Box2D calls and as engine nodes made in code, and can also read a description without
 * building anything. Each builder holds its world in a unique_ptr and counts the bodies before
 * returning, so the teardown falls inside the call. The bare and code paths share addBareBox,
 * which keeps their bodies alike apart from the user data.
 */
#include "WorldLifetime.h"

#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/Units.h"

#include <box2d/box2d.h>
#include <memory>
#include <vector>

using namespace zeph;

std::size_t buildEngineWorld(Json::Value& children) {
    auto world = std::make_unique<World>(nullptr);
    loadChildren(children, world.get());
    return static_cast<std::size_t>(world->physics->GetBodyCount());
}

std::size_t buildBareWorld(int boxes) {
    auto world = std::make_unique<b2World>(b2Vec2(0.f, 0.f));
    addBareBoxes(*world, boxes);
    return static_cast<std::size_t>(world->GetBodyCount());
}

std::size_t buildCodeWorld(int boxes) {
    auto world = std::make_unique<World>(nullptr);
    for (int i = 0; i < boxes; ++i) {
        auto* node = new Node(world.get());
        world->addChild(node);
        // The body carries its node's address as user data, where the bare side passes 0.
        node->body = addBareBox(*world->physics, i, reinterpret_cast<uintptr_t>(node));
    }
    return static_cast<std::size_t>(world->physics->GetBodyCount());
}

// Depth first, with a stack of its own rather than recursion, so that callgrind's inclusive
// count of it is the whole read.
std::size_t readEveryValue(const Json::Value& description) {
    std::size_t read = 0;
    std::vector<const Json::Value*> pending{&description};
    while (!pending.empty()) {
        const Json::Value& value = *pending.back();
        pending.pop_back();
        if (value.isObject() || value.isArray()) {
            const auto end = value.end();
            for (auto it = value.begin(); it != end; ++it) {
                pending.push_back(&*it);
            }
        } else if (value.isNumeric()) {
            // Both outcomes depend on asFloat, so the conversion cannot be dropped as unused: 0.5
            // adds 1 and 0 adds 2.
            read += value.asFloat() != 0.f ? 1 : 2;
        } else if (value.isString()) {
            const char* begin = nullptr;
            const char* stringEnd = nullptr;
            read += value.getString(&begin, &stringEnd)
                        ? static_cast<std::size_t>(stringEnd - begin)
                        : 0;
        }
    }
    return read;
}

b2Body* addBareBox(b2World& world, int i, uintptr_t userData) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Box 43 sits in column 3 of row 1, at (75, 25) pixels.
    def.position.Set(pixelsToMetres(static_cast<float>((i % 40) * 25), kDefaultPixelToMeter),
                     pixelsToMetres(static_cast<float>((i / 40) * 25), kDefaultPixelToMeter));
    def.userData.pointer = userData;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    const float half = pixelsToMetres(20 * 0.5f, kDefaultPixelToMeter);
    shape.SetAsBox(half, half, b2Vec2(0.f, 0.f), 0.f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.f;
    // CreateFixture clones the shape, so both locals may end with this call.
    body->CreateFixture(&fixture);
    return body;
}

void addBareBoxes(b2World& world, int boxes) {
    for (int i = 0; i < boxes; ++i) {
        addBareBox(world, i, 0);
    }
}
