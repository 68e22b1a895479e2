#include "engine/nodes/ParticleSystem.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/UniformRandom.h"
#include "engine/scene/Units.h"
#include "nodes/NodeTestFiles.h"
#include "scene/SceneTestSupport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace zeph;

namespace {

const char* const spark = R"({"body": {"type": "dynamic",
    "shapes": [{"type": "circle", "radius": 4, "density": 1, "isSensor": true}]}})";

// Particle systems in a real World with a real physics world, loaded in tests/fixtures so that
// "particles/..." names the fixture files.
class ParticleSystemTest : public SceneTest {
protected:
    // A system made by the node factory from `description` (its "type" is filled in) and
    // attached to `parent` (the world when null).
    ParticleSystem* make(const std::string& description, Node* parent = nullptr) {
        Json::Value json = parseJson(description);
        json["type"] = "particlesystem";
        Node* node = createNode(parent ? parent : &world, json);
        EXPECT_NE(node, nullptr);
        if (node == nullptr) {
            return nullptr;
        }
        EXPECT_EQ(node->getType(), NodeType::ParticleSystem);
        (parent ? parent : &world)->addChild(node);
        return static_cast<ParticleSystem*>(node);
    }

    // A system whose particles are sparks; `keys` are more members of its description.
    ParticleSystem* makeWithSparks(const std::string& keys) {
        return make(std::string(R"({"particleConfig": )") + spark + ", " + keys + "}");
    }

    void setPixelToMeter(float pixelToMeter) {
        Json::Value json = parseJson(R"({"pixelToMeter": )" + std::to_string(pixelToMeter) + "}");
        world.load(json);
    }

    // One logic tick of the whole scene: the physics step, then the nodes.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            world.update(Application::step);
        }
    }

    b2Vec2 metres(sf::Vector2f pixels) const {
        return {pixels.x / world.pixelToMeter, pixels.y / world.pixelToMeter};
    }

    static int activeCount(const ParticleSystem& system) {
        return static_cast<int>(
            std::count_if(system.pool.begin(), system.pool.end(),
                          [](Node* particle) -> bool { return particle->active; }));
    }

    static bool inChildren(const ParticleSystem& system, Node* particle) {
        return std::find(system.children.begin(), system.children.end(), particle) !=
               system.children.end();
    }
};

// Seeds 1, 2, 3, ... in the order the sources are made.
SeedSource countingSeeds() {
    return [next = std::uint_fast64_t{0}]() mutable { return ++next; };
}

