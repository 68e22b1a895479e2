#pragma once

#include "engine/scene/Node.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

namespace zeph::game {

// An arrow at the edge of the picture pointing at the creature whenever any of it is outside
// the picture, so that it is never lost from sight. It belongs in the level's "ui" overlay
// (JSON type "edgemarker"); the picture is the level's "size" from (0, 0), the fixed view.
// Keys: "color", "markerSize" (pixels, tip to base) and "margin" (pixels from the edge).
//
// Threads: updateSelf on the logic thread, drawSelf on the render thread; what is drawn is kept
// under transformMutex.
class EdgeMarker : public Node {
public:
    static constexpr float kDefaultMarkerSize = 22.f;
    static constexpr float kDefaultMargin = 6.f;

    explicit EdgeMarker(World* world);

    bool load(Json::Value& json) override;
    // Finds the level's "player" and places the arrow.
    void updateSelf(sf::Time dt) override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;

    // Where the arrow's tip is (overlay pixels) and where it points (degrees, 0 along +x, 90
    // down), while it shows. Logic thread.
    bool shown() const { return visible; }
    sf::Vector2f tip() const { return tipPosition; }
    float angle() const { return tipAngle; }

    sf::Color color{255, 236, 110, 255};
    float markerSize = kDefaultMarkerSize;
    float margin = kDefaultMargin;

private:
    // The creature's rectangle in level pixels, from its body when it has one; false when
    // there is no visible creature.
    bool creatureBounds(sf::FloatRect& bounds) const;
    void place(const sf::FloatRect& creature, const sf::FloatRect& picture);

    bool visible = false;
    sf::Vector2f tipPosition;
    float tipAngle = 0;
};

} // namespace zeph::game
