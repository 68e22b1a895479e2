// Loads a scene into a World without an application and runs 600 ticks with no display to
// talk to: DISPLAY is removed before anything else runs, so a graphics resource made by
// mistake aborts the run inside the graphics library. Exit code 0 when the scene loaded,
// ticked and behaved (the crate fell, particles flew, the light cast its fan), 1 otherwise,
// with one line per failed check.
//
//   zeph_headless_world <scene file>     (run from the repository root, for the assets)
#include "engine/core/World.h"
#include "engine/nodes/LightNode.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"

#include <box2d/box2d.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <json/value.h>

namespace zeph {
namespace {

int failures = 0;

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "headless world: %s\n", what);
        ++failures;
    }
}

int run(const char* path) {
    World world(nullptr);
    Json::Value scene;
    if (!loadJsonFile(path, scene) || !scene.isObject()) {
        std::fprintf(stderr, "headless world: cannot read scene %s\n", path);
        return 1;
    }
    world.load(scene);
    if (Json::Value* children = &scene["children"]; children->isArray()) {
        loadChildren(*children, &world);
    }

    Node* crate = world.findChild("crate");
    auto* animal = dynamic_cast<SpriteNode*>(world.findChild("animal"));
    auto* lamp = dynamic_cast<LightNode*>(world.findChild("lamp"));
    auto* fountain = dynamic_cast<ParticleSystem*>(world.findChild("fountain"));
    auto* title = dynamic_cast<TextNode*>(world.findChild("title"));
    check(crate != nullptr && crate->body != nullptr, "the crate with its body is missing");
    check(animal != nullptr && animal->texture != nullptr, "the animated sprite is missing");
    check(lamp != nullptr, "the light is missing");
    check(fountain != nullptr, "the particle system is missing");
    check(title != nullptr && title->font != nullptr, "the text is missing");
    check(world.ui != nullptr && world.ui->findChild("score") != nullptr,
          "the overlay's text is missing");
    if (failures > 0) {
        return 1;
    }
    const float startY = crate->body->GetPosition().y;

    const sf::Time tick = sf::seconds(1.f / 60);
    for (int i = 0; i < 600; ++i) {
        world.update(tick);
    }

    check(std::isfinite(crate->body->GetPosition().y), "the crate's position is not finite");
    check(crate->body->GetPosition().y > startY + 1, "the crate did not fall");
    check(!fountain->pool.empty(), "the particle system built no particles");
    bool launched = false;
    for (Node* particle : fountain->pool) {
        launched = launched || particle->body->GetLinearVelocity().LengthSquared() > 0;
    }
    check(launched, "no particle was launched");
    check(lamp->updatedOnce && !lamp->hidden, "the light cast no fan");
    check(!world.debugDraw.layerCreated, "the debug layer was made without a window");
    check(title->layoutPending, "the text was laid out without a draw");
    for (const auto& [name, texture] : getResourceManager()->textures) {
        if (texture->uploaded()) {
            std::fprintf(stderr, "headless world: %s became a graphics texture\n", name.c_str());
            ++failures;
        }
    }
    check(!getResourceManager()->textures.empty(), "no picture was loaded");
    return failures == 0 ? 0 : 1;
}

} // namespace
} // namespace zeph

int main(int argc, char** argv) {
    unsetenv("DISPLAY");
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeph_headless_world <scene file>\n");
        return 2;
    }
    return zeph::run(argv[1]);
}
