// Feeds arbitrary bytes to the particle system's loader and runs the system.
//
// a.json is a node description (usually a "particlesystem" whose "particleConfig" names
// b.json); b.json is the particle configuration. The system is loaded in a real World and
// runs a few ticks, so that its pool is built, emits, recycles and loses particles to their
// lifetimes.
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "tools/fuzz/FuzzFiles.h"

#include <cstdint>

using namespace zeph;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfiles::enterScratchDirectory("particles-fuzz");
    fuzzfiles::keepGraphicsContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzfiles::writeParts(fuzzfiles::splitInput(data, size, 2));
    World world(nullptr);
    loadNodeFile(&world, "a.json");
    for (int tick = 0; tick < 8; ++tick) {
        world.update(sf::seconds(1.f / 60));
    }
    return 0;
}
