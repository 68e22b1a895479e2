// Feeds arbitrary bytes to the object placer: its object list, the object files and a
// sequence of presses.
//
// a.json is a node description (usually an "objectPlacer" whose "objects" names b.json and
// c.json); b.json and c.json are object files; the fourth part is the press sequence, one
// byte per action (place, swap, move, rotate, drop, save, tick), with the mouse at a place
// derived from the byte. The placer runs in a real World without an application.
#include "engine/core/World.h"
#include "engine/editor/ObjectPlacer.h"
#include "engine/scene/NodeFactory.h"
#include "tools/fuzz/FuzzFiles.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace zeph;

namespace {

ObjectPlacer* findPlacer(Node& node) {
    if (auto* placer = dynamic_cast<ObjectPlacer*>(&node)) {
        return placer;
    }
    for (Node* child : node.children) {
        if (ObjectPlacer* placer = findPlacer(*child)) {
            return placer;
        }
    }
    return nullptr;
}

void act(ObjectPlacer& placer, World& world, unsigned char action) {
    const sf::Vector2f mouse(static_cast<float>(action) * 3.7f - 100.f,
                             static_cast<float>(action % 17) * 11.3f);
    switch (action % 14) {
    case 0:
        placer.pressButton(sf::Mouse::Right, mouse);
        break;
    case 1:
        placer.pressButton(sf::Mouse::Left, mouse);
        break;
    case 2:
        placer.pressButton(sf::Mouse::Middle, mouse);
        break;
    case 3:
        placer.pressKey(sf::Keyboard::Add, mouse);
        break;
    case 4:
        placer.pressKey(sf::Keyboard::Subtract, mouse);
        break;
    case 5:
        placer.pressKey(sf::Keyboard::Multiply, mouse);
        break;
    case 6:
        placer.pressKey(sf::Keyboard::Divide, mouse);
        break;
    case 7:
        placer.pressKey(sf::Keyboard::Comma, mouse);
        break;
    case 8:
        placer.pressKey(sf::Keyboard::Left, mouse);
        break;
    case 9:
        placer.pressKey(sf::Keyboard::Down, mouse);
        break;
    case 10:
        placer.pressKey(sf::Keyboard::S, mouse);
        break;
    default:
        world.update(sf::seconds(1.f / 60));
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfiles::enterScratchDirectory("placer-fuzz");
    fuzzfiles::keepGraphicsContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = fuzzfiles::splitInput(data, size, 4);
    fuzzfiles::writeParts({parts[0], parts[1], parts[2]});
    std::remove("out.json");
    World world(nullptr);
    loadNodeFile(&world, "a.json");
    ObjectPlacer* placer = findPlacer(world);
    if (placer == nullptr) {
        return 0;
    }
    std::string actions = parts[3].substr(0, 64);
    if (actions.empty()) {
        // Without a press sequence: place, swap both ways, rotate, move, commit, save.
        actions = std::string("\x00\x03\x04\x05\x08\x0b\x00\x0a", 8);
    }
    for (char action : actions) {
        act(*placer, world, static_cast<unsigned char>(action));
    }
    return 0;
}
