#pragma once

#include "engine/core/ContactHandlers.h"
#include "engine/core/ContactRegistration.h"

namespace zeph {
class World;
} // namespace zeph

namespace hello {

// Counts the spinners with a body that land on the floor (the node "floor") and shows the count
// in the overlay's text "landings". Registered with `world` while it lives; the World must
// outlive it.
//
// Threads: contact runs on the logic thread inside the physics step; it only counts and sets
// the text's string, which the text records under its own lock.
class Landings : public zeph::ContactHandler {
public:
    explicit Landings(zeph::World& world);

    void contact(b2Contact* contact, bool begin) override;

    // Landings counted so far.
    int count = 0;

private:
    zeph::World& world;
    zeph::ContactRegistration registration;
};

} // namespace hello
