// Feeds arbitrary bytes to the game's level loader and spawns from its "objects" table.
//
// a.json is a level scene (its "objects" table usually names b.json and c.json, and it needs
// a child "objects" to spawn into); b.json and c.json are object files. The level is loaded
// without an application and runs a few ticks with its spawn timer run out before each, so
// that every tick spawns from the table.
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "tools/fuzz/FuzzFiles.h"

#include <cstdint>
#include <memory>

using namespace zeph;
using namespace zeph::game;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfiles::enterScratchDirectory("level-fuzz");
    fuzzfiles::keepGraphicsContext();
    registerGameNodeTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzfiles::writeParts(fuzzfiles::splitInput(data, size, 3));
    std::unique_ptr<Level> level(loadLevel(nullptr, "a.json"));
    if (level == nullptr) {
        return 0;
    }
    // Fixed seeds: a crash must replay.
    level->seedSource = [] { return std::uint_fast64_t{7}; };
    for (int tick = 0; tick < 4; ++tick) {
        level->spawnTimer = -1;
        level->update(sf::seconds(1.f / 60));
    }
    return 0;
}
