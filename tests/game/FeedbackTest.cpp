// The game's feedback in the shipped level, in a real window on the virtual display: the shake
// of a hazard hit and of the game over, the pop and the rising points of a meal, the flashing
// energy bar, the pickup sounds' variety and the music's dip; the same at the same ticks when
// the game is replayed, and without motion when the player asks for that.
#include "game/Feedback.h"
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/nodes/SoundNode.h"
#include "engine/scene/NodeFactory.h"
#include "game/GameApplication.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "game/Player.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

namespace fs = std::filesystem;

const sf::Vector2f kViewCentre(512, 288);

class FeedbackTest : public testing::Test {
protected:
    void SetUp() override {
        registerGameNodeTypes();
        application.input.liveSeeds = [this] { return seed++; };
        application.input.liveKeys = [](sf::Keyboard::Key) { return false; };
        ASSERT_TRUE(application.window.setActive(true));
        start();
    }
    void TearDown() override {
        application.stopReplay();
        Node* scene = application.root.exchange(nullptr);
        if (scene != &application.transition) {
            delete scene;
        }
    }

    // A fresh shipped level as the root.
    void start() {
        application.root = loadLevel(&application, Level::kSceneFile);
        ASSERT_NE(level(), nullptr);
        ASSERT_NE(feedback(), nullptr);
    }
    Level* level() const { return dynamic_cast<Level*>(application.root.load()); }
    Feedback* feedback() const {
        Level* shown = level();
        return shown != nullptr && shown->ui != nullptr
                   ? dynamic_cast<Feedback*>(shown->ui->findChild("feedback"))
                   : nullptr;
    }
    Player* player() const { return dynamic_cast<Player*>(level()->findChild("player")); }

    void pickUp(Pickup::Kind kind, std::int32_t points = 0, Node* object = nullptr) {
        Pickup pickup;
        pickup.kind = kind;
        pickup.position = sf::Vector2f(400, 300);
        pickup.points = points;
        pickup.object = object;
        level()->reportPickup(pickup);
    }

    // The view's centre after each of `ticks` ticks.
    std::vector<sf::Vector2f> viewCentres(int ticks) {
        std::vector<sf::Vector2f> centres;
        for (int tick = 0; tick < ticks; ++tick) {
            application.runTick();
            centres.push_back(application.sceneView().getCenter());
        }
        return centres;
    }

    // The feedback's own drawing, alone, into a picture of the view's size.
    sf::Image feedbackPicture() {
        sf::RenderTexture picture;
        EXPECT_TRUE(picture.create(1024, 576));
        picture.clear(sf::Color::Black);
        feedback()->draw(picture, sf::RenderStates::Default, 0.f);
        picture.display();
        return picture.getTexture().copyToImage();
    }

    static int litPixels(const sf::Image& image) {
        int lit = 0;
        for (unsigned y = 0; y < image.getSize().y; ++y) {
            for (unsigned x = 0; x < image.getSize().x; ++x) {
                const sf::Color c = image.getPixel(x, y);
                lit += c.r + c.g + c.b > 60 ? 1 : 0;
            }
        }
        return lit;
    }

    WorkingDirectory repositoryRoot{ZEPH_SOURCE_DIR};
    std::uint64_t seed = 1;
    FakeTickClock clock;
    GameApplication application{&clock};
};

// A hit shakes the picture for the tuned 0.2 s (12 ticks), no further than 5 pixels; the game
// over shakes it harder and longer; afterwards the view is back where it was.
TEST_F(FeedbackTest, AHazardHitAndTheGameOverShakeThePictureBriefly) {
    pickUp(Pickup::Kind::HazardHit);
    const std::vector<sf::Vector2f> hit = viewCentres(14);
    int moved = 0;
    for (const sf::Vector2f& centre : hit) {
        const sf::Vector2f offset = centre - kViewCentre;
        EXPECT_LE(std::max(std::abs(offset.x), std::abs(offset.y)), 5.f);
        moved += offset != sf::Vector2f() ? 1 : 0;
    }
    EXPECT_GE(moved, 8);
    EXPECT_EQ(hit.back(), kViewCentre);

    level()->gameOver = true;
    const std::vector<sf::Vector2f> over = viewCentres(40);
    float farthest = 0;
    for (const sf::Vector2f& centre : over) {
        const sf::Vector2f offset = centre - kViewCentre;
        farthest = std::max({farthest, std::abs(offset.x), std::abs(offset.y)});
    }
    EXPECT_GT(farthest, 5.f);
    EXPECT_LE(farthest, 12.f);
    EXPECT_EQ(over.back(), kViewCentre);
}

