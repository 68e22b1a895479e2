/*
 * Answers the game's events with a shaking view, rings and rising texts, a flashing bar, varied
 * pickup sounds and a music dip. In a tick updateSelf first ages what is already running, then
 * reads the pickups, the game over and the energy, and last steps the music and moves the view, so
 * new effects begin at their full length and the view gets the tick's final shake. drawSelf, on
 * the render thread, draws from the counters left behind. Both hold transformMutex throughout, so
 * a half-updated tick is not drawn.
 */
#include "game/Feedback.h"

#include "engine/core/Application.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/SharedFont.h"
#include "engine/nodes/SoundNode.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/UniformRandom.h"
#include "game/GameApplication.h"
#include "game/Level.h"
#include "game/Player.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <algorithm>
#include <cmath>
#include <json/value.h>
#include <mutex>

namespace zeph::game {

namespace {

constexpr float kTicksPerSecond = 60.f;
// Successive shake directions turn by the golden angle: never still, never a visible pattern.
constexpr float kShakeTurn = 2.3999632f;
// The ring of a pop starts at this radius, in pixels.
constexpr float kPopRadius = 18.f;

// Held at 1 past the end, and a length of 0 counts as finished, which avoids dividing by zero. Age
// 12 of 48 gives 0.25. The shake passes its remaining ticks as the age, so there the result is the
// share still left.
float fraction(int age, int length) {
    return length > 0 ? std::min(1.f, static_cast<float>(age) / static_cast<float>(length)) : 1.f;
}

sf::Color faded(sf::Color color, float left) {
    color.a = static_cast<sf::Uint8>(static_cast<float>(color.a) * std::clamp(left, 0.f, 1.f));
    return color;
}

} // namespace

Feedback::Feedback(World* world) : Node(world) {
    if (world == nullptr) {
        return;
    }
    // Taken over once, at construction; under another kind of application reduceMotion stays
    // false.
    if (const auto* game = dynamic_cast<const GameApplication*>(world->application)) {
        reduceMotion = game->settings.reduceMotion;
    }
}

Feedback::~Feedback() {
    // A level replaced during a shake must not leave the picture off its place.
    if (viewOffset != sf::Vector2f() && world != nullptr && world->application != nullptr) {
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        // With no ticks left shakeOffset is zero, so moveView adds the applied offset back to the
        // view's centre.
        shakeTicks = 0;
        moveView();
    }
}

bool Feedback::load(Json::Value& json) {
    if (!Node::load(json)) {
        return false;
    }
    readTuning(json);
    if (!tuning.font.empty()) {
        font = getResourceManager()->getFont(tuning.font);
    }
    return true;
}

void Feedback::readTuning(const Json::Value& json) {
    using jsonread::readFloat;
    // Lengths and strengths below 0 have no meaning: they count as 0 (the effect is off).
    const auto length = [&json](const char* key, float fallback) {
        return std::max(0.f, readFloat(json, key, fallback));
    };
    const auto color = [&json](const char* key, sf::Color fallback) {
        const Json::Value* value = jsonread::member(json, key);
        return value != nullptr && value->isArray() ? jsonread::readColor(*value, key, fallback)
                                                    : fallback;
    };
    Tuning& t = tuning;
    t.shakeStrength = length("shakeStrength", t.shakeStrength);
    t.shakeLength = length("shakeLength", t.shakeLength);
    t.gameOverShakeStrength = length("gameOverShakeStrength", t.gameOverShakeStrength);
    t.gameOverShakeLength = length("gameOverShakeLength", t.gameOverShakeLength);
    t.popScale = length("popScale", t.popScale);
    t.popLength = length("popLength", t.popLength);
    t.popColor = color("popColor", t.popColor);
    t.font = jsonread::readString(json, "font", t.font);
    // At least 1, since drawPopup casts the size to unsigned.
    t.textSize = std::max(1, jsonread::readInt(json, "textSize", t.textSize));
    t.textColor = color("textColor", t.textColor);
    t.textRise = readFloat(json, "textRise", t.textRise);
    t.textLength = length("textLength", t.textLength);
    t.lowEnergy = readFloat(json, "lowEnergy", t.lowEnergy);
    t.flashPeriod = length("flashPeriod", t.flashPeriod);
    t.flashColor = color("flashColor", t.flashColor);
    // The cap of 0.9 keeps the pitch factor in varySounds at 0.1 or more (1 - 0.9), clear of zero.
    t.pitchVariation = std::clamp(readFloat(json, "pitchVariation", t.pitchVariation), 0.f, 0.9f);
    t.volumeVariation = std::clamp(readFloat(json, "volumeVariation", t.volumeVariation), 0.f, 1.f);
    t.musicDip = std::clamp(readFloat(json, "musicDip", t.musicDip), 0.f, 1.f);
    t.musicDipLength = length("musicDipLength", t.musicDipLength);
}

// Rounds to the nearest tick: 0.2 seconds are 12 ticks, and less than half a tick is 0, which
// fraction treats as already done.
int Feedback::ticksOf(float seconds) const {
    return static_cast<int>(std::lround(seconds * kTicksPerSecond));
}

void Feedback::updateSelf(sf::Time /*dt*/) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    age();
    takePickups();
    followGameOver();
    followEnergy();
    dipMusic();
    moveView();
}