void expectSamePosition(const b2Vec2& actual, const b2Vec2& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

// ----- Continuous emission

struct RateCase {
    float rate;
    std::vector<int> perTick;
};

TEST_F(ParticleSystemTest, ContinuousEmissionFollowsTheRate) {
    // A tick is 16 666 microseconds, a little under 1/60 s: at 30 per second the owed
    // emissions reach 1 only on the third tick, then every second tick; at 120 per second the
    // first tick owes just under 2.
    const RateCase cases[] = {
        {30, {0, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        {120, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {61, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.rate);
        ParticleSystem* system =
            makeWithSparks(R"("particleCount": 100, "rate": )" + std::to_string(c.rate));
        ASSERT_EQ(system->pool.size(), 100u);
        std::vector<int> perTick;
        for (std::size_t i = 0; i < c.perTick.size(); ++i) {
            const int before = activeCount(*system);
            tick();
            perTick.push_back(activeCount(*system) - before);
        }
        EXPECT_EQ(perTick, c.perTick);
        EXPECT_EQ(system->nextParticle, static_cast<std::uint32_t>(activeCount(*system)));
        system->dead = true;
        tick();
    }
}

TEST_F(ParticleSystemTest, AnAbsurdRateMakesABoundedNumberOfEmissionsPerUpdate) {
    // 1e30 per second owes more than a float can count down one at a time.
    ParticleSystem* system = makeWithSparks(R"("particleCount": 3, "rate": 1e30)");
    tick();
    EXPECT_EQ(activeCount(*system), 3);
    // One round of the pool: back at the first particle.
    EXPECT_EQ(system->nextParticle, 0u);
    EXPECT_LT(system->pending, 1.f);
    EXPECT_GE(system->pending, 0.f);
}

// The particle systems in `root`'s subtree, and how many systems the deepest one is inside.
std::pair<int, int> countSystems(Node& root) {
    int systems = 0;
    int deepest = 0;
    std::function<void(Node&, int)> visit = [&](Node& node, int depth) {
        if (node.getType() == NodeType::ParticleSystem) {
            ++systems;
            deepest = std::max(deepest, depth);
        }
        for (Node* child : node.children) {
            visit(*child, depth + (node.getType() == NodeType::ParticleSystem ? 1 : 0));
        }
    };
    visit(root, 0);
    return {systems, deepest};
}

TEST_F(ParticleSystemTest, ParticlesCarryingABurstOfThemselvesStopAtTheThirdSystem) {
    // Each particle carries a burst of the same particles, built on the burst's first update,
    // whose particles carry the burst again: within one update this never ended.
    TempDir dir;
    const std::string config = dir.file("self.json");
    dir.write("self.json", R"({"despawn": 1, "body": {"type": "dynamic",
        "shapes": [{"type": "circle", "radius": 1, "density": 1}]},
        "children": [{"type": "particlesystem", "burst": true, "particleCount": 2,
                      "particleConfig": ")" +
                               config + R"("}]})");
    StderrCapture capture;
    ParticleSystem* system =
        make(R"({"burst": true, "particleCount": 2, "particleConfig": ")" + config + R"("})");
    tick(3);
    // Three systems deep: 1 + 2 + 4 systems, and the 4 innermost build nothing.
    const auto [systems, deepest] = countSystems(*system);
    EXPECT_EQ(deepest, ParticleSystem::maxNestedSystems);
    EXPECT_EQ(systems, 1 + 2 + 4);
    // Only the first two systems built particles, each with its body: the physics step's cost
    // grows with the square of bodies launched from one point.
    EXPECT_EQ(world.physics->GetBodyCount(), 2 + 4);
    const std::string line = "Particle system inside 2 other particle systems, no particles built";
    EXPECT_EQ(lines(capture.text()), std::vector<std::string>(4, line));
}

TEST_F(ParticleSystemTest, ParticlesCarryingASystemOfThemselvesStopAtTheThirdSystemWhileLoading) {
    // A continuous system builds its pool while it loads, so each particle's own system builds
    // its pool while the particle is still loading: hundreds of levels deep, ten wide.
    TempDir dir;
    const std::string config = dir.file("self.json");
    dir.write("self.json", R"({"body": {"type": "dynamic",
        "shapes": [{"type": "circle", "radius": 1, "density": 1}]},
        "children": [{"type": "particlesystem", "particleCount": 3,
                      "particleConfig": ")" +
                               config + R"("}]})");
    StderrCapture capture;
    ParticleSystem* system = make(R"({"particleCount": 2, "particleConfig": ")" + config + R"("})");
    tick();
    const auto [systems, deepest] = countSystems(*system);
    EXPECT_EQ(deepest, ParticleSystem::maxNestedSystems);
    EXPECT_EQ(systems, 1 + 2 + 6);
    EXPECT_EQ(world.physics->GetBodyCount(), 2 + 6);
    const std::string line = "Particle system inside 2 other particle systems, no particles built";
    EXPECT_EQ(lines(capture.text()), std::vector<std::string>(6, line));
}

TEST_F(ParticleSystemTest, EachParticleIsLaunchedAtMostOncePerUpdate) {
    // 1e9 per second owes millions of emissions per tick to a pool of two: each particle gets
    // the first draws of its update, not the millionth.
    ParticleSystem* system = makeWithSparks(
        R"("particleCount": 2, "rate": 1e9, "minVelocity": [40, 80, -90],
           "maxVelocity": [160, 240, 180])");
    system->seeds = countingSeeds();
    tick();
    UniformRandom direction(system->angle, system->angle + system->spread, 1);
    UniformRandom speedX(system->minVelocity.x, system->maxVelocity.x, 2);
    UniformRandom speedY(system->minVelocity.y, system->maxVelocity.y, 3);
    UniformRandom spin(system->minVelocity.z, system->maxVelocity.z, 4);
    for (Node* particle : system->pool) {
        const float theta = direction.nextFloat();
        const float sx = speedX.nextFloat();
        const float sy = speedY.nextFloat();
        const float w = spin.nextFloat();
        EXPECT_EQ(particle->body->GetLinearVelocity().x, std::cos(theta) * sx);
        EXPECT_EQ(particle->body->GetLinearVelocity().y, std::sin(theta) * sy);
        EXPECT_EQ(particle->body->GetAngularVelocity(), w);
    }
    EXPECT_EQ(system->nextParticle, 0u);
    EXPECT_LT(system->pending, 1.f);
}

