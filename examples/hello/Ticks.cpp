// hello-ticks: the scene on a World without an application, so without a window or a display,
// ticked 600 times (ten seconds of play): the dropped spinner must land on the floor. Exit code 0
// when it does.
#include "HelloTypes.h"
#include "Landings.h"

#include "engine/core/LoadScene.h"
#include "engine/core/World.h"

#include <SFML/System/Time.hpp>
#include <iostream>
#include <memory>

using namespace zeph;

int main() {
    hello::registerHelloTypes();
    std::unique_ptr<World> world = loadScene<World>("assets/hello.json");
    if (!world) {
        return 1;
    }
    hello::Landings landings(*world);
    for (int tick = 0; tick < 600; ++tick) {
        world->update(sf::seconds(1.0f / 60));
    }
    std::cout << "600 ticks: " << landings.count << " landing(s)" << std::endl;
    return landings.count > 0 ? 0 : 1;
}