void Feedback::age() {
    for (Popup& popup : shown) {
        ++popup.age;
    }
    // A popup has to outlast both its text and its ring: with the defaults that is the larger of
    // 48 and 18 ticks, so it goes when its age reaches 49.
    const int length = std::max(ticksOf(tuning.textLength), ticksOf(tuning.popLength));
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [length](const Popup& popup) { return popup.age > length; }),
                shown.end());
    if (shakeTicks > 0) {
        --shakeTicks;
    }
}

void Feedback::takePickups() {
    auto* level = dynamic_cast<Level*>(world);
    if (level == nullptr || level->pickups.empty()) {
        return;
    }
    // One seed for the tick's pickups: only ticks with pickups draw one, in a replay as well.
    const std::uint64_t seed = world->drawSeed();
    // Adding the index gives pickups of the same tick different seeds although the world is asked
    // for one.
    for (std::size_t i = 0; i < level->pickups.size(); ++i) {
        takePickup(level->pickups[i], seed + i);
    }
}

void Feedback::takePickup(const Pickup& pickup, std::uint64_t seed) {
    switch (pickup.kind) {
    case Pickup::Kind::Eaten:
        shown.push_back({pickup.position, "+" + std::to_string(pickup.points), 0});
        break;
    case Pickup::Kind::HazardHit:
        startShake(tuning.shakeStrength, tuning.shakeLength);
        break;
    case Pickup::Kind::PowerUp:
        break;
    }
    if (pickup.object != nullptr) {
        varySounds(*pickup.object, seed);
    }
}

void Feedback::varySounds(Node& object, std::uint64_t seed) const {
    // The sounds of a pickup are in its "death" effect, which starts playing later in this tick.
    Node* death = object.findChild("death");
    if (death == nullptr) {
        return;
    }
    // The same seed gives the same two draws, pitch first and volume second, so their order is
    // part of what a replay repeats.
    UniformRandom spread(-1.0, 1.0, seed);
    const float pitch = 1.f + tuning.pitchVariation * spread.nextFloat();
    const float volume = 1.f + tuning.volumeVariation * spread.nextFloat();
    std::vector<Node*> pending{death};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (auto* sound = dynamic_cast<SoundNode*>(node)) {
            // Multiplied into the settings, so a second call for the same object would vary it
            // twice.
            sound->settings.pitch *= pitch;
            sound->settings.volume = std::min(100.f, sound->settings.volume * volume);
        }
        pending.insert(pending.end(), node->children.begin(), node->children.end());
    }
}