TEST_F(ParticleSystemTest, ThePoolIsBuiltInactiveAtTheSystemsOwnPosition) {
    Node* parent = new Node(&world);
    parent->setPosition(100, 0);
    world.addChild(parent);
    ParticleSystem* system = make(std::string(R"({"position": [10, 20], "particleCount": 4,
        "particleConfig": )") + spark +
                                      "}",
                                  parent);
    ASSERT_EQ(system->pool.size(), 4u);
    EXPECT_EQ(system->particleCount, 4u);
    EXPECT_EQ(system->children.size(), 4u);
    for (Node* particle : system->pool) {
        EXPECT_TRUE(inChildren(*system, particle));
        EXPECT_EQ(particle->parent, system);
        EXPECT_FALSE(particle->active);
        ASSERT_NE(particle->body, nullptr);
        EXPECT_FALSE(particle->body->IsEnabled());
        // The local position, not the world position.
        expectSamePosition(particle->body->GetPosition(), metres({10, 20}));
        EXPECT_EQ(particle->body->GetAngle(), 0.f);
    }

    system->rate = 61;
    tick();
    Node* first = system->pool[0];
    EXPECT_TRUE(first->active);
    EXPECT_TRUE(first->body->IsEnabled());
    // Emitted from the world position.
    expectSamePosition(first->body->GetPosition(), metres({110, 20}));
}

TEST_F(ParticleSystemTest, APoolOfThreeRelaunchesTheFirstParticleOnTheFourthEmission) {
    Node* loaded = loadNodeFile(&world, "particles/fountain.json");
    ASSERT_NE(loaded, nullptr);
    auto* fountain = static_cast<ParticleSystem*>(loaded);
    ASSERT_EQ(fountain->pool.size(), 3u);
    EXPECT_EQ(fountain->particleConfig["identifier"].asString(), "spark");
    const b2Vec2 origin = metres({100, 50});

    tick(3);
    for (Node* particle : fountain->pool) {
        EXPECT_TRUE(particle->active);
    }
    EXPECT_EQ(fountain->nextParticle, 0u);
    // The first two have been moved by the physics steps since they were emitted.
    EXPECT_NE(fountain->pool[0]->body->GetPosition(), origin);
    EXPECT_NE(fountain->pool[1]->body->GetPosition(), origin);

    tick();
    EXPECT_EQ(fountain->nextParticle, 1u);
    expectSamePosition(fountain->pool[0]->body->GetPosition(), origin);
    EXPECT_NE(fountain->pool[1]->body->GetPosition(), origin);
    EXPECT_NE(fountain->pool[2]->body->GetPosition(), origin);
}

TEST_F(ParticleSystemTest, AnInactiveSystemEmitsNothingAndABurstWaitsForIt) {
    ParticleSystem* continuous = makeWithSparks(R"("rate": 120, "active": false)");
    ParticleSystem* burst = makeWithSparks(R"("burst": true, "particleCount": 5, "active": false)");
    tick(5);
    EXPECT_EQ(activeCount(*continuous), 0);
    EXPECT_TRUE(burst->pool.empty());
    EXPECT_FALSE(burst->burstDone);

    burst->active = true;
    tick();
    EXPECT_EQ(activeCount(*burst), 5);
}

// ----- Bursts

TEST_F(ParticleSystemTest, ABurstFiresTheWholePoolOnceWithAndWithoutLoad) {
    for (const bool loadNow : {false, true}) {
        SCOPED_TRACE(loadNow);
        ParticleSystem* system =
            makeWithSparks(std::string(R"("burst": true, "particleCount": 20, "position": [40, 40],
                "minVelocity": [80, 80, 0], "load": )") +
                           (loadNow ? "true" : "false"));
        EXPECT_EQ(system->particleCount, 20u);
        EXPECT_EQ(system->pool.size(), loadNow ? 20u : 0u);
        EXPECT_EQ(system->children.size(), loadNow ? 20u : 0u);

        tick();
        ASSERT_EQ(system->pool.size(), 20u);
        EXPECT_EQ(activeCount(*system), 20);
        EXPECT_TRUE(system->burstDone);
        EXPECT_EQ(system->nextParticle, 0u);
        for (Node* particle : system->pool) {
            expectSamePosition(particle->body->GetPosition(), metres({40, 40}));
        }

        // Afterwards the particles only fly: none is put back.
        tick(3);
        for (Node* particle : system->pool) {
            const b2Vec2 away = particle->body->GetPosition() - metres({40, 40});
            EXPECT_GT(away.Length(), 0.5f * 3 * Application::step.asSeconds() * 0.99f);
        }
        system->dead = true;
        tick();
    }
}

