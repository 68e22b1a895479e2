#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <string>

namespace artgen {

// A small fixed-seed random source, so that every run draws the same pictures.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state(seed) {}
    // A whole number in [0, bound).
    int below(int bound);
    // A real number in [0, 1).
    float unit();

private:
    std::uint32_t state;
};

// A picture being drawn pixel by pixel. Every operation ignores pixels outside the picture.
class Canvas {
public:
    Canvas(unsigned width, unsigned height);

    unsigned width() const { return image.getSize().x; }
    unsigned height() const { return image.getSize().y; }

    void set(int x, int y, sf::Color color);
    sf::Color get(int x, int y) const;
    bool opaque(int x, int y) const { return get(x, y).a > 0; }

    void fill(sf::Color color);
    void rect(int x, int y, int w, int h, sf::Color color);
    void ellipse(float cx, float cy, float rx, float ry, sf::Color color);
    // An ellipse lit from the top left: `light` on that side, `dark` on the opposite one.
    void shadedEllipse(float cx, float cy, float rx, float ry, sf::Color base, sf::Color light,
                       sf::Color dark);
    void line(int x0, int y0, int x1, int y1, sf::Color color);
    void triangle(float ax, float ay, float bx, float by, float cx, float cy, sf::Color color);
    // Paints every clear pixel that touches a drawn one (left, right, above, below).
    void outline(sf::Color color);
    // Copies `source` with its top-left corner at (x, y), keeping clear pixels clear.
    void paste(const Canvas& source, int x, int y);
    // Like paste, but the source's pixels wrap around this picture's edges.
    void pasteWrapped(const Canvas& source, int x, int y);

    bool save(const std::string& path) const { return image.saveToFile(path); }

private:
    bool inside(int x, int y) const;
    sf::Image image;
};

// Mixes two colours: t = 0 gives `a`, t = 1 gives `b`.
sf::Color mix(sf::Color a, sf::Color b, float t);
// A fully saturated colour of the rainbow, hue in [0, 1).
sf::Color rainbow(float hue);

} // namespace artgen
