#include "engine/core/Application.h"

#include "engine/core/ListenerList.h"
#include "engine/core/replay/ReplayFormat.h"

#include <algorithm>

// What the application does with the input it pulls from its LogicInput: the listener lists,
// the pause, full screen and quit keys, focus, and the window's own events during a replay.

namespace zeph {

void Application::pollInput() {
    InputItem item;
    while (input.next(item)) {
        switch (item.kind) {
        case InputItem::Kind::Event:
            logicEvent(item.event, item.live);
            break;
        case InputItem::Kind::WindowEvent:
            windowEventInReplay(item.event);
            break;
        case InputItem::Kind::Pause:
            setPaused(item.pauseOn);
            break;
        }
    }
}

void Application::handleEvent(const sf::Event& event) {
    if (input.admit(event)) {
        logicEvent(event, true);
    }
}

void Application::replayStarts(const ReplayHeader& header) {
    liveFocus = focused;
    focused = header.focused;
    paused = false;
    Gamepad::PressTable presses{};
    for (const ReplayHeader::PressCount& press : header.pressCounts) {
        presses[press.pad][press.button] = press.count;
    }
    gamepad.restart(presses);
}

void Application::windowEventInReplay(const sf::Event& event) {
    // Only what concerns the window, or ends the replay.
    if (event.type == sf::Event::Closed) {
        running = false;
    } else if (event.type == sf::Event::Resized) {
        windowResized(sf::Vector2u(event.size.width, event.size.height));
    } else if (event.type == sf::Event::KeyPressed && event.key.code == fullscreenKey) {
        setFullscreen(!isFullscreen());
    } else if (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape) {
        // The press that leaves the replay is used here, whenever it comes: held down, its
        // repeats must not reach the next game as a pause.
        input.spendKey(sf::Keyboard::Escape);
        onReplayLeft();
    }
}

void Application::logicEvent(const sf::Event& event, bool live) {
    // A replayed event changes only the logic: the pause it brought is replayed on its own,
    // and the window is left as it is.
    switch (event.type) {
    case sf::Event::Closed:
        running = false;
        break;
    case sf::Event::LostFocus:
        focused = false;
        handleFocusLoss(live);
        break;
    case sf::Event::GainedFocus:
        focused = true;
        break;
    case sf::Event::Resized:
        windowResized(sf::Vector2u(event.size.width, event.size.height));
        break;
    case sf::Event::KeyPressed:
        if (focused) {
            handleKey(event.key, live);
        }
        break;
    case sf::Event::MouseButtonPressed:
        if (focused && !paused) {
            forEachListener(mouseListeners, [&](MouseListener* listener) {
                listener->mouseButtonPressed(event.mouseButton);
            });
        }
        break;
    case sf::Event::JoystickConnected:
    case sf::Event::JoystickDisconnected:
    case sf::Event::JoystickButtonPressed:
        if (gamepad.handleEvent(event) && live) {
            togglePauseByUser();
        }
        break;
    default:
        break;
    }
}

void Application::togglePauseByUser() {
    // While a switch waits for its blank frame there is no scene to hold, and a paused tick
    // would hold the switch itself: the blank frame would stay under the pause panel.
    if (paused || root != &transition) {
        setPaused(!paused);
    }
}

void Application::handleFocusLoss(bool live) {
    if (live && pauseOnFocusLoss && root != nullptr && focusLossGraceTicks == 0) {
        setPaused(true);
    }
}

void Application::handleKey(const sf::Event::KeyEvent& key, bool live) {
    if (std::find(pauseKeys.begin(), pauseKeys.end(), key.code) != pauseKeys.end()) {
        if (live) {
            togglePauseByUser();
        }
        return;
    }
    if (key.code == fullscreenKey) {
        if (live) {
            setFullscreen(!isFullscreen());
        }
        return;
    }
    if (paused) {
        // Ends the program as the window's close button does.
        if (key.code == quitKey && live) {
            running = false;
        }
        return;
    }
    forEachListener(keyListeners, [&](KeyListener* listener) { listener->keyPressed(key); });
}

} // namespace zeph