// ----- Directions and velocities

TEST_F(ParticleSystemTest, AngleAndSpreadBoundTheDirections) {
    ParticleSystem* system = makeWithSparks(
        R"("burst": true, "particleCount": 200, "angle": 45, "spread": 90,
           "minVelocity": [80, 80, 0], "maxVelocity": [80, 80, 0])");
    EXPECT_FLOAT_EQ(system->angle, degreesToRadians(45));
    EXPECT_FLOAT_EQ(system->spread, degreesToRadians(90));
    tick();
    ASSERT_EQ(activeCount(*system), 200);
    float smallest = 10;
    float largest = -10;
    for (Node* particle : system->pool) {
        const float direction = particle->body->GetAngle();
        EXPECT_GE(direction, degreesToRadians(45));
        EXPECT_LT(direction, degreesToRadians(45) + degreesToRadians(90));
        smallest = std::min(smallest, direction);
        largest = std::max(largest, direction);
        // One metre per second along the direction: downwards on screen.
        const b2Vec2 velocity = particle->body->GetLinearVelocity();
        EXPECT_FLOAT_EQ(velocity.x, std::cos(direction));
        EXPECT_FLOAT_EQ(velocity.y, std::sin(direction));
        EXPECT_GT(velocity.y, 0.7f);
    }
    // The draws cover the range rather than sit in one spot.
    EXPECT_LT(smallest, degreesToRadians(55));
    EXPECT_GT(largest, degreesToRadians(125));
}

struct VelocityCase {
    const char* keys;
    float pixelToMeter;
    sf::Vector3f min;
    sf::Vector3f max;
    const char* message;
};

TEST_F(ParticleSystemTest, VelocitiesAreGivenInPixelsAndDegreesPerSecond) {
    const float quarterTurn = degreesToRadians(90);
    const VelocityCase cases[] = {
        {"", 80, {0.5f, 0.5f, 0}, {1, 1, 0}, ""},
        {R"("minVelocity": [40])", 80, {0.5f, 0.5f, 0}, {1, 1, 0}, ""},
        {R"("minVelocity": [40])", 40, {1, 0.5f, 0}, {1, 1, 0}, ""},
        {R"("minVelocity": [0, 80, 0], "maxVelocity": [0, 80, 0])", 80, {0, 1, 0}, {0, 1, 0}, ""},
        {R"("maxVelocity": [160, 40, 90])", 80, {0.5f, 0.5f, 0}, {2, 0.5f, quarterTurn}, ""},
        {R"("maxVelocity": [])", 20, {0.5f, 0.5f, 0}, {1, 1, 0}, ""},
        {R"("minVelocity": [-40, 40, -90, 7])", 40, {-1, 1, -quarterTurn}, {1, 1, 0}, ""},
        {R"("minVelocity": "fast")",
         80,
         {0.5f, 0.5f, 0},
         {1, 1, 0},
         "Key 'minVelocity' should be an array [x, y, spin], using the default\n"},
        {R"("maxVelocity": [120, "up"])",
         40,
         {0.5f, 0.5f, 0},
         {3, 1, 0},
         "Key 'maxVelocity' should be a number, using the default\n"},
        // Finite in pixels, infinite in metres at 1000 metres per pixel.
        {R"("minVelocity": [3.4e38, 3.4e38], "maxVelocity": [3.4e38, 0, 90])",
         0.001f,
         {0.5f, 0.5f, 0},
         {1, 1, quarterTurn},
         "Key 'minVelocity' should be an array of numbers that stay finite in metres, using the "
         "default\n"
         "Key 'maxVelocity' should be an array of numbers that stay finite in metres, using the "
         "default\n"},
        {R"("maxVelocity": [0, 2e6])",
         10,
         {0.5f, 0.5f, 0},
         {1, 1, 0},
         "Key 'maxVelocity' reaches beyond 100000 metres, using the default\n"},
    };
    for (const VelocityCase& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " at " + std::to_string(c.pixelToMeter));
        setPixelToMeter(c.pixelToMeter);
        StderrCapture capture;
        ParticleSystem* system =
            makeWithSparks(std::string(R"("particleCount": 0)") + (*c.keys ? ", " : "") + c.keys);
        EXPECT_EQ(capture.text(), c.message);
        EXPECT_FLOAT_EQ(system->minVelocity.x, c.min.x);
        EXPECT_FLOAT_EQ(system->minVelocity.y, c.min.y);
        EXPECT_FLOAT_EQ(system->minVelocity.z, c.min.z);
        EXPECT_FLOAT_EQ(system->maxVelocity.x, c.max.x);
        EXPECT_FLOAT_EQ(system->maxVelocity.y, c.max.y);
        EXPECT_FLOAT_EQ(system->maxVelocity.z, c.max.z);
    }
}

