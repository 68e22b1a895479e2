#pragma once

#include "engine/core/input/ListenerRegistration.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/WatchedNode.h"
#include "game/DashQuery.h"
#include "game/Settings.h"

#include <SFML/Window/Keyboard.hpp>
#include <cstdint>
#include <functional>
#include <memory>

class b2Body;

namespace zeph {
class Application;
class FunctionKeyListener;
class Gamepad;
} // namespace zeph

namespace zeph::game {

// The creature the user steers. Held W, A, S, D push its body; a key press while an arrow key
// is held dashes at the nearest visible object or animal in the arrow's direction, or kicks the
// body that way when there is none. Every tick and every dash cost energy; animals give it
// back. When the energy drops below zero the death effects start, the level goes into game
// over, and on the next tick the body is switched off and the creature disappears (Gone).
//
// Children it uses: "smoketrail" (stopped at death), "death" (started at death), "guide"
// (removed by the second eaten animal). In the world's "ui" overlay: the "energy" bar and the
// "over" display (started at death).
//
// Threads: everything here runs on the logic thread: updateSelf during the tick, onKeyPressed
// between ticks, changeEnergy also from inside the physics step (pickups in pre-solve).
class Player : public SpriteNode {
public:
    // Whether a key is held right now. The application's input by default; tests hold keys
    // through it.
    using KeyState = std::function<bool(sf::Keyboard::Key)>;

    // Adds the key listener to the world's application (when there is one).
    explicit Player(World* world);
    // Removes the key listener again.
    ~Player() override;

    NodeType getType() const override;
    // Gone check, steering, cooldown, energy drain.
    void updateSelf(sf::Time dt) override;

    // The dash, run for every key press while the window has the focus. Reads the arrow keys'
    // real-time state, not the key of the event.
    void onKeyPressed();
    // A dash towards the held directions of `arrows` (nothing when none is held).
    void dash(const ArrowKeys& arrows);
    // Adds `delta` to the energy (negative to spend; capped at maxEnergy), shows it on the
    // "energy" bar and starts the death sequence when the energy is below zero. Body changes
    // of the death sequence wait for the end of a running physics step.
    void changeEnergy(float delta);
    // The node the last successful dash aimed at, or null; only ever compared.
    const Node* getLastTarget() const { return lastTarget; }

    // --- State (logic thread)

    // Seconds until the next dash is possible: possible while below 0. Counted down by
    // updateSelf; set by dashes and reset to 0 by eaten animals.
    float cooldown = 0;
    // The listener this player added to the application's keyListeners; owned.
    std::unique_ptr<FunctionKeyListener> keyListener;
    // Upper bound of `energy`.
    float maxEnergy = 1000.f;
    // Remaining energy; the player dies when it drops below 0.
    float energy = 1000.f;
    // Set when the energy dropped below 0; the next updateSelf switches the player off.
    bool outOfEnergy = false;
    // Animals eaten; counted by the animals.
    std::int32_t eatenCount = 0;
    // Real-time key state read by the steering and the dash: the Application's logic view of
    // the keyboard (World::keyHeld). Without an Application no key is held: a World run on its
    // own reads no keyboard, and needs no display.
    KeyState keyHeld = [](sf::Keyboard::Key) { return false; };
    // Which keys fly and dash: the game application's settings, or the defaults.
    zeph::game::KeyBindings keys;
    // The pad that steers too: left stick or d-pad flies, the right stick or a face button
    // with a direction dashes. The application's; not owned, may be null.
    const zeph::Gamepad* gamepad = nullptr;

private:
    ArrowKeys heldArrows() const;
    void steer(float dt);
    void steerWithGamepad(float dt);
    void dashWithGamepad();
    bool dashAtTarget(const ArrowKeys& arrows);
    void missKick(const ArrowKeys& arrows);
    void showEnergy();
    void startDeathSequence();
    void applyImpulse(float x, float y);
    // Runs `change` once the physics step in progress (if any) has returned.
    void changeBodyAfterStep(std::function<void()> change);

    // The application whose keyListeners hold keyListener; not owned, may be null.
    Application* listenedApplication = nullptr;
    // Keeps keyListener in the application's keyListeners while the player lives.
    ListenerRegistration keyRegistration;
    // The node the last successful dash aimed at; later dashes never aim at it. Null once that
    // node is destroyed, so that a new node made at the same address is not taken for it.
    WatchedNode lastTarget;
    // Gamepad dashes: face-button presses already seen, and whether the right stick was out
    // of its dead zone on the last tick (a dash goes off when it leaves it).
    std::uint64_t seenFacePresses = 0;
    bool dashStickOut = false;
};

} // namespace zeph::game
