/*
 * Blocks the calling thread through SFML, which ignores negative durations.
 */
#include "engine/core/TickClock.h"

#include <SFML/System/Sleep.hpp>

namespace zeph {

void SystemTickClock::sleep(sf::Time duration) {
    sf::sleep(duration);
}

} // namespace zeph
