// The sampled keyboard state against the X server's real key state: keys are held and released
// with xdotool (through the XTEST extension, as a real keyboard would), and key events are
// applied at once for their own key until a newer key map arrives.
#include "engine/core/input/KeyboardState.h"
#include "engine/core/Application.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace zeph;

namespace {
// The X server's key state is shared by every test on the display, and tests run side by side:
// each test holds keys of its own, which no other test or the game uses.
bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

// The sampler answers asynchronously: polls `condition` until it holds. The limit (waitFor's)
// only ends a hung test; a busy machine only makes the answer come later.
bool becomes(const std::function<bool()>& condition) {
    return waitFor(condition);
}

class KeyboardStateTest : public ::testing::Test {
protected:
    // Holds `keys` (xdotool names) down on the server until the test ends.
    bool hold(const std::string& keys) {
        held += " " + keys;
        return xdotool("keydown " + keys);
    }
    void TearDown() override {
        if (!held.empty()) {
            xdotool("keyup" + held);
        }
    }
    std::string held;
};
} // namespace

TEST_F(KeyboardStateTest, SampledStateFollowsKeysHeldAndReleasedOnTheServer) {
    constexpr sf::Keyboard::Key firstKey = sf::Keyboard::F1;
    constexpr sf::Keyboard::Key secondKey = sf::Keyboard::F2;
    KeyboardState keyboard;
    ASSERT_TRUE(keyboard.start());
    EXPECT_TRUE(keyboard.sampling());
    EXPECT_FALSE(keyboard.isKeyPressed(firstKey));

    ASSERT_TRUE(hold("F1 F2"));
    EXPECT_TRUE(becomes(
        [&] { return keyboard.isKeyPressed(firstKey) && keyboard.isKeyPressed(secondKey); }));

    ASSERT_TRUE(xdotool("keyup F1"));
    EXPECT_TRUE(becomes([&] { return !keyboard.isKeyPressed(firstKey); }));
    EXPECT_TRUE(keyboard.isKeyPressed(secondKey));

    keyboard.stop();
    EXPECT_FALSE(keyboard.sampling());
}

TEST_F(KeyboardStateTest, KeyEventHoldsForItsKeyUntilANewerKeyMapArrives) {
    constexpr sf::Keyboard::Key firstKey = sf::Keyboard::F3;
    constexpr sf::Keyboard::Key secondKey = sf::Keyboard::F4;
    KeyboardState keyboard;
    ASSERT_TRUE(keyboard.start());

    // A press event for a key the server no longer reports held (it was let go at once): held
    // for whoever reads it now, and the next key map sets it right.
    keyboard.keyPressed(firstKey);
    EXPECT_TRUE(keyboard.isKeyPressed(firstKey));
    EXPECT_FALSE(keyboard.isKeyPressed(secondKey));
    EXPECT_TRUE(becomes([&] { return !keyboard.isKeyPressed(firstKey); }));

    // Likewise a release event for a key the server still reports held.
    ASSERT_TRUE(hold("F4"));
    ASSERT_TRUE(becomes([&] { return keyboard.isKeyPressed(secondKey); }));
    keyboard.keyReleased(secondKey);
    EXPECT_FALSE(keyboard.isKeyPressed(secondKey));
    EXPECT_TRUE(becomes([&] { return keyboard.isKeyPressed(secondKey); }));
}

TEST_F(KeyboardStateTest, WithoutSamplingKeysAreReadDirectlyAndEventsIgnored) {
    constexpr sf::Keyboard::Key key = sf::Keyboard::F5;
    KeyboardState keyboard;
    EXPECT_FALSE(keyboard.sampling());
    keyboard.keyPressed(key);
    EXPECT_FALSE(keyboard.isKeyPressed(key));

    ASSERT_TRUE(hold("F5"));
    EXPECT_TRUE(becomes([&] { return keyboard.isKeyPressed(key); }));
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
    constexpr sf::Keyboard::Key key = sf::Keyboard::F6;
    Application application;
    ASSERT_TRUE(application.input.keyboard.start());
    bool seenHeld = false;
    FunctionKeyListener listener([&](const sf::Event::KeyEvent& key) {
        seenHeld = application.input.keyboard.isKeyPressed(key.code);
    });
    application.keyListeners.push_back(&listener);

    sf::Event press;
    press.type = sf::Event::KeyPressed;
    press.key = sf::Event::KeyEvent{key, false, false, false, false};
    application.handleEvent(press);
    EXPECT_TRUE(seenHeld);

    sf::Event release = press;
    release.type = sf::Event::KeyReleased;
    application.handleEvent(release);
    EXPECT_FALSE(application.input.keyboard.isKeyPressed(key));
    application.keyListeners.clear();
}