// The issue's file: speeds of 3.4e38 pixels per second in a world of 0.001 pixels per metre.
// The speeds fall back with one line each, and every launched particle moves at a finite
// velocity between the defaults.
TEST_F(ParticleSystemTest, SpeedsThatTurnInfiniteInMetresNeverReachTheBodies) {
    setPixelToMeter(0.001f);
    StderrCapture capture;
    ParticleSystem* system = makeWithSparks(
        R"("burst": true, "particleCount": 20, "minVelocity": [3.4e38, 3.4e38, 0],
           "maxVelocity": [3.4e38, 3.4e38, 0])");
    tick(3);
    EXPECT_EQ(capture.text(),
              "Key 'minVelocity' should be an array of numbers that stay finite in metres, using "
              "the default\n"
              "Key 'maxVelocity' should be an array of numbers that stay finite in metres, using "
              "the default\n");
    ASSERT_EQ(activeCount(*system), 20);
    for (Node* particle : system->pool) {
        const b2Vec2 velocity = particle->body->GetLinearVelocity();
        EXPECT_TRUE(velocity.IsValid());
        EXPECT_LE(velocity.Length(), std::sqrt(2.f) + 1e-4f);
    }
}

// A system far away in pixels is out of the physics world's reach in metres: it launches
// nothing, says so once, and its particles stay parked with finite positions.
TEST_F(ParticleSystemTest, ASystemOutOfReachInMetresLaunchesNothingWithOneLine) {
    setPixelToMeter(0.001f);
    StderrCapture capture;
    ParticleSystem* system =
        makeWithSparks(R"("position": [3e37, 0], "rate": 600, "particleCount": 5)");
    ASSERT_EQ(system->pool.size(), 5u);
    tick(5);
    EXPECT_EQ(capture.text(), "Particle system at a position beyond the physics world's reach, "
                              "no particles launched\n");
    EXPECT_EQ(activeCount(*system), 0);
    for (Node* particle : system->pool) {
        EXPECT_TRUE(particle->body->GetPosition().IsValid());
    }
}

// A "spread" of the wrong type is the full circle the line promises, not the default converted
// twice; so is "angle" its 0.
TEST_F(ParticleSystemTest, WrongTypedAnglesFallBackToTheirDefaultsInRadians) {
    StderrCapture capture;
    ParticleSystem* system =
        makeWithSparks(R"("particleCount": 0, "spread": "wide", "angle": [1])");
    EXPECT_EQ(capture.text(), "Key 'angle' should be a number, using the default\n"
                              "Key 'spread' should be a number, using the default\n");
    EXPECT_EQ(system->spread, degreesToRadians(360.f));
    EXPECT_EQ(system->angle, 0.f);
}