TEST_F(FeedbackTest, AnEatenAnimalPopsAndItsPointsRiseThenGo) {
    const int before = litPixels(feedbackPicture());
    pickUp(Pickup::Kind::Eaten, 20);
    application.runTick();
    ASSERT_EQ(feedback()->popups().size(), 1u);
    EXPECT_EQ(feedback()->popups()[0].text, "+20");
    const sf::Image popped = feedbackPicture();
    EXPECT_GT(litPixels(popped), before + 200) << "a ring and the points where it was eaten";

    for (int tick = 0; tick < 20; ++tick) {
        application.runTick();
    }
    const sf::Image risen = feedbackPicture();
    EXPECT_FALSE(std::equal(popped.getPixelsPtr(), popped.getPixelsPtr() + 1024 * 576 * 4,
                            risen.getPixelsPtr()))
        << "the points move up";
    for (int tick = 0; tick < 40; ++tick) {
        application.runTick();
    }
    EXPECT_TRUE(feedback()->popups().empty());
    EXPECT_EQ(litPixels(feedbackPicture()), before);
}

// Below a quarter of its energy the bar flashes: lit for 12 ticks, dark for 12 (0.4 s).
TEST_F(FeedbackTest, TheEnergyBarFlashesWhileTheEnergyIsLow) {
    application.runTick();
    EXPECT_FALSE(feedback()->flashLit());
    player()->energy = 200;
    std::vector<bool> lit;
    for (int tick = 0; tick < 48; ++tick) {
        application.runTick();
        lit.push_back(feedback()->flashLit());
    }
    for (int tick = 0; tick < 48; ++tick) {
        EXPECT_EQ(lit[tick], (tick / 12) % 2 == 0) << "tick " << tick;
    }
    player()->energy = 900;
    application.runTick();
    EXPECT_FALSE(feedback()->flashLit());
}

// Each pickup's sounds play a little higher or lower and louder or softer, within the tuned
// shares (8 % and 15 %), drawn from the application's seeds.
TEST_F(FeedbackTest, PickupSoundsVaryWithinTheTunedShares) {
    std::vector<float> pitches;
    for (int i = 0; i < 6; ++i) {
        Node* sheep =
            loadNodeFile(level()->findChild("objects"), "assets/scripts/animals/sheep.json");
        ASSERT_NE(sheep, nullptr);
        Node* death = sheep->findChild("death");
        ASSERT_NE(death, nullptr);
        SoundNode* sound = nullptr;
        for (Node* child : death->children) {
            sound = sound != nullptr ? sound : dynamic_cast<SoundNode*>(child);
        }
        ASSERT_NE(sound, nullptr) << "the sheep's death effect has a sound";
        const VoiceSettings before = sound->settings;
        pickUp(Pickup::Kind::Eaten, 10, sheep);
        application.runTick();
        const float pitch = sound->settings.pitch / before.pitch;
        const float volume = sound->settings.volume / before.volume;
        EXPECT_GE(pitch, 0.92f);
        EXPECT_LE(pitch, 1.08f);
        EXPECT_GE(volume, 0.85f);
        EXPECT_LE(volume, std::max(1.15f, 100.f / before.volume));
        pitches.push_back(pitch);
    }
    std::sort(pitches.begin(), pitches.end());
    EXPECT_GT(pitches.back() - pitches.front(), 0.01f) << "repeated sounds differ";
}

TEST_F(FeedbackTest, TheMusicDipsAtGameOver) {
    auto* music = dynamic_cast<SoundNode*>(level()->findChild("music"));
    ASSERT_NE(music, nullptr);
    const float full = music->settings.volume;
    application.runTick();
    EXPECT_EQ(music->settings.volume, full);
    level()->gameOver = true;
    for (int tick = 0; tick < 60; ++tick) {
        application.runTick();
    }
    EXPECT_FLOAT_EQ(music->settings.volume, full * 0.3f);
}

