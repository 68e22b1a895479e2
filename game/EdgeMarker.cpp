#include "game/EdgeMarker.h"

#include "engine/core/World.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/Units.h"
#include "game/Player.h"

#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <json/value.h>
#include <mutex>

namespace zeph::game {

EdgeMarker::EdgeMarker(World* world) : Node(world) {}

bool EdgeMarker::load(Json::Value& json) {
    if (!Node::load(json)) {
        return false;
    }
    if (const Json::Value* value = jsonread::member(json, "color"); value && value->isArray()) {
        color = jsonread::readColor(*value, "color", color);
    }
    markerSize = std::max(1.f, jsonread::readFloat(json, "markerSize", markerSize));
    margin = std::max(0.f, jsonread::readFloat(json, "margin", margin));
    return true;
}

bool EdgeMarker::creatureBounds(sf::FloatRect& bounds) const {
    const auto* player = dynamic_cast<const Player*>(world->findChild("player"));
    if (player == nullptr || !player->render) {
        return false;
    }
    if (player->body == nullptr) {
        // The render thread moves only nodes with a body; this one is the logic thread's alone.
        bounds = player->getTransform().transformRect({0.f, 0.f, player->size.x, player->size.y});
        return true;
    }
    // The body is where the creature is (its node follows at its own update, later in the tick,
    // and its transform belongs to the render thread); it never turns.
    const sf::Vector2f centre = metresToPixels(player->body->GetPosition(), world->pixelToMeter);
    bounds = sf::FloatRect(centre - player->getOrigin(), player->size);
    return true;
}

void EdgeMarker::updateSelf(sf::Time /*dt*/) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    sf::FloatRect creature;
    const sf::FloatRect picture(0.f, 0.f, world->size.x, world->size.y);
    const bool outside = creatureBounds(creature) && picture.width > 0 && picture.height > 0 &&
                         (creature.left < picture.left || creature.top < picture.top ||
                          creature.left + creature.width > picture.left + picture.width ||
                          creature.top + creature.height > picture.top + picture.height);
    visible = outside;
    if (outside) {
        place(creature, picture);
    }
}

void EdgeMarker::place(const sf::FloatRect& creature, const sf::FloatRect& picture) {
    const sf::Vector2f centre(creature.left + creature.width / 2.f,
                              creature.top + creature.height / 2.f);
    const float inset = margin + markerSize;
    const sf::Vector2f tip(
        std::clamp(centre.x, picture.left + inset, picture.left + picture.width - inset),
        std::clamp(centre.y, picture.top + inset, picture.top + picture.height - inset));
    // Towards the creature; when its centre is still inside, towards the edge it crosses.
    sf::Vector2f towards = centre - tip;
    if (towards == sf::Vector2f()) {
        towards.x = creature.left < picture.left                                    ? -1.f
                    : creature.left + creature.width > picture.left + picture.width ? 1.f
                                                                                    : 0.f;
        towards.y = creature.top < picture.top                                      ? -1.f
                    : creature.top + creature.height > picture.top + picture.height ? 1.f
                                                                                    : 0.f;
    }
    tipAngle = radiansToDegrees(std::atan2(towards.y, towards.x));
    // The tip touches the margin on the side it points to.
    const float reach = markerSize - 1.f;
    tipPosition = tip + sf::Vector2f(std::cos(degreesToRadians(tipAngle)),
                                     std::sin(degreesToRadians(tipAngle))) *
                            reach;
}

void EdgeMarker::drawSelf(sf::RenderTarget& target, sf::RenderStates states, float /*frameTime*/) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    if (!visible) {
        return;
    }
    // An arrowhead pointing along +x, tip at the origin, turned and put at the tip.
    sf::ConvexShape arrow(3);
    arrow.setPoint(0, {0.f, 0.f});
    arrow.setPoint(1, {-markerSize, -markerSize * 0.7f});
    arrow.setPoint(2, {-markerSize, markerSize * 0.7f});
    arrow.setFillColor(color);
    arrow.setOutlineColor(sf::Color(40, 28, 56));
    arrow.setOutlineThickness(2.f);
    arrow.setRotation(tipAngle);
    arrow.setPosition(tipPosition);
    states.transform.translate(-getPosition());
    target.draw(arrow, states);
}

} // namespace zeph::game
