#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zeph {

// The keyboard's real-time state, readable without waiting for the display server.
//
// sf::Keyboard::isKeyPressed asks the X server for the key map and waits for the answer on the
// connection the window uses; while the render thread hands a frame to the server over that
// connection, one such question can take milliseconds, and the game asks several every tick.
// While sampling, a thread of its own asks the server for the whole key map over a connection
// of its own, about every `sampleInterval`, and keeps the latest answer, so that reading a key
// costs a memory load. Key events the window receives are applied at once for their own key and
// hold until a key map asked for after them arrives, so a listener told of a key press always
// sees that key held.
//
// When not sampling (before start, after stop, or without an X display) the state is read
// directly through sf::Keyboard.
class KeyboardState {
public:
    // Time between two samples of the key map, in microseconds.
    static constexpr int sampleIntervalMicroseconds = 4000;

    KeyboardState() = default;
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;
    ~KeyboardState();

    // Starts the sampling thread; false when the display cannot be opened (then keys are read
    // directly). Returns once the first key map is in.
    bool start();
    // Stops and joins the sampling thread.
    void stop();
    bool sampling() const { return display != nullptr; }

    // Any thread. Whether `key` is held, as of the latest sample.
    bool isKeyPressed(sf::Keyboard::Key key) const;

    // Logic thread, for key events: the key is held (or released) from now on, until a key map
    // asked for after this call says otherwise.
    void keyPressed(sf::Keyboard::Key key);
    void keyReleased(sf::Keyboard::Key key);

private:
    // One bit per X key code, as XQueryKeymap reports them.
    using KeyMap = std::array<std::uint8_t, 32>;

    void sampleLoop();
    void sampleOnce();
    void setKey(sf::Keyboard::Key key, bool held);

    // Xlib's Display, kept opaque so that X's headers stay out of the engine's headers.
    void* display = nullptr;
    // X key code of every sf::Keyboard key, 0 for keys the keyboard does not have.
    std::array<std::uint8_t, sf::Keyboard::KeyCount> keyCodes{};
    // Guards the maps below and `keyEvents`; held only for copies, never while asking X.
    mutable std::mutex keysMutex;
    KeyMap sampled{};
    // Keys pressed or released by events since the last key map asked for after them.
    KeyMap pressedSince{};
    KeyMap releasedSince{};
    // Key events applied so far; tells the sampler whether one came while it was asking.
    std::uint64_t keyEvents = 0;
    std::atomic<bool> stopping{false};
    std::thread sampler;
};

} // namespace zeph
