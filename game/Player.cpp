#include "game/Player.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/core/input/Gamepad.h"
#include "engine/core/input/InputListeners.h"
#include "engine/nodes/SoundNode.h"
#include "game/Bar.h"
#include "game/GameApplication.h"
#include "game/GameNodeType.h"
#include "game/Level.h"

#include <algorithm>
#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <cassert>
#include <cmath>
#include <utility>

namespace zeph::game {

namespace {

constexpr float kSteeringPush = 6.0f; // impulse per second of a held W, A, S or D
constexpr float kMissKick = 10.f;     // impulse per held arrow when a dash finds nothing
constexpr float kDashCost = 50.0f;    // energy per dash (per kick when it misses)
constexpr float kDrainPerTick = 0.5f; // energy spent every tick
constexpr float kDashReachPixels = 200.0f;
constexpr float kDashSpeedFactor = 10.0f;
constexpr float kGravityTermFactor = 0.1f;
constexpr float kHitCooldown = 0.3f;     // seconds
constexpr float kMissCooldown = 0.7f;    // seconds
constexpr float kLowEnergyShare = 0.25f; // of maxEnergy: below it the warning sounds

// Switches `node` on or off, its body only once the physics step in progress has returned.
void switchNode(World* world, Node* node, bool on) {
    if (node == nullptr) {
        return;
    }
    node->active = on;
    if (node->body != nullptr && world != nullptr) {
        world->afterStep([body = node->body, on] { body->SetEnabled(on); });
    }
}

// Plays the sound child `identifier` of `node`, if it has one. The dash, the missed dash and
// the low-energy warning come from key presses and rules, which no scene key can express.
void playSound(Node& node, const char* identifier) {
    if (auto* sound = dynamic_cast<zeph::SoundNode*>(node.findChild(identifier))) {
        sound->play();
    }
}

} // namespace

Player::Player(World* world) : SpriteNode(world) {
    keyListener = std::make_unique<FunctionKeyListener>([this](const sf::Event::KeyEvent&) {
        // A level loaded for a restart hears keys while the old one is still shown; only the
        // running scene's player dashes.
        const Node* running = listenedApplication ? listenedApplication->root.load() : nullptr;
        if (running == nullptr || running == this->world) {
            onKeyPressed();
        }
    });
    if (world != nullptr && world->application != nullptr) {
        listenedApplication = world->application;
        keyRegistration = ListenerRegistration(*listenedApplication, *keyListener);
        keyHeld = [world](sf::Keyboard::Key key) { return world->keyHeld(key); };
        gamepad = &listenedApplication->gamepad;
        if (auto* game = dynamic_cast<GameApplication*>(listenedApplication)) {
            keys = game->settings.keys;
        }
    }
}

Player::~Player() {
    // Out of the list before the listener goes.
    keyRegistration.reset();
}

NodeType Player::getType() const {
    return GameNodeType::Player;
}

void Player::updateSelf(sf::Time dt) {
    if (!render) {
        return;
    }
    if (outOfEnergy) {
        if (body != nullptr) {
            changeBodyAfterStep([body = body] { body->SetEnabled(false); });
        }
        render = false;
    }
    steer(dt.asSeconds());
    steerWithGamepad(dt.asSeconds());
    dashWithGamepad();
    cooldown -= dt.asSeconds();
    changeEnergy(-kDrainPerTick);
}

void Player::steer(float dt) {
    const float push = kSteeringPush * dt;
    if (keyHeld(keys.flyUp)) {
        applyImpulse(0, -push);
    }
    if (keyHeld(keys.flyDown)) {
        applyImpulse(0, push);
    }
    if (keyHeld(keys.flyLeft)) {
        applyImpulse(-push, 0);
    }
    if (keyHeld(keys.flyRight)) {
        applyImpulse(push, 0);
    }
}

void Player::steerWithGamepad(float dt) {
    if (gamepad == nullptr || !gamepad->connected()) {
        return;
    }
    // A stick pushed all the way pushes as hard as a held key.
    const sf::Vector2f direction = gamepad->flyDirection();
    if (direction != sf::Vector2f()) {
        applyImpulse(direction.x * kSteeringPush * dt, direction.y * kSteeringPush * dt);
    }
}

namespace {
// The arrow closest to `direction` (+y downwards).
ArrowKeys arrowsFor(sf::Vector2f direction) {
    ArrowKeys arrows;
    if (std::abs(direction.x) >= std::abs(direction.y)) {
        arrows.right = direction.x > 0;
        arrows.left = direction.x < 0;
    } else {
        arrows.down = direction.y > 0;
        arrows.up = direction.y < 0;
    }
    return arrows;
}
} // namespace

void Player::dashWithGamepad() {
    if (gamepad == nullptr || !gamepad->connected()) {
        seenFacePresses = 0;
        dashStickOut = false;
        return;
    }
    const sf::Vector2f stick = gamepad->dashDirection();
    const bool stickOut = stick != sf::Vector2f();
    const bool stickDash = stickOut && !dashStickOut;
    dashStickOut = stickOut;
    const std::uint64_t presses = gamepad->facePressCount();
    const bool buttonDash = presses > seenFacePresses;
    seenFacePresses = presses;
    if (stickDash) {
        dash(arrowsFor(stick));
    } else if (buttonDash) {
        dash(arrowsFor(gamepad->flyDirection()));
    }
}

void Player::applyImpulse(float x, float y) {
    if (body != nullptr) {
        body->ApplyLinearImpulse(b2Vec2(x, y), body->GetPosition(), true);
    }
}

ArrowKeys Player::heldArrows() const {
    ArrowKeys arrows;
    arrows.up = keyHeld(keys.dashUp);
    arrows.down = keyHeld(keys.dashDown);
    arrows.left = keyHeld(keys.dashLeft);
    arrows.right = keyHeld(keys.dashRight);
    return arrows;
}

void Player::onKeyPressed() {
    const bool wasAlive = !outOfEnergy;
    dash(heldArrows());
    // The press that spent the last energy must not also start the next game (Space dashes and
    // restarts).
    if (wasAlive && outOfEnergy) {
        if (auto* level = dynamic_cast<Level*>(world)) {
            level->endedByKeyPress = true;
        }
    }
}

void Player::dash(const ArrowKeys& arrows) {
    if (!render || !(cooldown < 0) || body == nullptr || world == nullptr) {
        return;
    }
    if (!arrows.any()) {
        return;
    }
    if (dashAtTarget(arrows)) {
        playSound(*this, "dashSound");
    } else {
        playSound(*this, "missSound");
        missKick(arrows);
    }
}

bool Player::dashAtTarget(const ArrowKeys& arrows) {
    const b2Vec2 p = body->GetPosition();
    const float scale = world->pixelToMeter;
    const std::optional<DashSearch> search = dashSearchFor(
        arrows, p, pixelsToMetres(world->size.x, scale), pixelsToMetres(world->size.y, scale));
    // The caller has checked that an arrow is held, and with one held there is a search.
    assert(search.has_value() && "dashAtTarget needs a held arrow key");
    if (!search) {
        return false;
    }
    DashQuery query(p, *search, lastTarget);
    world->physics->QueryAABB(&query, search->box);
    if (query.found == nullptr) {
        return false;
    }
    lastTarget = query.found;

    b2Vec2 direction = query.found->body->GetPosition() - p;
    const float length = direction.Length();
    if (length >= b2_epsilon) {
        direction *= 1.f / length;
    }
    const float distance = query.bestDistance;
    const float reach = kDashReachPixels / scale;
    const float v = distance <= reach ? distance : reach;
    // v / distance, which is exactly 1 within reach; written so that a target at the player's
    // own position (distance 0) gives no division by zero.
    const float share = distance <= reach ? 1.f : v / distance;
    const float gravity = world->physics->GetGravity().y;
    body->SetLinearVelocity(
        b2Vec2(direction.x * v * kDashSpeedFactor,
               (direction.y + share * gravity * kGravityTermFactor) * v * kDashSpeedFactor));
    cooldown = kHitCooldown;
    changeEnergy(-kDashCost);
    return true;
}

void Player::missKick(const ArrowKeys& arrows) {
    const std::pair<bool, b2Vec2> kicks[] = {{arrows.up, {0, -kMissKick}},
                                             {arrows.down, {0, kMissKick}},
                                             {arrows.left, {-kMissKick, 0}},
                                             {arrows.right, {kMissKick, 0}}};
    for (const auto& [held, impulse] : kicks) {
        if (held) {
            applyImpulse(impulse.x, impulse.y);
            cooldown = kMissCooldown;
            changeEnergy(-kDashCost);
        }
    }
}

void Player::changeEnergy(float delta) {
    const float before = energy;
    energy = std::min(energy + delta, maxEnergy);
    showEnergy();
    const float low = kLowEnergyShare * maxEnergy;
    if (before >= low && energy < low && energy >= 0) {
        playSound(*this, "lowEnergySound");
    }
    if (energy < 0) {
        startDeathSequence();
    }
}

void Player::showEnergy() {
    if (world == nullptr || world->ui == nullptr) {
        return;
    }
    if (auto* bar = dynamic_cast<Bar*>(world->ui->findChild("energy"))) {
        bar->setFill(energy / maxEnergy);
    }
}

void Player::startDeathSequence() {
    if (world != nullptr && world->ui != nullptr) {
        switchNode(world, world->ui->findChild("over"), true);
    }
    if (auto* level = dynamic_cast<Level*>(world)) {
        level->gameOver = true;
    }
    outOfEnergy = true;
    switchNode(world, findChild("smoketrail"), false);
    switchNode(world, findChild("death"), true);
}

void Player::changeBodyAfterStep(std::function<void()> change) {
    if (world != nullptr) {
        world->afterStep(std::move(change));
    }
}

} // namespace zeph::game
