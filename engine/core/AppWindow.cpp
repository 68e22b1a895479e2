/*
 * Passes window calls on to an SFML window that is built only by the first create. Until then,
 * calls on the window are skipped and queries answer with zero values or the stored view. Each
 * method tests the pointer itself, so callers need no check of their own.
 */
#include "engine/core/AppWindow.h"

namespace zeph {

void AppWindow::create(sf::VideoMode mode, const sf::String& title, sf::Uint32 style) {
    if (window == nullptr) {
        window = std::make_unique<sf::RenderWindow>(mode, title, style);
    } else {
        // Reopens the same object, so references handed out by get() stay valid across a remake.
        window->create(mode, title, style);
    }
}

void AppWindow::close() {
    if (window != nullptr) {
        window->close();
    }
}

void AppWindow::setSize(sf::Vector2u size) {
    if (window != nullptr) {
        window->setSize(size);
    }
}

sf::Vector2i AppWindow::getPosition() const {
    return window != nullptr ? window->getPosition() : sf::Vector2i();
}

void AppWindow::setPosition(sf::Vector2i position) {
    if (window != nullptr) {
        window->setPosition(position);
    }
}

void AppWindow::setTitle(const sf::String& title) {
    if (window != nullptr) {
        window->setTitle(title);
    }
}

void AppWindow::setVerticalSyncEnabled(bool enabled) {
    if (window != nullptr) {
        window->setVerticalSyncEnabled(enabled);
    }
}

sf::WindowHandle AppWindow::getSystemHandle() const {
    return window != nullptr ? window->getSystemHandle() : sf::WindowHandle();
}

const sf::View& AppWindow::getDefaultView() const {
    // Both branches are const lvalues, so the reference names a lasting view, not a temporary
    // copy.
    return window != nullptr ? window->getDefaultView() : noView;
}

void AppWindow::setView(const sf::View& view) {
    if (window != nullptr) {
        window->setView(view);
    } else {
        // Kept so that getView returns it while there is no window; create does not pass it on.
        noView = view;
    }
}

sf::Vector2f AppWindow::mapPixelToCoords(const sf::Vector2i& point, const sf::View& view) const {
    if (window != nullptr) {
        return window->mapPixelToCoords(point, view);
    }
    // The view is ignored here: pixel (10, 20) becomes (10.0, 20.0).
    return sf::Vector2f(point);
}

void AppWindow::clear(const sf::Color& color) {
    if (window != nullptr) {
        window->clear(color);
    }
}

void AppWindow::draw(const sf::Drawable& drawable, const sf::RenderStates& states) {
    if (window != nullptr) {
        window->draw(drawable, states);
    }
}

void AppWindow::display() {
    if (window != nullptr) {
        window->display();
    }
}

} // namespace zeph