// With reduced motion the game goes exactly as before (its state and the feedback's own
// bookkeeping), but the picture never shakes, and no ring or flash is drawn.
TEST_F(FeedbackTest, ReducedMotionKeepsThePictureStill) {
    feedback()->reduceMotion = true;
    pickUp(Pickup::Kind::HazardHit);
    for (const sf::Vector2f& centre : viewCentres(14)) {
        EXPECT_EQ(centre, kViewCentre);
    }
    pickUp(Pickup::Kind::Eaten, 20);
    application.runTick();
    const sf::Image still = feedbackPicture();
    feedback()->reduceMotion = false;
    const sf::Image moving = feedbackPicture();
    EXPECT_LT(litPixels(still), litPixels(moving)) << "the ring is not drawn";
    feedback()->reduceMotion = true;
    for (int tick = 0; tick < 20; ++tick) {
        application.runTick();
    }
    EXPECT_EQ(feedback()->popups().size(), 1u);
    level()->gameOver = true;
    for (const sf::Vector2f& centre : viewCentres(40)) {
        EXPECT_EQ(centre, kViewCentre);
    }
}

// What the feedback showed at each tick of a game: the shake, the popups, the flash, the
// game's state hash, and every sixtieth tick its picture.
struct Shown {
    sf::Vector2f offset;
    std::size_t popups = 0;
    bool flash = false;
    std::uint64_t hash = 0;
    std::vector<sf::Uint8> picture;

    bool operator==(const Shown& other) const {
        return offset == other.offset && popups == other.popups && flash == other.flash &&
               hash == other.hash && picture == other.picture;
    }
};

// A whole game, recorded, then watched: the replay shows the same effects at the same ticks.
// The creature sits on the ground and dashes now and then, until its energy runs out, through
// the low-energy flash.
TEST_F(FeedbackTest, AReplayShowsTheSameEffectsAtTheSameTicks) {
    char pattern[] = "/tmp/zeph-feedback-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    application.keepReplays(folder.string());
    int tick = 0;
    application.input.liveKeys = [&tick](sf::Keyboard::Key key) {
        return (key == sf::Keyboard::Left && tick % 200 < 100) ||
               (key == sf::Keyboard::Right && tick % 200 >= 100);
    };
    const auto look = [this](int at) {
        Shown shown;
        shown.offset = feedback()->shakeOffset();
        shown.popups = feedback()->popups().size();
        shown.flash = feedback()->flashLit();
        shown.hash = application.stateHash();
        if (at % 60 == 0) {
            const sf::Image image = feedbackPicture();
            shown.picture.assign(image.getPixelsPtr(), image.getPixelsPtr() + 1024 * 576 * 4);
        }
        return shown;
    };
    std::vector<Shown> played;
    int effects = 0;
    while (!level()->gameOver && tick < 6000) {
        if (tick % 20 == 0) {
            sf::Event press;
            press.type = sf::Event::KeyPressed;
            press.key = sf::Event::KeyEvent{sf::Keyboard::Space, false, false, false, false};
            application.queueEvent(press);
        }
        application.runTick();
        ++tick;
        played.push_back(look(tick));
        effects += played.back().offset != sf::Vector2f() || played.back().popups > 0 ? 1 : 0;
    }
    ASSERT_TRUE(level()->gameOver);
    EXPECT_GT(effects, 0) << "the game showed some effect to compare";

    ASSERT_TRUE(application.watchLastGame());
    // By the replay's own tick count: tick k of the replay is tick k of the game.
    std::map<std::uint64_t, Shown> watched;
    for (int guard = 0; guard < 7000; ++guard) {
        application.runTick();
        const ReplayPlayer* replay = application.replay();
        if (replay == nullptr) {
            // The scene transition waits for its blank frame.
            sf::Clock frameClock;
            application.renderFrame(frameClock);
            continue;
        }
        watched.emplace(replay->tick(), look(static_cast<int>(replay->tick())));
        if (replay->finished()) {
            break;
        }
    }
    ASSERT_NE(application.replay(), nullptr);
    EXPECT_EQ(application.replay()->recordedTicks(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        const auto found = watched.find(i + 1);
        if (found == watched.end()) {
            ADD_FAILURE() << "the replay skipped tick " << i + 1;
            continue;
        }
        EXPECT_TRUE(found->second == played[i]) << "tick " << i + 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace
