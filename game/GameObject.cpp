/*
 * Makes objects fall with the gravity, removes them below the picture and answers the player's
 * touch. Each tick updateSelf sets the fall speed; during the physics step PlayerContactHandler
 * finds contacts with the player and calls onPlayerContact, which reports the pickup to the level,
 * hides the object and brakes the player. The render flag doubles as the mark of an object not yet
 * touched, so one touch counts once however long it lasts.
 */
#include "game/GameObject.h"
#include "game/GameNodeType.h"

#include "engine/core/World.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NodeOf.h"
#include "engine/scene/Units.h"
#include "game/Level.h"
#include "game/PowerUp.h"

#include <box2d/box2d.h>
#include <cmath>
#include <json/value.h>
#include <limits>

namespace zeph::game {

namespace {

bool isPlayer(const Node* node) {
    return node != nullptr && node->getType() == GameNodeType::Player;
}

} // namespace

GameObject::GameObject(World* world) : SpriteNode(world) {
    if (world != nullptr) {
        playerContactRegistration = zeph::ContactRegistration(*world, playerContactHandler);
    }
}

GameObject::~GameObject() = default;

bool GameObject::load(Json::Value& json) {
    if (!SpriteNode::load(json)) {
        return false;
    }
    points = jsonread::readInt(json, "points", kDefaultPoints);
    readEnergy(json);
    return true;
}

// A missing or non-numeric value gives the default; a number is cut to a whole one, so 12.7 gives
// 12. Bad input is reported but does not fail the load.
void GameObject::readEnergy(const Json::Value& json) {
    const Json::Value* value = jsonread::member(json, "energy");
    if (value == nullptr) {
        energy = kDefaultEnergy;
        return;
    }
    if (!value->isNumeric()) {
        jsonread::reportWrongType("energy", "a number");
        energy = kDefaultEnergy;
        return;
    }
    // A whole number of energy as an unsigned 32-bit value; anything outside that range has
    // no such value and is brought to its nearest end.
    const double whole = std::trunc(value->asDouble());
    // A double holds this limit exactly. The range is tested before the cast below because
    // converting a double outside it to an unsigned integer is undefined.
    constexpr double largest = std::numeric_limits<std::uint32_t>::max();
    if (whole < 0) {
        diagnostics() << "Key 'energy' should not be negative, using 0" << std::endl;
        energy = 0;
    } else if (whole > largest) {
        diagnostics() << "Key 'energy' is beyond " << std::numeric_limits<std::uint32_t>::max()
                      << ", using that" << std::endl;
        energy = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
    } else {
        energy = static_cast<float>(static_cast<std::uint32_t>(whole));
    }
}

NodeType GameObject::getType() const {
    return GameNodeType::Object;
}

void GameObject::updateSelf(sf::Time dt) {
    const float gravityY = world->physics->GetGravity().y;
    const float speed = dt.asSeconds() * gravityY * world->pixelToMeter;
    if (body != nullptr && body->GetType() != b2_staticBody) {
        // The velocity is replaced, not added to, so a change of gravity acts at once and any
        // sideways push is dropped.
        body->SetLinearVelocity(b2Vec2(0, speed));
    }
    const float y = body != nullptr ? body->GetPosition().y * world->pixelToMeter : getPosition().y;
    if (y > size.y * kRemovalDepthInHeights + world->size.y) {
        dead = true;
    }
}

void GameObject::reportPickup() {
    auto* level = dynamic_cast<Level*>(world);
    if (level == nullptr) {
        return;
    }
    Pickup pickup;
    // PowerUp has no node type code of its own, hence the cast. Whatever is neither an animal nor
    // a power-up counts as a hazard, including a new subclass.
    pickup.kind = getType() == GameNodeType::Animal         ? Pickup::Kind::Eaten
                  : dynamic_cast<PowerUp*>(this) != nullptr ? Pickup::Kind::PowerUp
                                                            : Pickup::Kind::HazardHit;
    pickup.position =
        body != nullptr ? metresToPixels(body->GetPosition(), world->pixelToMeter) : getPosition();
    pickup.points = points;
    pickup.object = this;
    level->reportPickup(pickup);
}

void GameObject::onPlayerContact(Node* player) {
    reportPickup();
    render = false;
    if (player->body != nullptr && player->body->GetType() != b2_staticBody) {
        player->body->SetLinearVelocity(kPlayerBrakeFactor * player->body->GetLinearVelocity());
    }
    // With a "death" child the object is not marked dead here, so the child has time to play;
    // updateSelf still removes the object once it is below the picture.
    if (Node* death = findChild("death")) {
        activateAfterStep(death);
    } else {
        dead = true;
    }
}

// Box2D does not allow a body to be enabled during a step, and contacts are handled within one, so
// only the active flag changes at once.
void GameObject::activateAfterStep(Node* node) {
    node->active = true;
    if (node->body == nullptr) {
        return;
    }
    // The node cannot be deleted before the change runs: deferred changes run right after the
    // step, before any node of the world is updated again.
    world->afterStep([node] {
        if (node->body != nullptr) {
            node->body->SetEnabled(true);
        }
    });
}

// The object's fixture can be on either side of the contact, so both orders are tried. Other
// contacts are left as they are.
void GameObject::PlayerContactHandler::preSolve(b2Contact* contact, const b2Manifold*) {
    Node* a = zeph::nodeOf(contact->GetFixtureA());
    Node* b = zeph::nodeOf(contact->GetFixtureB());
    Node* player = nullptr;
    if (a == &owner && isPlayer(b)) {
        player = b;
    } else if (b == &owner && isPlayer(a)) {
        player = a;
    } else {
        return;
    }
    if (owner.render) {
        owner.onPlayerContact(player);
    }
    // Box2D disables a contact for the current step only, so this is repeated at each call, even
    // after the touch was counted; the player passes through instead of bouncing off.
    contact->SetEnabled(false);
}

} // namespace zeph::game