TEST_F(ParticleSystemTest, EachEmittingUpdateDrawsFromFourFreshSources) {
    ParticleSystem* system = makeWithSparks(
        R"("particleCount": 10, "rate": 120, "angle": 10, "spread": 80,
           "minVelocity": [40, 80, -90], "maxVelocity": [160, 240, 180])");
    system->seeds = countingSeeds();
    tick(2); // one emission, then two

    // Each update makes its sources in the order direction, x speed, y speed, spin.
    std::uint_fast64_t seed = 0;
    std::size_t particle = 0;
    for (int emissions : {1, 2}) {
        UniformRandom direction(system->angle, system->angle + system->spread, ++seed);
        UniformRandom speedX(system->minVelocity.x, system->maxVelocity.x, ++seed);
        UniformRandom speedY(system->minVelocity.y, system->maxVelocity.y, ++seed);
        UniformRandom spin(system->minVelocity.z, system->maxVelocity.z, ++seed);
        for (int i = 0; i < emissions; ++i, ++particle) {
            SCOPED_TRACE(particle);
            const b2Body* body = system->pool[particle]->body;
            const float theta = direction.nextFloat();
            const float sx = speedX.nextFloat();
            const float sy = speedY.nextFloat();
            const float w = spin.nextFloat();
            // Without gravity, damping or contacts a physics step keeps the velocities; it
            // turns the first particle, emitted one step earlier, by its spin.
            const float stepsSince = particle == 0 ? 1.f : 0.f;
            EXPECT_NEAR(body->GetAngle(), theta + w * Application::step.asSeconds() * stepsSince,
                        1e-6f);
            EXPECT_EQ(body->GetLinearVelocity().x, std::cos(theta) * sx);
            EXPECT_EQ(body->GetLinearVelocity().y, std::sin(theta) * sy);
            EXPECT_EQ(body->GetAngularVelocity(), w);
        }
    }
}

// ----- Pools left short, and particles that leave

TEST_F(ParticleSystemTest, AShortPoolIsUsedAsItIs) {
    ParticleSystem* system = makeWithSparks(R"("particleCount": 3, "rate": 61)");
    ASSERT_EQ(system->pool.size(), 3u);
    const std::vector<Node*> built = system->pool;

    system->particleConfig = parseJson(R"({"type": "node"})");
    {
        StderrCapture capture;
        system->setParticleCount(5);
        EXPECT_EQ(capture.text(), "Particle doesnt have a body.\n");
    }
    EXPECT_EQ(system->particleCount, 5u);
    EXPECT_EQ(system->pool, built);
    EXPECT_EQ(system->children.size(), 3u);

    // The index wraps at the three particles there are.
    std::vector<std::uint32_t> next;
    for (int i = 0; i < 5; ++i) {
        tick();
        next.push_back(system->nextParticle);
    }
    EXPECT_EQ(next, (std::vector<std::uint32_t>{1, 2, 0, 1, 2}));

    // Shrinking deletes from the end; the next index wraps on the next emission.
    system->particleConfig = parseJson(spark);
    system->setParticleCount(1);
    EXPECT_EQ(system->pool, std::vector<Node*>{built[0]});
    EXPECT_EQ(system->children.size(), 1u);
    tick();
    EXPECT_EQ(system->nextParticle, 0u);
}

TEST_F(ParticleSystemTest, AnEmptyPoolEmitsNothing) {
    ParticleSystem* none = makeWithSparks(R"("particleCount": 0, "rate": 120)");
    ParticleSystem* bodiless = make(R"({"particleConfig": {"identifier": "ghost"},
        "burst": true, "particleCount": 4})");
    {
        StderrCapture capture;
        tick(3);
        EXPECT_EQ(capture.text(), "Particle doesnt have a body.\n");
    }
    EXPECT_TRUE(none->pool.empty());
    EXPECT_TRUE(none->children.empty());
    EXPECT_EQ(none->nextParticle, 0u);
    EXPECT_TRUE(bodiless->pool.empty());
    EXPECT_TRUE(bodiless->children.empty());
    EXPECT_TRUE(bodiless->burstDone);
    EXPECT_LT(bodiless->pending, 1.f);
}