// The shake under way is judged by what is left of it. A game over shake of 12 with 15 of 30 ticks
// left counts as 6, so a hazard hit of 5 is ignored; with 12 ticks left it counts as 4.8 and the
// hit takes over.
void Feedback::startShake(float strength, float length) {
    // A stronger shake under way is not cut short by a weaker one.
    if (shakeTicks > 0 && shakeStrength * fraction(shakeTicks, shakeTotal) > strength) {
        return;
    }
    shakeStrength = strength;
    shakeTotal = ticksOf(length);
    shakeTicks = shakeTotal;
}

// Fades linearly as the ticks run down and takes its direction from the count alone, so a replay
// shakes alike. A fresh shake of strength 5 over 12 ticks starts at (-4, -3); with 6 ticks left
// its reach is 2.5 pixels before rounding.
sf::Vector2f Feedback::shakeOffset() const {
    if (shakeTicks <= 0) {
        return {};
    }
    const float reach = shakeStrength * fraction(shakeTicks, shakeTotal);
    const float angle = kShakeTurn * static_cast<float>(shakeTicks);
    return {std::round(reach * std::cos(angle)), std::round(reach * std::sin(angle))};
}

void Feedback::followGameOver() {
    const auto* level = dynamic_cast<const Level*>(world);
    if (level == nullptr || !level->gameOver || gameOverSeen) {
        return;
    }
    gameOverSeen = true;
    startShake(tuning.gameOverShakeStrength, tuning.gameOverShakeLength);
    if (auto* sound = dynamic_cast<SoundNode*>(world->findChild("music"))) {
        music = sound;
        // Remembered before the dip, which works out its steps from this volume and not from the
        // one it set last.
        musicVolume = sound->settings.volume;
        // Arms dipMusic, which takes its first step later in this same tick.
        dipTicks = 0;
    }
}

void Feedback::followEnergy() {
    const auto* player = dynamic_cast<const Player*>(world->findChild("player"));
    Node* bar = world->ui != nullptr ? world->ui->findChild("energy") : nullptr;
    const bool low = player != nullptr && player->render && player->maxEnergy > 0 &&
                     player->energy < tuning.lowEnergy * player->maxEnergy && bar != nullptr;
    if (!low) {
        lowEnergyTicks = -1;
        flashOn = false;
        return;
    }
    ++lowEnergyTicks;
    // The default period of 0.4 seconds is 24 ticks: counts 0 to 11 are lit, 12 to 23 dark. At
    // least 1, or a period of 0 would divide by zero below.
    const int half = std::max(1, ticksOf(tuning.flashPeriod) / 2);
    flashOn = (lowEnergyTicks / half) % 2 == 0;
    barRect = bar->getTransform().transformRect({0.f, 0.f, bar->size.x, bar->size.y});
}

void Feedback::dipMusic() {
    if (dipTicks < 0) {
        return;
    }
    auto* sound = dynamic_cast<SoundNode*>(music.get());
    if (sound == nullptr) {
        dipTicks = -1;
        return;
    }
    const int length = ticksOf(tuning.musicDipLength);
    // Falls from the full volume to the musicDip share: halfway, with 0.3, it is 1 - 0.7 * 0.5 =
    // 0.65.
    const float share = 1.f - (1.f - tuning.musicDip) * fraction(dipTicks, length);
    sound->setVolume(musicVolume * share);
    // The last step sets the final share and ends the dip, and the volume is then left there. A
    // length of 0 gets there in one step.
    dipTicks = dipTicks >= length ? -1 : dipTicks + 1;
}

