#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <memory>
#include <string>

namespace zeph {

// The application's window, or none for a headless application. A window object of the
// graphics library opens the display as soon as it is made, even unopened; this holder makes
// one only when asked to. It answers the window's calls as a window would, and, without a
// window, as a closed window that receives nothing: no events, size (0, 0), calls that change
// it do nothing. It converts to the window itself where one is needed (drawing into it, reading
// the mouse against it); that is only allowed while a window exists.
class AppWindow {
public:
    // `viewSize` is the view a missing window reports, in pixels.
    explicit AppWindow(sf::Vector2u viewSize)
        : noView(sf::FloatRect(0.f, 0.f, static_cast<float>(viewSize.x),
                               static_cast<float>(viewSize.y))) {}
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Whether a window has been made.
    bool exists() const { return window != nullptr; }
    // The window itself; only while one exists.
    sf::RenderWindow& get() { return *window; }
    const sf::RenderWindow& get() const { return *window; }
    operator sf::RenderWindow&() { return *window; }
    operator const sf::RenderWindow&() const { return *window; }

    // Makes the window (anew) with these settings.
    void create(sf::VideoMode mode, const sf::String& title, sf::Uint32 style = sf::Style::Default);

    // --- The window's own calls
    bool isOpen() const { return window != nullptr && window->isOpen(); }
    void close();
    bool pollEvent(sf::Event& event) { return window != nullptr && window->pollEvent(event); }
    bool setActive(bool active = true) { return window != nullptr && window->setActive(active); }
    sf::Vector2u getSize() const { return window != nullptr ? window->getSize() : sf::Vector2u(); }
    void setSize(sf::Vector2u size);
    sf::Vector2i getPosition() const;
    void setPosition(sf::Vector2i position);
    void setTitle(const sf::String& title);
    void setVerticalSyncEnabled(bool enabled);
    sf::WindowHandle getSystemHandle() const;
    const sf::View& getView() const { return window != nullptr ? window->getView() : noView; }
    const sf::View& getDefaultView() const;
    void setView(const sf::View& view);
    sf::Vector2f mapPixelToCoords(const sf::Vector2i& point, const sf::View& view) const;
    void clear(const sf::Color& color = sf::Color::Black);
    void draw(const sf::Drawable& drawable,
              const sf::RenderStates& states = sf::RenderStates::Default);
    void display();

private:
    std::unique_ptr<sf::RenderWindow> window;
    // The view a missing window reports.
    sf::View noView;
};

} // namespace zeph
