#include "engine/core/World.h"

#include "engine/core/Application.h"
#include "engine/nodes/DebugDraw.h"
#include "engine/nodes/LightingPass.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/Units.h"

#include <SFML/Window/Context.hpp>
#include <box2d/box2d.h>
#include <cmath>
#include <json/value.h>

namespace zeph {

namespace {
// The debug layer is drawn in the logic thread's context and sampled in the render thread's;
// its drawing must be finished before the other context reads the texture.
void finishDrawing() {
    using Finish = void (*)();
    if (const auto finish = reinterpret_cast<Finish>(sf::Context::getFunction("glFinish"))) {
        finish();
    }
}
} // namespace

World::World(Application* application)
    : Node(this), application(application), contactListener(this) {
    physics = std::make_unique<b2World>(b2Vec2(0, 0));
    debugDraw = std::make_unique<DebugDraw>(this);
    lighting = std::make_unique<LightingPass>(this);
    physics->SetContactListener(&contactListener);
    physics->SetDebugDraw(debugDraw.get());
    debugDraw->SetFlags(b2Draw::e_shapeBit);
}

World::~World() {
    // The physics world goes in one piece after the nodes, with every body still in it:
    // `physics` is null while they are deleted, so that no node hands its body back one by
    // one (each such removal searches the broad phase's buffer of proxies moved since the last
    // step, which made deleting a World that never stepped quadratic in its bodies) and no contact
    // handler hears of contacts ending between nodes that are half gone. Bodies stay readable
    // meanwhile.
    const std::unique_ptr<b2World> closing = std::move(physics);
    {
        std::lock_guard<std::recursive_mutex> lock(childrenMutex);
        while (!children.empty()) {
            delete children.front();
        }
        delete ui;
        ui = nullptr;
    }
}

bool World::load(Json::Value& json) {
    using namespace jsonread;
    size = readPointMember(json, "size").value_or(size);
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
    const float scale = readFloat(json, "pixelToMeter", kDefaultPixelToMeter);
    if (scale > 0 && std::isfinite(scale)) {
        pixelToMeter = scale;
    } else {
        reportWrongType("pixelToMeter", "a positive number");
        pixelToMeter = kDefaultPixelToMeter;
    }
    debug = readBool(json, "debug", false);
    if (const Json::Value* light = member(json, "light")) {
        lighting->readSettings(*light);
    }
    if (const Json::Value* overlay = member(json, "ui")) {
        if (overlay->isArray()) {
            if (ui == nullptr) {
                Node* created = new Node(this);
                std::lock_guard<std::recursive_mutex> lock(childrenMutex);
                ui = created;
            }
            Json::Value descriptions = *overlay;
            loadChildren(descriptions, ui);
        }
    }
    return true;
}

NodeType World::getType() const {
    return NodeType::World;
}

void World::updateSelf(sf::Time dt) {
    physics->Step(dt.asSeconds(), 8, 3);
    runDeferredChanges();
    redrawDebugLayer();
    lighting->update(dt);
    updateOverlay(dt);
}

void World::drawAfterChildren(sf::RenderTarget& target, sf::RenderStates states, float frameTime) {
    drawDebugLayer(target, states);
    lighting->draw(target, states);
    drawOverlay(target, states, frameTime);
}

const sf::View& World::sceneView(const sf::RenderTarget& target) const {
    return window() != nullptr ? application->window.getView() : target.getView();
}

sf::Vector2f World::viewTopLeft(const sf::RenderTarget& target) const {
    const sf::View& view = sceneView(target);
    return view.getCenter() - view.getSize() / 2.f;
}

sf::Vector2u World::sceneSize() const {
    return application != nullptr ? sf::Vector2u(application->sceneView().getSize())
                                  : sf::Vector2u();
}

std::optional<sf::View> World::logicView() const {
    if (application == nullptr) {
        return std::nullopt;
    }
    return application->sceneView();
}

sf::Vector2f World::mapPixelToScene(sf::Vector2i pixel) const {
    return application != nullptr ? application->mapPixelToScene(pixel) : sf::Vector2f(pixel);
}

Mixer* World::mixer() const {
    return application != nullptr && !application->headless() ? &application->mixer : nullptr;
}

sf::RenderWindow* World::window() const {
    // The application's own transition world is made before its window is.
    return application != nullptr && application->window.exists() ? &application->window.get()
                                                                  : nullptr;
}

bool World::keyHeld(sf::Keyboard::Key key) const {
    return application != nullptr && application->input.keyHeld(key);
}

std::optional<SceneMouse> World::mouse() const {
    if (application == nullptr) {
        return std::nullopt;
    }
    const SceneMouse reading = application->input.mouse();
    return reading.present ? std::optional<SceneMouse>(reading) : std::nullopt;
}

std::uint64_t World::drawSeed() const {
    return application != nullptr ? application->input.seed() : seedFromRandomDevice();
}

SeedSource World::seeds(const SeedSource& own) const {
    if (own) {
        // Called through, not copied: a source that counts keeps counting across ticks.
        return [&own] { return own(); };
    }
    return [this] { return static_cast<std::uint_fast64_t>(drawSeed()); };
}

void World::releaseOnRenderThread(std::unique_ptr<sf::RenderTexture> texture) const {
    if (application != nullptr) {
        application->releaseOnRenderThread(std::move(texture));
    }
    // Without an application the texture goes here, on the calling thread.
}

void World::redrawDebugLayer() {
    if (!debug || !debugDraw->createLayer()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(debugMutex);
    sf::RenderTexture& layer = *debugDraw->layer;
    if (!layer.setActive(true)) {
        return;
    }
    layer.clear(sf::Color::Transparent);
    physics->DebugDraw();
    layer.display();
    finishDrawing();
    layer.setActive(false);
    debugDraw->layerReady = true;
}

void World::drawDebugLayer(sf::RenderTarget& target, sf::RenderStates states) {
    if (!debug) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(debugMutex);
    if (debugDraw->layerReady) {
        target.draw(*debugDraw, states);
    }
}

void World::updateOverlay(sf::Time dt) {
    if (ui == nullptr) {
        return;
    }
    if (ui->dead) {
        // The overlay has no parent, so its own update would delete it without any lock and
        // leave `ui` dangling. The render thread draws it under this world's childrenMutex.
        std::lock_guard<std::recursive_mutex> lock(childrenMutex);
        delete ui;
        ui = nullptr;
        return;
    }
    ui->update(dt);
}

void World::drawOverlay(sf::RenderTarget& target, sf::RenderStates states, float frameTime) {
    if (ui == nullptr) {
        return;
    }
    ui->setPosition(viewTopLeft(target));
    ui->draw(target, states, frameTime);
}

void World::afterStep(std::function<void()> change) {
    if (physics->IsLocked()) {
        deferredChanges.push_back(std::move(change));
    } else {
        change();
    }
}

void World::runDeferredChanges() {
    // The step has returned, so a change that asks for another one gets it run at once.
    std::vector<std::function<void()>> changes;
    changes.swap(deferredChanges);
    for (std::function<void()>& change : changes) {
        change();
    }
}

} // namespace zeph
