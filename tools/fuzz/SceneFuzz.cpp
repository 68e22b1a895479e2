// Feeds arbitrary bytes to the scene loaders as a scene file and runs the result for a few ticks.
//
// The input is written to a.json in a scratch directory that is also the working directory. When
// it holds a line "//--", what follows that line goes to b.json instead, so that one input can
// describe a scene and a file it includes ("childData": "b.json"); otherwise b.json holds a copy
// of the whole input.
#include "engine/core/World.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "tools/fuzz/FuzzFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <json/value.h>
#include <string>
#include <unistd.h>

using namespace zeph;

namespace {

// Ticks each scene runs; ZEPH_FUZZ_TICKS overrides it when replaying an input.
int ticks = 3;

void writeFile(const char* name, const std::string& content) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file << content;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("zeph-scene-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    if (chdir(scratch.c_str()) != 0) {
        std::abort();
    }
    fuzzfiles::keepGraphicsContext();
    if (const char* value = std::getenv("ZEPH_FUZZ_TICKS")) {
        ticks = std::max(1, std::atoi(value));
    }
    // Every loading problem prints a line; nobody reads them here.
    if (std::getenv("ZEPH_FUZZ_VERBOSE") == nullptr) {
        std::cerr.rdbuf(nullptr);
        std::cout.rdbuf(nullptr);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n//--\n";
    const std::size_t split = input.find(separator);
    if (split == std::string::npos) {
        writeFile("a.json", input);
        writeFile("b.json", input);
    } else {
        writeFile("a.json", input.substr(0, split));
        writeFile("b.json", input.substr(split + separator.size()));
    }

    World world(nullptr);
    Json::Value settings;
    if (loadJsonFile("a.json", settings) && settings.isObject()) {
        // The scene's own world settings, when it has any ("pixelToMeter", "gravity").
        world.load(settings);
        // The same description once more through createNode, so that its "childData" and
        // "children" are followed as for a child element.
        if (Node* node = createNode(&world, settings)) {
            world.addChild(node);
        }
        if (settings.isMember("children")) {
            Json::Value children = settings["children"];
            loadChildren(children, &world);
        }
    }
    loadNodeFile(&world, "a.json");
    for (int tick = 0; tick < ticks; ++tick) {
        world.update(sf::seconds(1.f / 60));
    }
    return 0;
}
