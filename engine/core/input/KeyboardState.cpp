/*
 * Answers whether a key is held from a copy of the X server's key map, which a sampling thread
 * refreshes over its own connection. Window key events are laid over that copy as two sets of
 * marks, pressed and released, until a sample with no event in between replaces them. start fills
 * the key code table and takes the first sample before the thread runs; stop joins the thread
 * before closing the connection. One mutex guards the map, the marks and the event counter.
 */
#include "engine/core/input/KeyboardState.h"

#include <SFML/System/Sleep.hpp>
#include <SFML/System/Time.hpp>

// Xlib last: its macros (None, Status, ...) would clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace zeph {

namespace {
// The X key symbol of each key SFML names: ranges first, then one case per key.
// check-sizes: table
KeySym keySymOf(sf::Keyboard::Key key) {
    using K = sf::Keyboard;
    // The range branches need SFML's enumerators and X's symbols to run in the same order without
    // gaps: K::C is two past K::A, which gives XK_a + 2, or XK_c.
    if (key >= K::A && key <= K::Z) {
        return XK_a + (key - K::A);
    }
    if (key >= K::Num0 && key <= K::Num9) {
        return XK_0 + (key - K::Num0);
    }
    if (key >= K::Numpad0 && key <= K::Numpad9) {
        return XK_KP_0 + (key - K::Numpad0);
    }
    if (key >= K::F1 && key <= K::F15) {
        return XK_F1 + (key - K::F1);
    }
    switch (key) {
    case K::Escape:
        return XK_Escape;
    case K::LControl:
        return XK_Control_L;
    case K::LShift:
        return XK_Shift_L;
    case K::LAlt:
        return XK_Alt_L;
    case K::LSystem:
        return XK_Super_L;
    case K::RControl:
        return XK_Control_R;
    case K::RShift:
        return XK_Shift_R;
    case K::RAlt:
        return XK_Alt_R;
    case K::RSystem:
        return XK_Super_R;
    case K::Menu:
        return XK_Menu;
    case K::LBracket:
        return XK_bracketleft;
    case K::RBracket:
        return XK_bracketright;
    case K::Semicolon:
        return XK_semicolon;
    case K::Comma:
        return XK_comma;
    case K::Period:
        return XK_period;
    case K::Quote:
        return XK_apostrophe;
    case K::Slash:
        return XK_slash;
    case K::Backslash:
        return XK_backslash;
    // The key is looked up by its unshifted symbol, the grave accent.
    case K::Tilde:
        return XK_grave;
    case K::Equal:
        return XK_equal;
    case K::Hyphen:
        return XK_minus;
    case K::Space:
        return XK_space;
    case K::Enter:
        return XK_Return;
    case K::Backspace:
        return XK_BackSpace;
    case K::Tab:
        return XK_Tab;
    case K::PageUp:
        return XK_Prior;
    case K::PageDown:
        return XK_Next;
    case K::End:
        return XK_End;
    case K::Home:
        return XK_Home;
    case K::Insert:
        return XK_Insert;
    case K::Delete:
        return XK_Delete;
    case K::Add:
        return XK_KP_Add;
    case K::Subtract:
        return XK_KP_Subtract;
    case K::Multiply:
        return XK_KP_Multiply;
    case K::Divide:
        return XK_KP_Divide;
    case K::Left:
        return XK_Left;
    case K::Right:
        return XK_Right;
    case K::Up:
        return XK_Up;
    case K::Down:
        return XK_Down;
    case K::Pause:
        return XK_Pause;
    default:
        return NoSymbol;
    }
}

// Guards the indexing of `keyCodes`: sf::Keyboard::Unknown is -1 and would fall before the array.
bool isKnownKey(sf::Keyboard::Key key) {
    return key >= 0 && key < sf::Keyboard::KeyCount;
}
} // namespace

KeyboardState::~KeyboardState() {
    // Destroying a std::thread that is still joinable ends the program, so the sampler is joined
    // first.
    stop();
}

bool KeyboardState::start() {
    if (sampling()) {
        return true;
    }
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr) {
        return false;
    }
    // Codes are looked up once per start, so a keyboard layout changed later is not followed until
    // sampling is started again.
    for (int key = 0; key < sf::Keyboard::KeyCount; ++key) {
        keyCodes[key] = XKeysymToKeycode(connection, keySymOf(static_cast<sf::Keyboard::Key>(key)));
    }
    display = connection;
    // This first sample runs on the calling thread, before the sampler exists, so the two never
    // use the connection at once.
    sampleOnce();
    stopping = false;
    sampler = std::thread(&KeyboardState::sampleLoop, this);
    return true;
}

void KeyboardState::stop() {
    if (!sampling()) {
        return;
    }
    stopping = true;
    // Waits for at most the current sleep and one more sample. Closing the connection before this
    // would pull it from under the sampler.
    sampler.join();
    XCloseDisplay(static_cast<Display*>(display));
    display = nullptr;
}

void KeyboardState::sampleLoop() {
    while (!stopping) {
        sf::sleep(sf::microseconds(sampleIntervalMicroseconds));
        sampleOnce();
    }
}

// The event counter is read before the question and compared after it. If it was 7 and a press
// makes it 8 meanwhile, the marks stay over the new map until a later sample sees no change.
void KeyboardState::sampleOnce() {
    std::uint64_t eventsBefore = 0;
    {
        std::lock_guard<std::mutex> lock(keysMutex);
        eventsBefore = keyEvents;
    }
    char map[32];
    XQueryKeymap(static_cast<Display*>(display), map);
    std::lock_guard<std::mutex> lock(keysMutex);
    for (std::size_t i = 0; i < sampled.size(); ++i) {
        sampled[i] = static_cast<std::uint8_t>(map[i]);
    }
    // Events handled while the question was under way may be newer than the answer.
    if (keyEvents == eventsBefore) {
        pressedSince.fill(0);
        releasedSince.fill(0);
    }
}

bool KeyboardState::isKeyPressed(sf::Keyboard::Key key) const {
    if (!isKnownKey(key)) {
        return false;
    }
    if (!sampling()) {
        return sf::Keyboard::isKeyPressed(key);
    }
    const std::uint8_t code = keyCodes[key];
    if (code == 0) {
        return false;
    }
    // A code selects one bit of the map: code 38 is byte 38 >> 3 = 4, bit 38 & 7 = 6.
    const std::size_t byte = code >> 3;
    const unsigned bit = 1u << (code & 7);
    std::lock_guard<std::mutex> lock(keysMutex);
    // A release mark overrides the sampled bit, and a press mark adds to it.
    return ((sampled[byte] | pressedSince[byte]) & ~releasedSince[byte] & bit) != 0;
}

void KeyboardState::keyPressed(sf::Keyboard::Key key) {
    setKey(key, true);
}

void KeyboardState::keyReleased(sf::Keyboard::Key key) {
    setKey(key, false);
}

void KeyboardState::setKey(sf::Keyboard::Key key, bool held) {
    if (!isKnownKey(key) || keyCodes[key] == 0) {
        return;
    }
    const std::uint8_t code = keyCodes[key];
    const auto bit = static_cast<std::uint8_t>(1u << (code & 7));
    std::lock_guard<std::mutex> lock(keysMutex);
    ++keyEvents;
    // A key is marked in one set at most, so its latest event wins: a press and release between
    // two samples leaves only the release mark.
    KeyMap& set = held ? pressedSince : releasedSince;
    KeyMap& cleared = held ? releasedSince : pressedSince;
    set[code >> 3] |= bit;
    cleared[code >> 3] &= static_cast<std::uint8_t>(~bit);
}

} // namespace zeph
