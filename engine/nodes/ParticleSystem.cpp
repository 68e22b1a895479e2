#include "engine/nodes/ParticleSystem.h"

#include "engine/core/World.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/PhysicsGuards.h"
#include "engine/scene/PhysicsRead.h"
#include "engine/scene/Units.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <ostream>
#include <string>

namespace zeph {

namespace {

constexpr int kDefaultParticleCount = 10;

// The four random sources of one emitting update, made in this order.
struct EmissionSources {
    UniformRandom direction;
    UniformRandom speedX;
    UniformRandom speedY;
    UniformRandom spin;
};

// The sources of one emitting update, all seeded from `drawn`.
EmissionSources emissionSources(const ParticleSystem& system, const SeedSource& drawn) {
    return {UniformRandom(system.angle, system.angle + system.spread, drawn),
            UniformRandom(system.minVelocity.x, system.maxVelocity.x, drawn),
            UniformRandom(system.minVelocity.y, system.maxVelocity.y, drawn),
            UniformRandom(system.minVelocity.z, system.maxVelocity.z, drawn)};
}

} // namespace

ParticleSystem::ParticleSystem(World* world) : Node(world) {}

ParticleSystem::~ParticleSystem() {
    std::lock_guard<std::recursive_mutex> lock(childrenMutex);
    // Taken out first: each particle tells childRemoved as it goes.
    std::vector<Node*> particles;
    particles.swap(pool);
    for (Node* particle : particles) {
        delete particle;
    }
}

NodeType ParticleSystem::getType() const {
    return NodeType::ParticleSystem;
}

float ParticleSystem::scale() const {
    return world != nullptr ? world->pixelToMeter : kDefaultPixelToMeter;
}

bool ParticleSystem::load(Json::Value& json) {
    if (!Node::load(json)) {
        return false;
    }
    readParticleConfig(json);
    rate = physicsread::readNumber(json, "rate", 1.f);
    burst = jsonread::readBool(json, "burst", false);
    const bool buildNow = !burst || jsonread::readBool(json, "load", false);
    angle = physicsread::readAngle(json, "angle", 0.f);
    spread = physicsread::readAngle(json, "spread", degreesToRadians(360.f));
    const float pixels = scale();
    minVelocity =
        readVelocity(json, "minVelocity", minVelocity, {0.5f * pixels, 0.5f * pixels, 0.f});
    maxVelocity = readVelocity(json, "maxVelocity", maxVelocity, {pixels, pixels, 0.f});
    readParticleCount(json, buildNow);
    return true;
}

void ParticleSystem::readParticleConfig(const Json::Value& json) {
    const Json::Value* config = jsonread::member(json, "particleConfig");
    if (config == nullptr) {
        return;
    }
    if (!config->isString()) {
        particleConfig = *config;
        return;
    }
    Json::Value fromFile;
    if (loadJsonFile(config->asString(), fromFile)) {
        particleConfig = fromFile;
    }
}

void ParticleSystem::readParticleCount(const Json::Value& json, bool buildNow) {
    int count = jsonread::readInt(json, "particleCount", kDefaultParticleCount);
    if (count < 0 || static_cast<std::uint32_t>(count) > maxParticleCount) {
        jsonread::reportWrongType("particleCount", "a whole number from 0 to 100000");
        count = kDefaultParticleCount;
    }
    if (buildNow) {
        setParticleCount(static_cast<std::uint32_t>(count));
    } else {
        particleCount = static_cast<std::uint32_t>(count);
    }
}

sf::Vector3f ParticleSystem::readVelocity(const Json::Value& json, const char* key,
                                          sf::Vector3f current, sf::Vector3f missingPixels) const {
    const Json::Value* value = jsonread::member(json, key);
    if (value == nullptr) {
        return current;
    }
    float parts[3] = {missingPixels.x, missingPixels.y, missingPixels.z};
    if (!value->isArray()) {
        jsonread::reportWrongType(key, "an array [x, y, spin]");
    } else {
        for (Json::ArrayIndex i = 0; i < 3 && i < value->size(); ++i) {
            const float part = jsonread::asFloat((*value)[i], key, parts[i]);
            if (std::isfinite(part)) {
                parts[i] = part;
            } else {
                jsonread::reportWrongType(key, "an array of finite numbers");
            }
        }
    }
    // A finite speed in pixels can still be beyond any float in metres (a world of very few
    // pixels per metre); the random draws between the two limits must stay finite too.
    const float pixels = scale();
    const float metres[2] = {pixelsToMetres(parts[0], pixels), pixelsToMetres(parts[1], pixels)};
    const float missingMetres[2] = {pixelsToMetres(missingPixels.x, pixels),
                                    pixelsToMetres(missingPixels.y, pixels)};
    sf::Vector3f velocity(metres[0], metres[1], degreesToRadians(parts[2]));
    if (!std::isfinite(metres[0]) || !std::isfinite(metres[1])) {
        jsonread::reportWrongType(key, "an array of numbers that stay finite in metres");
        velocity.x = missingMetres[0];
        velocity.y = missingMetres[1];
    } else if (!withinPhysicsExtent(metres[0]) || !withinPhysicsExtent(metres[1])) {
        reportBeyondPhysicsExtent(key, "using the default");
        velocity.x = missingMetres[0];
        velocity.y = missingMetres[1];
    }
    return velocity;
}

int ParticleSystem::enclosingSystems() const {
    int count = 0;
    for (const Node* node = parent; node != nullptr; node = node->parent) {
        if (node->getType() == NodeType::ParticleSystem) {
            ++count;
        }
    }
    // A system loading as part of a particle being built sees only its provisional parents.
    const int building = world != nullptr ? world->particleSystemNesting : 0;
    return std::max(count, building);
}

void ParticleSystem::setParticleCount(std::uint32_t count) {
    if (particleConfig.isNull()) {
        diagnostics() << "Particle config not set." << std::endl;
        return;
    }
    if (count > pool.size() && enclosingSystems() >= maxNestedSystems) {
        diagnostics() << "Particle system inside " << maxNestedSystems
                      << " other particle systems, no particles built" << std::endl;
        return;
    }
    particleCount = count;
    while (pool.size() > count) {
        removeLastParticle();
    }
    while (pool.size() < count) {
        if (!addParticle()) {
            return;
        }
    }
}

void ParticleSystem::removeLastParticle() {
    std::lock_guard<std::recursive_mutex> lock(childrenMutex);
    Node* last = pool.back();
    pool.pop_back();
    delete last;
}

bool ParticleSystem::addParticle() {
    Node* particle = nullptr;
    if (world != nullptr) {
        const int outer = world->particleSystemNesting;
        world->particleSystemNesting = enclosingSystems() + 1;
        particle = createNode(this, particleConfig);
        world->particleSystemNesting = outer;
    } else {
        particle = createNode(this, particleConfig);
    }
    if (particle == nullptr) {
        diagnostics() << "Failed to create particle from config." << std::endl;
        return false;
    }
    if (particle->body == nullptr) {
        diagnostics() << "Particle doesnt have a body." << std::endl;
        delete particle;
        return false;
    }
    addChild(particle);
    sf::Vector2f ownPosition;
    {
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        ownPosition = getPosition();
    }
    // A particle is placed where it is launched; until then a system out of the physics
    // world's reach parks its particles at the origin.
    particle->body->SetTransform(emissionPoint(ownPosition).value_or(b2Vec2_zero), 0.f);
    particle->active = false;
    particle->body->SetEnabled(false);
    pool.push_back(particle);
    return true;
}

void ParticleSystem::childRemoved(Node* child) {
    const auto found = std::find(pool.begin(), pool.end(), child);
    if (found == pool.end()) {
        return;
    }
    const auto index = static_cast<std::uint32_t>(found - pool.begin());
    pool.erase(found);
    // The particle that was next keeps its turn.
    if (index < nextParticle) {
        --nextParticle;
    }
}

SeedSource ParticleSystem::drawnSeeds() {
    // The world hands out the seeds, so that a recording notes them and a replay repeats them.
    // Without a world a test's own source is called through, not copied: a copy would count
    // from the start again on every update.
    if (world != nullptr) {
        return world->seeds(seeds);
    }
    if (seeds) {
        return [this] { return seeds(); };
    }
    return {};
}

void ParticleSystem::oweEmissions(sf::Time dt) {
    if (!burst) {
        pending += dt.asSeconds() * rate;
        return;
    }
    if (pool.size() != particleCount) {
        setParticleCount(particleCount);
    }
    burstDone = true;
    pending = static_cast<float>(particleCount);
}

void ParticleSystem::reportOutOfReach() {
    if (outOfReachReported) {
        return;
    }
    diagnostics() << "Particle system at a position beyond the physics world's reach, no "
                     "particles launched"
                  << std::endl;
    outOfReachReported = true;
}

void ParticleSystem::updateSelf(sf::Time dt) {
    if (particleCount == 0 || (burst && burstDone)) {
        return;
    }
    EmissionSources sources = emissionSources(*this, drawnSeeds());
    oweEmissions(dt);

    // At most one round of the pool per update: a particle launched twice in one update only
    // wastes its first launch, and an absurd rate would otherwise spend the tick relaunching.
    const std::optional<b2Vec2> from =
        pending >= 1 ? emissionPoint(getWorldPosition()) : std::optional<b2Vec2>(b2Vec2_zero);
    if (!from) {
        reportOutOfReach();
        pending -= std::floor(pending);
        return;
    }
    const std::size_t launchable =
        std::min<std::size_t>({pool.size(), particleCount, maxParticleCount});
    std::size_t emitted = 0;
    while (pending >= 1 && emitted < launchable) {
        Node* particle = takeNextParticle();
        if (particle == nullptr) {
            break;
        }
        const float direction = sources.direction.nextFloat();
        const float speedX = sources.speedX.nextFloat();
        const float speedY = sources.speedY.nextFloat();
        const float spin = sources.spin.nextFloat();
        launch(*particle, *from, direction, speedX, speedY, spin);
        ++emitted;
        pending -= 1;
    }
    // Owed emissions that found no particle, or beyond what one update makes, are dropped, so
    // that they do not all come at once later.
    if (pending >= 1) {
        pending -= std::floor(pending);
    }
}

Node* ParticleSystem::takeNextParticle() {
    // The index wraps at the pool's actual size, which is shorter than particleCount when
    // particles could not be built or have left the tree.
    const std::size_t size = std::min<std::size_t>(pool.size(), particleCount);
    for (std::size_t tried = 0; tried < size; ++tried) {
        if (nextParticle >= size) {
            nextParticle = 0;
        }
        Node* particle = pool[nextParticle];
        nextParticle = nextParticle + 1 >= size ? 0 : nextParticle + 1;
        if (!particle->dead) {
            return particle;
        }
    }
    return nullptr;
}

std::optional<b2Vec2> ParticleSystem::emissionPoint(sf::Vector2f pixels) const {
    const b2Vec2 metres = pixelsToMetres(pixels, scale());
    if (!physicsread::isFinite(metres) || !withinPhysicsExtent(metres)) {
        return std::nullopt;
    }
    return metres;
}

void ParticleSystem::launch(Node& particle, const b2Vec2& from, float direction, float speedX,
                            float speedY, float spin) {
    b2Body& body = *particle.body;
    particle.active = true;
    if (!body.IsEnabled()) {
        body.SetEnabled(true);
    }
    body.SetTransform(from, direction);
    body.SetLinearVelocity(b2Vec2(std::cos(direction) * speedX, std::sin(direction) * speedY));
    body.SetAngularVelocity(spin);
}

} // namespace zeph
