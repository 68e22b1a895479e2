/*
 * Draws the pause picture in the coordinates of the window's current view, so it covers what that
 * view shows wherever its centre lies.
 */
#include "engine/core/PauseScreen.h"

#include "engine/core/AppWindow.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/Node.h"
#include "engine/scene/NodeFactory.h"

#include <SFML/Graphics/RectangleShape.hpp>

namespace zeph {

// Constructor and destructor are defined here because the header only declares Node, and
// unique_ptr needs the complete type to delete the panel.
PauseScreen::PauseScreen() = default;

PauseScreen::~PauseScreen() = default;

bool PauseScreen::loadPanel(const std::string& file, World* world) {
    // Built in a local first, so a failed load leaves any earlier panel in place.
    auto loaded = std::make_unique<Node>(world);
    if (loadNodeFile(loaded.get(), file) == nullptr) {
        diagnostics() << "Pause panel '" << file
                      << "' could not be loaded; the paused picture is only dimmed" << std::endl;
        return false;
    }
    panel = std::move(loaded);
    return true;
}

void PauseScreen::draw(AppWindow& window) const {
    const sf::View& view = window.getView();
    // A view of 800x600 centred on (400, 300) gives (0, 0).
    const sf::Vector2f topLeft = view.getCenter() - view.getSize() / 2.f;
    sf::RectangleShape shade(view.getSize());
    shade.setPosition(topLeft);
    shade.setFillColor(dim);
    window.draw(shade);
    if (panel != nullptr) {
        sf::RenderStates states;
        states.transform.translate(topLeft);
        panel->draw(window.get(), states, 0.f);
    }
}

} // namespace zeph
