/*
 * Plays one game without a window and reports how long it lasted and what it scored. A level is
 * loaded, its random seeds and key queries are replaced by scripted ones, and it is then updated
 * in fixed steps until the game is over or the time limit is reached. For the chaser, each step
 * first picks the keys to hold from the positions of the player and the nearest animal, and the
 * player reads them through its key callback.
 */
#include "tools/balance/BalanceRun.h"

#include "engine/core/Application.h"
#include "game/GameNodeType.h"
#include "game/Level.h"
#include "game/Player.h"

#include <array>
#include <box2d/b2_body.h>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace zeph::game {

namespace {

// Within this many pixels of a target the chaser dashes (the dash reaches 200 pixels).
constexpr float kDashRange = 220.f;
// The chaser holds a steering key while the target is further than this along its axis.
constexpr float kSteerSlack = 6.f;

// Searches depth first and returns the first player found, or null. Each node's lock stays held
// while its subtree is searched, so its child list is guarded during the walk.
Player* findPlayer(Node& node) {
    std::lock_guard<std::recursive_mutex> lock(node.childrenMutex);
    for (Node* child : node.children) {
        if (child->getType() == GameNodeType::Player) {
            return static_cast<Player*>(child);
        }
        if (Player* below = findPlayer(*child)) {
            return below;
        }
    }
    return nullptr;
}

// The nearest visible animal to `from`, in pixels, or null.
Node* nearestAnimal(Level& level, sf::Vector2f from) {
    if (level.objectsNode == nullptr) {
        return nullptr;
    }
    Node* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Node* object : level.objectsNode->children) {
        if (object->getType() != GameNodeType::Animal || !object->render || object->dead) {
            continue;
        }
        const sf::Vector2f at = object->getWorldPosition();
        // Animals above or below the level are passed over, so the chaser does not steer after
        // them; the horizontal position is not tested.
        if (at.y < 0 || at.y > level.size.y) {
            continue;
        }
        const float distance = std::hypot(at.x - from.x, at.y - from.y);
        // Strictly less, so of two equally near animals the earlier child is kept.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = object;
        }
    }
    return best;
}

// The keys the script holds this tick.
struct HeldKeys {
    std::array<bool, sf::Keyboard::KeyCount> held{};
    bool operator()(sf::Keyboard::Key key) const {
        // SFML's Unknown key is -1, so the range is checked before indexing. The setter has no
        // such check and needs a real key.
        return key >= 0 && key < sf::Keyboard::KeyCount && held[static_cast<std::size_t>(key)];
    }
    void set(sf::Keyboard::Key key, bool on) { held[static_cast<std::size_t>(key)] = on; }
    void clear() { held.fill(false); }
};

// Rebuilds the held keys from scratch, so a dash key lasts one tick unless chosen again. Y grows
// downwards, so W is for targets above. A target 30 pixels right and 4 down holds D alone, as 4 is
// within the slack.
void chase(Level& level, Player& player, HeldKeys& keys) {
    keys.clear();
    const sf::Vector2f at = player.getWorldPosition();
    Node* target = nearestAnimal(level, at);
    if (target == nullptr) {
        // Nothing to eat: wait in the middle of the sky.
        const sf::Vector2f centre(level.size.x / 2.f, level.size.y / 2.f);
        // Within 40 pixels of the centre on an axis neither key is held, which keeps the player
        // from twitching back and forth.
        keys.set(sf::Keyboard::A, at.x > centre.x + 40);
        keys.set(sf::Keyboard::D, at.x < centre.x - 40);
        keys.set(sf::Keyboard::W, at.y > centre.y + 40);
        keys.set(sf::Keyboard::S, at.y < centre.y - 40);
        return;
    }
    const sf::Vector2f to = target->getWorldPosition() - at;
    keys.set(sf::Keyboard::A, to.x < -kSteerSlack);
    keys.set(sf::Keyboard::D, to.x > kSteerSlack);
    keys.set(sf::Keyboard::W, to.y < -kSteerSlack);
    keys.set(sf::Keyboard::S, to.y > kSteerSlack);
    // Exactly one arrow is chosen, along the longer axis, with ties going sideways. It is set
    // before onKeyPressed so that the callback already reports the new direction during that call.
    if (player.cooldown < 0 && std::hypot(to.x, to.y) < kDashRange) {
        const bool sideways = std::abs(to.x) >= std::abs(to.y);
        keys.set(sf::Keyboard::Right, sideways && to.x > 0);
        keys.set(sf::Keyboard::Left, sideways && to.x <= 0);
        keys.set(sf::Keyboard::Down, !sideways && to.y > 0);
        keys.set(sf::Keyboard::Up, !sideways && to.y <= 0);
        player.onKeyPressed();
    }
}

} // namespace

// If the scene cannot be loaded, the result keeps its default values.
RunResult playOnce(const std::string& sceneFile, Strategy strategy, std::uint64_t seed,
                   double limitSeconds) {
    RunResult result;
    std::unique_ptr<Level> level(loadLevel(nullptr, sceneFile));
    if (level == nullptr) {
        return result;
    }
    std::mt19937_64 seeds(seed);
    // Each request draws the next number from one generator, so the same seed hands out the same
    // sequence.
    level->seedSource = [&seeds] { return seeds(); };
    level->keyHeld = [](sf::Keyboard::Key) { return false; };
    // Shared with the player's callback, so the keys live as long as it does. For the idle
    // strategy they all stay released.
    auto keys = std::make_shared<HeldKeys>();
    Player* player = findPlayer(*level);
    if (player != nullptr) {
        player->keyHeld = [keys](sf::Keyboard::Key key) { return (*keys)(key); };
    }

    const double tick = Application::step.asSeconds();
    // Rounded up to whole ticks: with a tick of 0.02 s, a limit of 0.05 s would allow 3 ticks and
    // report up to 0.06 s.
    const long long limitTicks = static_cast<long long>(std::ceil(limitSeconds / tick));
    long long ticks = 0;
    while (!level->gameOver && ticks < limitTicks) {
        // The keys are chosen before the update so that they count in this tick. While the player
        // is not rendered they stay as last set.
        if (strategy == Strategy::Chaser && player != nullptr && player->render) {
            chase(*level, *player, *keys);
        }
        level->update(Application::step);
        ++ticks;
    }
    result.survivalSeconds = static_cast<double>(ticks) * tick;
    result.score = level->score;
    // Read from the level, not the tick count, so a game that ends on the very last allowed tick
    // still counts as finished.
    result.endedByLimit = !level->gameOver;
    return result;
}

} // namespace zeph::game
