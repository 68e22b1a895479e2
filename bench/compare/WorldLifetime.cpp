#include "WorldLifetime.h"

#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/Units.h"

#include <box2d/box2d.h>
#include <memory>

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

void addBareBoxes(b2World& world, int boxes) {
    for (int i = 0; i < boxes; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(pixelsToMetres(static_cast<float>((i % 40) * 25), kDefaultPixelToMeter),
                         pixelsToMetres(static_cast<float>((i / 40) * 25), kDefaultPixelToMeter));
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        const float half = pixelsToMetres(20 * 0.5f, kDefaultPixelToMeter);
        shape.SetAsBox(half, half, b2Vec2(0.f, 0.f), 0.f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1.f;
        body->CreateFixture(&fixture);
    }
}