void Feedback::moveView() {
    Application* application = world != nullptr ? world->application : nullptr;
    if (application == nullptr || application->headless()) {
        return;
    }
    // Turning reduceMotion on during a shake gives a zero offset here, which brings the view back.
    const sf::Vector2f offset = reduceMotion ? sf::Vector2f() : shakeOffset();
    if (offset == viewOffset) {
        return;
    }
    // Relative to where the view is, so that a tool's own panning stays as it was.
    sf::View view = application->sceneView();
    // Takes the old offset back and applies the new one. The centre moves against the offset,
    // since moving the view left shifts the picture right: from (3, 0) to (-2, 1) the centre moves
    // by (5, -1).
    view.setCenter(view.getCenter() + viewOffset - offset);
    viewOffset = offset;
    application->setSceneView(view);
}

void Feedback::drawSelf(sf::RenderTarget& target, sf::RenderStates states, float /*frameTime*/) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    // The overlay is drawn at the view's corner, which the shake moves: the level's pixels are
    // off by the shake's offset here.
    states.transform.translate(-getPosition() + viewOffset);
    for (const Popup& popup : shown) {
        drawPopup(target, states, popup);
    }
    if (lowEnergyTicks >= 0) {
        drawFlash(target, states);
    }
}

void Feedback::drawPopup(sf::RenderTarget& target, sf::RenderStates states,
                         const Popup& popup) const {
    const bool still = reduceMotion;
    const float popDone = fraction(popup.age, ticksOf(tuning.popLength));
    if (!still && popDone < 1.f) {
        // Grows from 18 pixels to 18 * 2.2 = 39.6 with the default scale, while the outline thins
        // from 5 pixels to 1.
        const float radius = kPopRadius * (1.f + (tuning.popScale - 1.f) * popDone);
        sf::CircleShape ring(radius);
        ring.setOrigin(radius, radius);
        ring.setPosition(popup.position);
        ring.setFillColor(sf::Color::Transparent);
        ring.setOutlineThickness(4.f * (1.f - popDone) + 1.f);
        ring.setOutlineColor(faded(tuning.popColor, 1.f - popDone));
        target.draw(ring, states);
    }
    const float textDone = fraction(popup.age, ticksOf(tuning.textLength));
    if (font == nullptr || textDone >= 1.f) {
        return;
    }
    // Held until the text is drawn, because measuring and drawing a text make SFML load glyphs
    // into the shared font.
    const std::lock_guard<std::mutex> fontLock(font->mutex);
    sf::Text text(popup.text, font->font, static_cast<unsigned>(tuning.textSize));
    text.setStyle(sf::Text::Bold);
    const sf::FloatRect bounds = text.getLocalBounds();
    // Origin at the bottom middle of the glyphs, so the text stays centred over the spot whatever
    // its width.
    text.setOrigin(bounds.left + bounds.width / 2.f, bounds.top + bounds.height);
    const float rise = still ? 0.f : tuning.textRise * textDone;
    text.setPosition(std::round(popup.position.x), std::round(popup.position.y - 24.f - rise));
    // Fading out in the last third.
    text.setFillColor(faded(tuning.textColor, 3.f * (1.f - textDone)));
    text.setOutlineColor(faded(sf::Color(40, 28, 56), 3.f * (1.f - textDone)));
    text.setOutlineThickness(2.f);
    target.draw(text, states);
}

void Feedback::drawFlash(sf::RenderTarget& target, sf::RenderStates states) const {
    // With reduced motion the bar stays tinted instead of flashing.
    if (!reduceMotion && !flashOn) {
        return;
    }
    sf::RectangleShape flash({barRect.width, barRect.height});
    // The bar is in the overlay: no shake to undo.
    flash.setPosition(barRect.left - viewOffset.x, barRect.top - viewOffset.y);
    sf::Color color = tuning.flashColor;
    // Half the alpha, 75 for the default 150, as the tint stays on without pauses.
    if (reduceMotion) {
        color.a = static_cast<sf::Uint8>(color.a / 2);
    }
    flash.setFillColor(color);
    target.draw(flash, states);
}

} // namespace zeph::game
