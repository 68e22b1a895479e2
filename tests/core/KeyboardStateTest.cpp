// The sampled keyboard state against the X server's real key state: keys are held and released
// with xdotool (through the XTEST extension, as a real keyboard would), and key events are
// applied at once for their own key until a newer key map arrives.
#include "engine/core/KeyboardState.h"
#include "engine/core/Application.h"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {
// Keys no other test or the game uses, so that tests running beside this one are not disturbed.
constexpr sf::Keyboard::Key firstKey = sf::Keyboard::F9;
constexpr sf::Keyboard::Key secondKey = sf::Keyboard::F10;

bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

// The sampler answers asynchronously; waits for `condition` for at most five seconds.
bool becomes(const std::function<bool()>& condition) {
    sf::Clock waited;
    while (!condition()) {
        if (waited.getElapsedTime() > sf::seconds(5)) {
            return false;
        }
        sf::sleep(sf::milliseconds(1));
    }
    return true;
}

class KeyboardStateTest : public ::testing::Test {
protected:
    void TearDown() override { xdotool("keyup F9 F10"); }
};
} // namespace

TEST_F(KeyboardStateTest, SampledStateFollowsKeysHeldAndReleasedOnTheServer) {
    KeyboardState keyboard;
    ASSERT_TRUE(keyboard.start());
    EXPECT_TRUE(keyboard.sampling());
    EXPECT_FALSE(keyboard.isKeyPressed(firstKey));

    ASSERT_TRUE(xdotool("keydown F9 F10"));
    EXPECT_TRUE(becomes(
        [&] { return keyboard.isKeyPressed(firstKey) && keyboard.isKeyPressed(secondKey); }));

    ASSERT_TRUE(xdotool("keyup F9"));
    EXPECT_TRUE(becomes([&] { return !keyboard.isKeyPressed(firstKey); }));
    EXPECT_TRUE(keyboard.isKeyPressed(secondKey));

    keyboard.stop();
    EXPECT_FALSE(keyboard.sampling());
}

TEST_F(KeyboardStateTest, KeyEventHoldsForItsKeyUntilANewerKeyMapArrives) {
    KeyboardState keyboard;
    ASSERT_TRUE(keyboard.start());

    // A press event for a key the server no longer reports held (it was let go at once): held
    // for whoever reads it now, and the next key map sets it right.
    keyboard.keyPressed(firstKey);
    EXPECT_TRUE(keyboard.isKeyPressed(firstKey));
    EXPECT_FALSE(keyboard.isKeyPressed(secondKey));
    EXPECT_TRUE(becomes([&] { return !keyboard.isKeyPressed(firstKey); }));

    // Likewise a release event for a key the server still reports held.
    ASSERT_TRUE(xdotool("keydown F10"));
    ASSERT_TRUE(becomes([&] { return keyboard.isKeyPressed(secondKey); }));
    keyboard.keyReleased(secondKey);
    EXPECT_FALSE(keyboard.isKeyPressed(secondKey));
    EXPECT_TRUE(becomes([&] { return keyboard.isKeyPressed(secondKey); }));
}

TEST_F(KeyboardStateTest, WithoutSamplingKeysAreReadDirectlyAndEventsIgnored) {
    KeyboardState keyboard;
    EXPECT_FALSE(keyboard.sampling());
    keyboard.keyPressed(firstKey);
    EXPECT_FALSE(keyboard.isKeyPressed(firstKey));

    ASSERT_TRUE(xdotool("keydown F9"));
    EXPECT_TRUE(becomes([&] { return keyboard.isKeyPressed(firstKey); }));
}

TEST_F(KeyboardStateTest, KeysOutsideTheKeyboardAreNeverHeld) {
    KeyboardState keyboard;
    ASSERT_TRUE(keyboard.start());
    keyboard.keyPressed(sf::Keyboard::Unknown);
    keyboard.keyPressed(sf::Keyboard::KeyCount);
    EXPECT_FALSE(keyboard.isKeyPressed(sf::Keyboard::Unknown));
    EXPECT_FALSE(keyboard.isKeyPressed(sf::Keyboard::KeyCount));
}

// A key listener reads the key its event is for as held, even when the sampled map is older
// than the event.
TEST_F(KeyboardStateTest, ListenerOfAKeyPressSeesThatKeyHeld) {
    Application application;
    ASSERT_TRUE(application.keyboard.start());
    bool seenHeld = false;
    FunctionKeyListener listener([&](const sf::Event::KeyEvent& key) {
        seenHeld = application.keyboard.isKeyPressed(key.code);
    });
    application.keyListeners.push_back(&listener);

    sf::Event press;
    press.type = sf::Event::KeyPressed;
    press.key = sf::Event::KeyEvent{firstKey, false, false, false, false};
    application.handleEvent(press);
    EXPECT_TRUE(seenHeld);

    sf::Event release = press;
    release.type = sf::Event::KeyReleased;
    application.handleEvent(release);
    EXPECT_FALSE(application.keyboard.isKeyPressed(firstKey));
    application.keyListeners.clear();
}
