// Feeds arbitrary bytes to the sprite-sheet and animation loader and draws the result.
//
// a.json is a node description (usually a "sprite" whose "sheet" names b.json); b.json is the
// sheet file. The sprite is loaded in a real World, every animation it got is started once
// with another as its follow-up, and the node is drawn a few frames with awkward frame times
// so that the animations step, run out and hand over.
#include "engine/core/World.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/NodeFactory.h"
#include "tools/fuzz/FuzzFiles.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace zeph;

namespace {

sf::RenderTexture* target = nullptr;

void visitSprites(Node& node, std::vector<SpriteNode*>& out) {
    if (auto* sprite = dynamic_cast<SpriteNode*>(&node)) {
        out.push_back(sprite);
    }
    for (Node* child : node.children) {
        visitSprites(*child, out);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzfiles::enterScratchDirectory("sheet-fuzz");
    fuzzfiles::keepGraphicsContext();
    // A small image the seeds can name as the sheet's texture.
    sf::Image image;
    image.create(64, 32, sf::Color::Green);
    image.saveToFile("t.png");
    target = new sf::RenderTexture();
    target->create(64, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzfiles::writeParts(fuzzfiles::splitInput(data, size, 2));
    // Sheets are cached by file name for the whole run; every input brings its own.
    getResourceManager()->sheets.clear();

    World world(nullptr);
    loadNodeFile(&world, "a.json");
    std::vector<SpriteNode*> sprites;
    visitSprites(world, sprites);
    for (SpriteNode* sprite : sprites) {
        std::vector<std::string> names;
        for (const auto& entry : sprite->animations) {
            names.push_back(entry.first);
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            sprite->playAnimation(names[i], names[(i + 1) % names.size()]);
        }
    }
    const float frameTimes[] = {
        0.f, 0.016f, 1.f, 1e30f, -1.f, std::numeric_limits<float>::quiet_NaN(), 0.5f};
    for (float frameTime : frameTimes) {
        world.update(sf::seconds(1.f / 60));
        target->clear();
        world.draw(*target, sf::RenderStates::Default, frameTime);
    }
    return 0;
}
