#pragma once

#include "engine/core/ContactHandlers.h"
#include "engine/core/ContactRegistration.h"
#include "engine/nodes/SpriteNode.h"

#include <cstdint>

namespace zeph::game {

// Something that falls through the level: straight down at a speed tied to the physics world's
// gravity, removed once it has dropped out below the level. The player flies through it: every
// contact between the two has its collision response switched off, and the first contact while
// the object is visible picks it up (onPlayerContact): the object vanishes, the player is braked
// and the object's "death" child, when it has one, starts.
//
// Threads: everything runs on the logic thread; the pickup runs inside the physics step, so the
// body changes it makes wait for the step's end (World::afterStep).
class GameObject : public SpriteNode {
public:
    // Registers playerContactHandler with `world`.
    explicit GameObject(World* world);
    // Removes playerContactHandler from the world it was registered with.
    ~GameObject() override;

    // The sprite's keys, then "points" (default 10) and "energy" (default 100; truncated to a
    // whole number, a negative one counts as 0).
    bool load(Json::Value& json) override;
    NodeType getType() const override;
    // Falling and removal below the level.
    void updateSelf(sf::Time dt) override;
    // The pickup by `player`: hides the object, brakes the player, starts the "death" child
    // (or marks the object dead when it has none). Runs inside the physics step.
    virtual void onPlayerContact(Node* player);

    // Switches off the collision response of every contact between its owner and the player
    // and hands the first one with a visible owner to the owner's onPlayerContact.
    class PlayerContactHandler : public PreSolveHandler {
    public:
        explicit PlayerContactHandler(GameObject& owner) : owner(owner) {}
        void preSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
        // Only contacts of the owner matter, so the World hands over no others.
        const Node* contactOwner() const override { return &owner; }

    private:
        GameObject& owner;
    };

    // --- Constants
    static constexpr std::int32_t kDefaultPoints = 10;
    static constexpr float kDefaultEnergy = 100.f;
    static constexpr float kPlayerBrakeFactor = 0.1f;
    static constexpr float kRemovalDepthInHeights = 2.0f;

    // --- State (logic thread)
    // Receives the world's pre-solve contacts; in the world's preSolveHandlers for the
    // object's whole life.
    PlayerContactHandler playerContactHandler{*this};
    // Score an animal gives; from "points".
    std::int32_t points = kDefaultPoints;
    // Energy an animal gives, a whole number >= 0; from "energy".
    float energy = kDefaultEnergy;

protected:
    // Switches `node` on, and its body once the running physics step (if any) has ended.
    void activateAfterStep(Node* node);

private:
    void readEnergy(const Json::Value& json);
    // Tells the level what was picked up, for the game's feedback.
    void reportPickup();

    // Keeps playerContactHandler in the preSolveHandlers of the World the object was made in
    // (a later move of the node to another world does not change where it is removed from);
    // empty without a world. Declared after the handler, so that it goes first.
    zeph::ContactRegistration playerContactRegistration;
};

} // namespace zeph::game
