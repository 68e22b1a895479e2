// Cost of one logic tick over trees of plain nodes and of nodes with dynamic bodies.
#include "engine/core/World.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

using namespace zeph;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);

void buildTree(World& world, int count, bool withBodies) {
    for (int i = 0; i < count; ++i) {
        auto* node = new Node(&world);
        world.addChild(node);
        if (withBodies) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = {static_cast<float>(i % 100), static_cast<float>(i / 100)};
            node->body = world.physics->CreateBody(&def);
            b2CircleShape circle;
            circle.m_radius = 0.3f;
            node->body->CreateFixture(&circle, 1.f);
        }
    }
}

void BM_UpdatePlainNodes(benchmark::State& state) {
    World world(nullptr);
    buildTree(world, static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        world.update(tick);
    }
    // Counting nodes times iterations makes the reported rate nodes per second, which can be
    // compared between the two tree sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdatePlainNodes)->Arg(100)->Arg(10000);

void BM_UpdateNodesWithBodies(benchmark::State& state) {
    World world(nullptr);
    world.physics->SetGravity({0, 10});
    buildTree(world, static_cast<int>(state.range(0)), true);
    // The world is built once, so each iteration carries on from the state the one before left.
    for (auto _ : state) {
        world.update(tick);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateNodesWithBodies)->Arg(100)->Arg(1000);

} // namespace
