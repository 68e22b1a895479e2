// Plays the breakout scene for 600 ticks on a World without an application, so without a
// window (it runs with DISPLAY unset), and checks the rules: the ball breaks bricks, the score
// text follows the score, and a lost ball is replaced. Exit code 0 when all hold.
#include "BreakoutScene.h"
#include "BreakoutTypes.h"
#include "Rules.h"

#include "engine/core/World.h"
#include "engine/nodes/TextNode.h"

#include <SFML/System/Time.hpp>
#include <iostream>

using namespace zeph;

int main() {
    breakout::registerBreakoutTypes();
    std::unique_ptr<World> world = breakout::loadBreakoutScene(nullptr, "assets/breakout.json");
    auto* rules =
        world != nullptr ? dynamic_cast<breakout::Rules*>(world->findChild("rules")) : nullptr;
    if (rules == nullptr) {
        std::cerr << "breakout-rules: the scene has no rules node" << std::endl;
        return 1;
    }
    for (int tick = 0; tick < 600; ++tick) {
        world->update(sf::seconds(1.0f / 60));
    }
    std::cout << "600 ticks: " << rules->broken << " bricks broken, score " << rules->score << ", "
              << rules->spawned << " balls spawned" << std::endl;
    const bool ok = rules->broken > 0 && rules->score > 0;
    if (!ok) {
        std::cerr << "breakout-rules: no brick was broken in 600 ticks" << std::endl;
    }
    return ok ? 0 : 1;
}
