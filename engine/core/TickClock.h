#pragma once

#include <SFML/System/Clock.hpp>
#include <SFML/System/Time.hpp>

namespace zeph {

// The time source that paces the logic loop. The application uses the system clock; tests
// hand in one whose time only moves when they say so.
class TickClock {
public:
    virtual ~TickClock() = default;
    // Time since some fixed point.
    virtual sf::Time now() = 0;
    // Blocks for `duration`.
    virtual void sleep(sf::Time duration) = 0;
};

// The real clock: time since construction, and real sleeping.
class SystemTickClock : public TickClock {
public:
    sf::Time now() override { return clock.getElapsedTime(); }
    void sleep(sf::Time duration) override;

private:
    sf::Clock clock;
};

} // namespace zeph
