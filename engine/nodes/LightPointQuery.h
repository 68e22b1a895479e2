#pragma once

#include <box2d/b2_math.h>
#include <box2d/b2_world_callbacks.h>

class b2Fixture;

namespace zeph {

// True when `fixture` stops light: its body belongs to no node, or to a node whose `opaque` is
// false ("opaque" reads the other way round: true, the default, lets light through).
bool blocksLight(b2Fixture& fixture);

// Asks the physics world whether a point lies inside a light-blocking fixture. Used with a
// one-pixel box around a light's centre; fixtures that let light through are passed over.
class LightPointQuery : public b2QueryCallback {
public:
    explicit LightPointQuery(b2Vec2 point);

    // Stops the query at the first blocking fixture whose shape holds `point`.
    bool ReportFixture(b2Fixture* fixture) override;

    // The point tested, in metres.
    b2Vec2 point;
    // Set once a blocking fixture holding `point` has been found.
    bool inside = false;
};

} // namespace zeph
