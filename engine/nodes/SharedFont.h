#pragma once

#include <SFML/Graphics/Font.hpp>
#include <mutex>

namespace zeph {

// A font loaded once and shared by every text node that names its file. SFML renders glyphs
// into the font on first use, from whichever thread lays out or draws a text, and the font's
// glyph tables are not safe to use from two threads at once: whoever lays out or draws a text
// in this font holds `mutex` meanwhile. It is taken last, after any node's mutex.
struct SharedFont {
    // The font itself; empty (no glyphs, draws nothing) when its file could not be loaded.
    sf::Font font;
    // Guards `font`'s glyph cache; held by the logic thread while a text is laid out and by
    // the render thread while one is drawn.
    std::mutex mutex;
};

} // namespace zeph
