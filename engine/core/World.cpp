#include "engine/core/World.h"

#include "engine/scene/JsonRead.h"

#include <box2d/box2d.h>
#include <cmath>
#include <iostream>
#include <json/value.h>

World::World(Application* application)
    : Node(this), application(application), physics(std::make_unique<b2World>(b2Vec2(0, 0))),
      contactListener(this) {
    physics->SetContactListener(&contactListener);
}

World::~World() {
    // Children first, so that every body goes back to a physics world that still exists.
    {
        std::lock_guard<std::recursive_mutex> lock(childrenMutex);
        while (!children.empty()) {
            delete children.front();
        }
    }
    physics.reset();
}

bool World::load(Json::Value& json) {
    using namespace jsonread;
    if (const Json::Value* sizeValue = member(json, "size")) {
        if (isPoint(*sizeValue)) {
            size = readPoint(*sizeValue, "size");
        } else {
            reportWrongType("size", "an array or object");
        }
    }
    if (const Json::Value* gravity = member(json, "gravity")) {
        if (isPoint(*gravity)) {
            const sf::Vector2f value = readPoint(*gravity, "gravity");
            if (std::isfinite(value.x) && std::isfinite(value.y)) {
                physics->SetGravity(b2Vec2(value.x, value.y));
            } else {
                reportWrongType("gravity", "finite");
            }
        }
    }
    const float scale = readFloat(json, "pixelToMeter", 80.f);
    if (scale > 0 && std::isfinite(scale)) {
        pixelToMeter = scale;
    } else {
        reportWrongType("pixelToMeter", "a positive number");
        pixelToMeter = 80.f;
    }
    return true;
}

NodeType World::getType() const { return NodeType::World; }

void World::updateSelf(sf::Time dt) {
    physics->Step(dt.asSeconds(), 8, 3);
    runDeferredChanges();
}

void World::drawAfterChildren(sf::RenderTarget&, sf::RenderStates, float) {}

void World::afterStep(std::function<void()> change) {
    if (physics->IsLocked()) {
        deferredChanges.push_back(std::move(change));
    } else {
        change();
    }
}

void World::runDeferredChanges() {
    // A change may queue further changes; they run in this same pass, in order.
    for (std::size_t i = 0; i < deferredChanges.size(); ++i) {
        std::function<void()> change = std::move(deferredChanges[i]);
        change();
    }
    deferredChanges.clear();
}
