#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/WatchedNode.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <atomic>
#include <string>
#include <vector>

namespace zeph {
struct SharedFont;
} // namespace zeph

namespace zeph::game {

struct Pickup;

// How the game answers what happens in it, tuned in the scene file: a short shake of the
// picture when a hazard hits the creature and at game over, a pop and a rising "+N" where an
// animal is eaten, the energy bar flashing while the energy is low, a little variety in the
// pitch and loudness of the pickups' sounds, and the music dipping at game over.
//
// It belongs in the level's "ui" overlay (JSON type "feedback"). Everything it shows follows
// from the game's state tick by tick (the level's pickups, its game over, the player's energy),
// with the variety drawn from the world's seeds, so a replay shows and plays exactly what the
// game did. None of it is part of the game's state: the shake moves the application's view
// and the pops and flashes are drawn, not made of nodes. With `reduceMotion` it draws no
// shake, no pop and no flashing, and the "+N" stays where it appeared; the bar then stays
// tinted while the energy is low.
//
// Threads: updateSelf and the view on the logic thread; drawSelf on the render thread. What
// is drawn is kept under transformMutex.
class Feedback : public Node {
public:
    // Strengths and lengths, from the description's keys (defaults below).
    struct Tuning {
        float shakeStrength = 5;          // pixels, a hazard hit
        float shakeLength = 0.2f;         // seconds
        float gameOverShakeStrength = 12; // pixels
        float gameOverShakeLength = 0.5f; // seconds
        float popScale = 2.2f;            // the ring's growth, times its first size
        float popLength = 0.3f;           // seconds
        sf::Color popColor{255, 255, 255, 220};
        std::string font;
        int textSize = 26; // pixels
        sf::Color textColor{255, 236, 110, 255};
        float textRise = 48;      // pixels over textLength
        float textLength = 0.8f;  // seconds
        float lowEnergy = 0.25f;  // share of the maximum energy
        float flashPeriod = 0.4f; // seconds, one flash and one pause
        sf::Color flashColor{255, 70, 50, 150};
        float pitchVariation = 0.08f;  // share, either way
        float volumeVariation = 0.15f; // share, either way
        float musicDip = 0.3f;         // share of the music's volume left at game over
        float musicDipLength = 0.8f;   // seconds
    };

    explicit Feedback(World* world);
    // Gives the view back its place when a shake is under way.
    ~Feedback() override;

    bool load(Json::Value& json) override;
    // Reads the tick's pickups, the game over and the energy; moves the view.
    void updateSelf(sf::Time dt) override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;

    Tuning tuning;
    // Shake, pop, flashes and moving text off; the game application's setting by default.
    // Logic thread writes, render thread reads.
    std::atomic<bool> reduceMotion{false};

    // --- State (logic thread; what is drawn also under transformMutex)
    // The shake's offset of the picture in this tick, in pixels (0 when still).
    sf::Vector2f shakeOffset() const;
    // Whether the bar flashes (lit) in this tick.
    bool flashLit() const { return lowEnergyTicks >= 0 && flashOn; }
    // The "+N" texts now on screen.
    struct Popup {
        sf::Vector2f position; // where the animal was eaten, level pixels
        std::string text;      // "+N"
        int age = 0;           // ticks
    };
    const std::vector<Popup>& popups() const { return shown; }

private:
    void readTuning(const Json::Value& json);
    void takePickups();
    void takePickup(const Pickup& pickup, std::uint64_t seed);
    void varySounds(Node& object, std::uint64_t seed) const;
    void startShake(float strength, float length);
    void followGameOver();
    void followEnergy();
    void dipMusic();
    void age();
    void moveView();
    int ticksOf(float seconds) const;
    void drawPopup(sf::RenderTarget& target, sf::RenderStates states, const Popup& popup) const;
    void drawFlash(sf::RenderTarget& target, sf::RenderStates states) const;

    SharedFont* font = nullptr;
    std::vector<Popup> shown;
    int shakeTicks = 0;
    int shakeTotal = 0;
    float shakeStrength = 0;
    bool gameOverSeen = false;
    // Ticks since the energy went low, -1 while it is not.
    int lowEnergyTicks = -1;
    bool flashOn = false;
    // The "energy" bar's rectangle in the overlay, while it flashes.
    sf::FloatRect barRect;
    // The music: its volume before the dip, and the ticks of the dip so far (-1: none).
    WatchedNode music;
    float musicVolume = 0;
    int dipTicks = -1;
    // The view offset last handed to the application.
    sf::Vector2f viewOffset;
};

} // namespace zeph::game
