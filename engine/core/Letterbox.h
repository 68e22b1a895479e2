#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

namespace zeph {

// Shows a scene of a fixed size in a window of any shape: scaled uniformly to the largest size
// that fits and centred, with bars on the two sides that do not fit (letterbox above and below,
// pillarbox left and right).
class Letterbox {
public:
    // The scene's extent in pixels: what the view always shows.
    explicit Letterbox(sf::Vector2f sceneSize);

    // The part of a window of `windowSize` pixels the scene takes, as fractions of the window
    // (the form sf::View::setViewport wants). A window with no area gets the whole window.
    sf::FloatRect viewport(sf::Vector2u windowSize) const;
    // The same part in window pixels.
    sf::FloatRect pixelArea(sf::Vector2u windowSize) const;
    // The view to show the scene through in a window of `windowSize` pixels.
    sf::View view(sf::Vector2u windowSize) const;
    // Where the window pixel `pixel` lies in the scene; pixels on a bar map outside the
    // scene's rectangle.
    sf::Vector2f mapPixelToScene(sf::Vector2i pixel, sf::Vector2u windowSize) const;

    // Size of the scene's fixed view in pixels.
    sf::Vector2f sceneSize;
};

} // namespace zeph
