#include "engine/core/TickClock.h"

#include <SFML/System/Sleep.hpp>

void SystemTickClock::sleep(sf::Time duration) { sf::sleep(duration); }
