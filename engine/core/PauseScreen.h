#pragma once

#include <SFML/Graphics/Color.hpp>
#include <memory>
#include <string>

namespace zeph {

class AppWindow;
class Node;
class World;

// What the window shows over the scene while the application is paused: the picture dimmed,
// and a panel loaded from a node file over it.
class PauseScreen {
public:
    PauseScreen();
    ~PauseScreen();
    PauseScreen(const PauseScreen&) = delete;
    PauseScreen& operator=(const PauseScreen&) = delete;

    // Loads the panel from a node file into `world` (which outlives it); false, with one line,
    // when it cannot be loaded (the picture is then only dimmed). Before the render thread
    // runs.
    bool loadPanel(const std::string& file, World* world);
    // Render thread: dims the scene's part of `window` and draws the panel at its top left.
    void draw(AppWindow& window) const;

    // Colour laid over the picture.
    sf::Color dim = sf::Color(0, 0, 0, 150);
    // Drawn over the dimmed picture; owned; drawn by the render thread only, never updated.
    std::unique_ptr<Node> panel;
};

} // namespace zeph
