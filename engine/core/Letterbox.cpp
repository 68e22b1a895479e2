/*
 * Fits the scene into the window by comparing their width-to-height ratios. viewport computes the
 * fractions, pixelArea scales them to pixels, and mapPixelToScene inverts that area, so drawing
 * and mouse positions agree as long as both get the same window size.
 */
#include "engine/core/Letterbox.h"

#include <algorithm>

namespace zeph {

Letterbox::Letterbox(sf::Vector2f sceneSize) : sceneSize(sceneSize) {}

sf::FloatRect Letterbox::viewport(sf::Vector2u windowSize) const {
    if (windowSize.x == 0 || windowSize.y == 0 || sceneSize.x <= 0 || sceneSize.y <= 0) {
        return {0.f, 0.f, 1.f, 1.f};
    }
    const float windowRatio = static_cast<float>(windowSize.x) / static_cast<float>(windowSize.y);
    const float sceneRatio = sceneSize.x / sceneSize.y;
    // A scene of 800x600 in a 1600x900 window: 1.333 / 1.778 gives width 0.75 and left 0.125,
    // which pixelArea turns into 1200 pixels starting at 200. Equal ratios take the path below
    // with height 1 and no bars.
    if (windowRatio > sceneRatio) {
        // Wider than the scene: bars left and right.
        const float width = sceneRatio / windowRatio;
        return {(1.f - width) / 2.f, 0.f, width, 1.f};
    }
    const float height = windowRatio / sceneRatio;
    return {0.f, (1.f - height) / 2.f, 1.f, height};
}

sf::FloatRect Letterbox::pixelArea(sf::Vector2u windowSize) const {
    const sf::FloatRect part = viewport(windowSize);
    const sf::Vector2f size(windowSize);
    return {part.left * size.x, part.top * size.y, part.width * size.x, part.height * size.y};
}

sf::View Letterbox::view(sf::Vector2u windowSize) const {
    sf::View shown(sf::FloatRect(0.f, 0.f, sceneSize.x, sceneSize.y));
    shown.setViewport(viewport(windowSize));
    return shown;
}

sf::Vector2f Letterbox::mapPixelToScene(sf::Vector2i pixel, sf::Vector2u windowSize) const {
    const sf::FloatRect area = pixelArea(windowSize);
    // A window without area would divide by zero below, so the pixel comes back unchanged.
    if (area.width <= 0 || area.height <= 0) {
        return sf::Vector2f(pixel);
    }
    return {(static_cast<float>(pixel.x) - area.left) * sceneSize.x / area.width,
            (static_cast<float>(pixel.y) - area.top) * sceneSize.y / area.height};
}

} // namespace zeph