TEST_F(ParticleSystemTest, ParticlesThatDespawnLeaveThePool) {
    ParticleSystem* system = make(R"({"particleConfig": "particles/short_lived_spark.json",
        "particleCount": 3, "rate": 61})");
    ASSERT_EQ(system->pool.size(), 3u);
    std::vector<std::size_t> poolSizes;
    for (int i = 0; i < 12; ++i) {
        tick();
        poolSizes.push_back(system->pool.size());
        for (Node* particle : system->pool) {
            EXPECT_TRUE(inChildren(*system, particle));
        }
        EXPECT_LE(system->nextParticle, std::max<std::size_t>(system->pool.size(), 1));
    }
    // A particle's own update marks it dead in the third tick after its emission ("despawn"
    // 0.04) and deletes it in the fourth; the system emits from what is left meanwhile, and
    // then has nothing more to emit.
    EXPECT_EQ(poolSizes, (std::vector<std::size_t>{3, 3, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(system->children.empty());
    system->dead = true;
    tick();
}

TEST_F(ParticleSystemTest, ParticlesRemovedByOtherCodeAreNotTouchedAgain) {
    ParticleSystem* system = makeWithSparks(R"("particleCount": 4, "rate": 61)");
    const std::vector<Node*> built = system->pool;
    tick(2);
    ASSERT_EQ(system->nextParticle, 2u);

    // Deleted outright, before the next one: the next one keeps its turn.
    {
        std::lock_guard<std::recursive_mutex> lock(system->childrenMutex);
        delete built[0];
    }
    EXPECT_EQ(system->pool, (std::vector<Node*>{built[1], built[2], built[3]}));
    EXPECT_EQ(system->nextParticle, 1u);
    EXPECT_EQ(system->pool[system->nextParticle], built[2]);

    // Marked dead: skipped, then gone at its next update.
    built[2]->dead = true;
    tick();
    EXPECT_EQ(system->pool, (std::vector<Node*>{built[1], built[3]}));
    EXPECT_TRUE(built[3]->active);
    tick(4);
    EXPECT_EQ(system->pool.size(), 2u);

    // Growing again refills the pool; deleting the system deletes what is left once.
    system->setParticleCount(4);
    EXPECT_EQ(system->pool.size(), 4u);
    EXPECT_EQ(system->children.size(), 4u);
    system->dead = true;
    tick();
    EXPECT_TRUE(world.children.empty());
}

// ----- Messages

struct MessageCase {
    const char* description;
    const char* messages;
    bool configSet;
    std::uint32_t particleCount;
};

TEST_F(ParticleSystemTest, EachFailureIsOneLineAndLeavesAnEmptyPool) {
    const MessageCase cases[] = {
        {R"({"particleCount": 5})", "Particle config not set.\n", false, 0},
        {R"({"particleConfig": "particles/missing.json"})",
         "Could not open config file 'particles/missing.json': No such file or directory\n"
         "Particle config not set.\n",
         false, 0},
        {R"({"particleConfig": {"type": "sparkle"}, "particleCount": 5})",
         "Type 'sparkle' was not registered. Cant load child.\n"
         "Failed to create particle from config.\n",
         true, 5},
        {R"({"particleConfig": {"identifier": "ghost"}, "particleCount": 5})",
         "Particle doesnt have a body.\n", true, 5},
        {R"({"particleConfig": {"body": {}}, "particleCount": -1})",
         "Key 'particleCount' should be a whole number from 0 to 100000, using the default\n", true,
         10},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.description);
        StderrCapture capture;
        ParticleSystem* system = make(c.description);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(capture.text(), c.messages);
        EXPECT_EQ(!system->particleConfig.isNull(), c.configSet);
        EXPECT_EQ(system->particleCount, c.particleCount);
        const std::size_t built = system->pool.size();
        EXPECT_EQ(system->children.size(), built);
        EXPECT_EQ(built, c.particleCount == 10 ? 10u : 0u);
        tick(3);
        EXPECT_EQ(activeCount(*system), 0);
        system->dead = true;
        tick();
    }
}

TEST_F(ParticleSystemTest, AnUnreadableConfigFileLeavesNoConfig) {
    StderrCapture capture;
    ParticleSystem* system = make(R"({"particleConfig": "particles/broken.json"})");
    const std::vector<std::string> printed = lines(capture.text());
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed.front(), "Couldn't parse config");
    EXPECT_EQ(printed.back(), "Particle config not set.");
    EXPECT_TRUE(system->particleConfig.isNull());
}

TEST_F(ParticleSystemTest, ABurstWithoutLoadReportsAtItsFirstUpdate) {
    StderrCapture capture;
    ParticleSystem* system = make(R"({"burst": true, "particleCount": 6})");
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(system->particleCount, 6u);
    tick(3);
    EXPECT_EQ(capture.text(), "Particle config not set.\n");
    EXPECT_TRUE(system->burstDone);
    EXPECT_TRUE(system->pool.empty());
}

} // namespace
