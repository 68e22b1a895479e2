// Draws every picture of the game as pixel art and writes them as PNG files. The drawing is
// fixed (no clock, no system random source), so a rerun writes the same pictures.
//
//     zeph_artgen [output directory]      (default: assets/images)

#include "Canvas.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using artgen::Canvas;
using artgen::mix;

namespace {

// Side of a square picture in pixels. The drawing functions below use coordinates written out for
// 32, with the middle at 16, so another value here would change the canvas but not scale what is
// drawn on it.
constexpr int cell = 32;

// Friendly things get a dark violet outline, things to avoid a dark red one.
const sf::Color friendInk{40, 28, 56};
const sf::Color dangerInk{150, 18, 30};

const sf::Color white{255, 255, 255};
// Slightly blue and not pure black. darker() mixes towards it, so shaded colours take on the same
// tint as the pupils and lines drawn with it.
const sf::Color black{20, 18, 28};

// Colours of the creature.
const sf::Color teal{70, 196, 186};
// The three teals are used together as the middle, light and dark tones of one shaded ellipse, so
// they should be changed as a set.
const sf::Color tealLight{150, 236, 214};
const sf::Color tealDark{34, 130, 142};
// The wing behind the body is the darker of the two, which keeps it apart from the near wing when
// both are in the same pose.
const sf::Color wingFar{120, 84, 190};
const sf::Color wingNear{176, 128, 240};
const sf::Color wingEdge{96, 60, 160};
const sf::Color cream{252, 236, 186};
const sf::Color orange{250, 150, 50};
const sf::Color blush{250, 140, 160};

sf::Color lighter(sf::Color c, float t = 0.45f) {
    return mix(c, white, t);
}
sf::Color darker(sf::Color c, float t = 0.3f) {
    return mix(c, black, t);
}

// ---------------------------------------------------------------------------------------
// The creature the player steers: a little round sky dragon that flaps its wings.

enum class Wing { up, middle, down };

// Draws one wing as a fan from the shoulder to a tip that depends on the pose. The creature calls
// it twice, with a shift of 3 for the far wing and 0 for the near one, so that the far wing shows
// behind the body.
void drawWing(Canvas& c, Wing pose, float shift, sf::Color fill) {
    const float sx = 12 + shift;
    const float sy = 15;
    // The tip starts at the middle pose's fixed point (3, 12). The other two poses replace it: up
    // puts it at row 2, above the shoulder's row 15, and down at row 27, below it.
    float tx = 3;
    float ty = 12;
    if (pose == Wing::up) {
        tx = 7 + shift;
        ty = 2;
    } else if (pose == Wing::down) {
        tx = 6 + shift;
        ty = 27;
    }
    // The two triangles share the edge from shoulder to tip, so no gap opens between them.
    // Together they give the wing a root that reaches from sx - 3 to sx + 7.
    c.triangle(sx, sy, sx + 7, sy + 2, tx, ty, fill);
    c.triangle(sx, sy, tx, ty, sx - 3, sy + 4, fill);
    // Drawn after the fills, which would otherwise cover it. Line ends are whole pixels, hence the
    // casts.
    c.line(static_cast<int>(sx + 2), static_cast<int>(sy), static_cast<int>(tx),
           static_cast<int>(ty), wingEdge);
}

// Paints from back to front: far wing, tail, body, head, face, feet, and the near wing last of
// all. Moving a step changes what covers what. The game-over picture uses the dizzy form, the
// player's sheet and the icon the normal one.
Canvas creature(Wing pose, bool dizzy = false) {
    Canvas c(cell, cell);
    drawWing(c, pose, 3, wingFar);
    c.triangle(2, 13, 10, 16, 9, 21, tealDark);
    c.rect(1, 11, 3, 3, orange);
    c.shadedEllipse(15, 19, 9.5f, 7.5f, teal, tealLight, tealDark);
    c.shadedEllipse(22, 14, 6.5f, 6, teal, tealLight, tealDark);
    c.ellipse(15, 22, 5.5f, 3, cream);
    c.triangle(18, 9, 20, 4, 22, 9, orange);
    c.triangle(22, 9, 25, 5, 25, 10, orange);
    // The dizzy eye is two crossed lines over the same four by four pixels that the open eye
    // fills.
    if (dizzy) {
        c.line(22, 11, 25, 14, black);
        c.line(25, 11, 22, 14, black);
    } else {
        c.rect(22, 11, 4, 4, white);
        c.rect(24, 12, 2, 2, black);
        // Tints one corner of the white square so that the eye looks rounder.
        c.set(22, 11, lighter(teal));
    }
    c.rect(21, 16, 2, 1, blush);
    c.line(25, 17, 27, 17, tealDark);
    c.rect(11, 26, 2, 2, orange);
    c.rect(17, 26, 2, 2, orange);
    drawWing(c, pose, 0, wingNear);
    // The outline comes after all the parts, so that it runs round the finished figure and not
    // between its pieces. The other figures end the same way.
    c.outline(friendInk);
    return c;
}

// ---------------------------------------------------------------------------------------
// Animals: the food. Two frames each, the legs kicking as they tumble.

void legs(Canvas& c, int phase, sf::Color color, int top, int length) {
    // In phase 0 the legs stand at x 9, 13, 18 and 22. In the other phase the first and third move
    // one pixel left and the second and fourth one right, giving 8, 14, 17 and 23, which looks
    // like a kick when the frames alternate.
    const int kick = phase == 0 ? 0 : 1;
    c.rect(9 - kick, top, 2, length, color);
    c.rect(13 + kick, top, 2, length, color);
    c.rect(18 - kick, top, 2, length, color);
    c.rect(22 + kick, top, 2, length, color);
}

Canvas sheep(int phase, bool rainbowWool) {
    Canvas c(cell, cell);
    // The legs are drawn first so that the wool covers their upper ends.
    legs(c, phase, sf::Color{50, 44, 58}, 22, 6);
    const float puffs[][2] = {{9, 16}, {13, 12}, {18, 11}, {22, 14}, {16, 18}, {11, 20}, {21, 20}};
    int index = 0;
    for (const auto& puff : puffs) {
        // The seven puffs take the positions 0, 1/7 and so on up to 6/7 of the rainbow. The 7 is
        // the number of entries in puffs, so adding a puff means changing it as well.
        const sf::Color wool = rainbowWool ? artgen::rainbow(static_cast<float>(index) / 7.0f)
                                           : sf::Color{246, 246, 250};
        const sf::Color shade = rainbowWool ? darker(wool, 0.2f) : sf::Color{200, 200, 220};
        c.shadedEllipse(puff[0], puff[1], 4.8f, 4.6f, wool, lighter(wool, 0.6f), shade);
        ++index;
    }
    c.ellipse(5, 15, 2.5f, 2.5f, rainbowWool ? artgen::rainbow(0.9f) : sf::Color{230, 230, 240});
    const sf::Color face{74, 66, 80};
    // In phase 1 the head sinks by half a pixel, while the eye and ear stay where they are.
    c.shadedEllipse(26, 15 + phase * 0.5f, 4, 4.6f, face, sf::Color{110, 100, 118},
                    sf::Color{50, 44, 58});
    c.rect(21, 12, 3, 2, face);
    c.rect(26, 13, 2, 2, white);
    c.set(27, 14, black);
    c.set(28, 17, blush);
    c.outline(friendInk);
    return c;
}

Canvas pig(int phase) {
    Canvas c(cell, cell);
    const sf::Color pink{246, 164, 180};
    const sf::Color pinkDark{214, 118, 142};
    legs(c, phase, pinkDark, 22, 5);
    c.shadedEllipse(15, 18, 10.5f, 7.5f, pink, sf::Color{255, 206, 216}, pinkDark);
    c.shadedEllipse(24, 15, 5.5f, 5.5f, pink, sf::Color{255, 206, 216}, pinkDark);
    c.triangle(20, 11, 22, 6, 25, 10, pinkDark);
    c.ellipse(28.5f, 16.5f, 2.5f, 2.2f, sf::Color{230, 130, 150});
    c.set(28, 16, sf::Color{150, 60, 80});
    c.set(30, 16, sf::Color{150, 60, 80});
    c.rect(24, 12, 2, 2, black);
    // The two lines and the pixel after them make the curled tail. The pixel moves from row 12 to
    // row 13 with the phase, so the tail wags along with the legs.
    c.line(4, 13, 3, 16, pinkDark);
    c.line(3, 16, 5, 17, pinkDark);
    c.set(5, 12 + phase, pinkDark);
    c.outline(friendInk);
    return c;
}

Canvas chicken(int phase) {
    Canvas c(cell, cell);
    const sf::Color feather{250, 248, 240};
    const sf::Color shade{214, 208, 200};
    // The legs start at row 24, inside the body's ellipse, which reaches down to 25.5 and is drawn
    // over them, so they join it without a gap.
    c.line(13, 24, 12, 29, orange);
    c.line(17, 24, 18, 29, orange);
    c.shadedEllipse(15, 19, 8, 6.5f, feather, white, shade);
    c.triangle(5, 12, 9, 16, 8, 20, shade);
    c.shadedEllipse(21, 11, 4.5f, 4.5f, feather, white, shade);
    c.rect(19, 5, 2, 3, sf::Color{230, 50, 60});
    c.rect(21, 4, 2, 4, sf::Color{230, 50, 60});
    c.triangle(24.5f, 10, 29, 12, 24.5f, 13.5f, sf::Color{250, 200, 40});
    c.rect(24, 14, 2, 3, sf::Color{230, 50, 60});
    c.rect(21, 10, 2, 2, black);
    // The chicken has no kicking legs; its wing moves instead. Phase 0 shows it folded as an
    // ellipse on the body, the other phase raised as a triangle whose tip reaches row 11.
    if (phase == 0) {
        c.shadedEllipse(14, 19, 4.5f, 3, shade, feather, sf::Color{180, 172, 165});
    } else {
        c.triangle(10, 18, 17, 17, 12, 11, shade);
    }
    c.outline(friendInk);
    return c;
}

Canvas cow(int phase) {
    Canvas c(cell, cell);
    const sf::Color hide{250, 250, 246};
    const sf::Color spot{52, 46, 56};
    legs(c, phase, spot, 22, 6);
    c.shadedEllipse(15, 17, 10.5f, 7.5f, hide, white, sf::Color{206, 206, 214});
    // The spots go on after the body and before the head, so the head covers whatever part of a
    // spot reaches under it.
    c.ellipse(11, 15, 3, 2.5f, spot);
    c.ellipse(18, 20, 3.5f, 2, spot);
    c.ellipse(20, 13, 2, 2, spot);
    c.line(5, 14, 2, 20, spot);
    c.shadedEllipse(25, 13, 5, 5.5f, hide, white, sf::Color{206, 206, 214});
    c.ellipse(27, 17.5f, 3.5f, 2.5f, sf::Color{244, 170, 180});
    c.set(26, 17, sf::Color{150, 70, 90});
    c.set(28, 17, sf::Color{150, 70, 90});
    c.rect(22, 5, 2, 3, sf::Color{240, 220, 170});
    c.rect(27, 5, 2, 3, sf::Color{240, 220, 170});
    c.rect(25, 11, 2, 2, black);
    c.outline(friendInk);
    return c;
}

// ---------------------------------------------------------------------------------------
// Things that fall and are not food: dark, heavy, and outlined in red.

Canvas rock() {
    Canvas c(cell, cell);
    const sf::Color stone{128, 122, 124};
    const sf::Color light{176, 170, 166};
    const sf::Color dark{78, 72, 80};
    // Three overlapping ellipses give the stone its uneven shape, and the cracks are drawn over
    // them afterwards.
    c.shadedEllipse(16, 18, 11, 9, stone, light, dark);
    c.shadedEllipse(11, 12, 6, 5, stone, light, dark);
    c.shadedEllipse(22, 21, 6, 5, stone, light, dark);
    c.line(12, 16, 16, 19, dark);
    c.line(16, 19, 15, 24, dark);
    c.line(20, 13, 23, 15, dark);
    c.outline(dangerInk);
    return c;
}

Canvas bomb(int phase) {
    Canvas c(cell, cell);
    c.shadedEllipse(15, 19, 10, 10, sf::Color{46, 44, 62}, sf::Color{110, 108, 140},
                    sf::Color{22, 20, 32});
    c.rect(19, 8, 6, 4, sf::Color{110, 108, 120});
    c.line(22, 8, 25, 4, sf::Color{160, 120, 80});
    c.rect(12, 17, 7, 5, sf::Color{236, 232, 226});
    c.rect(13, 18, 2, 2, black);
    c.rect(16, 18, 2, 2, black);
    c.rect(14, 22, 3, 2, sf::Color{236, 232, 226});
    const sf::Color sparkInner = phase == 0 ? sf::Color{255, 250, 150} : sf::Color{255, 200, 60};
    const sf::Color sparkOuter = phase == 0 ? sf::Color{255, 150, 40} : sf::Color{240, 70, 40};
    // The spark is a cross round (25, 2) that grows between the frames. Size 2 gives a bar 4
    // pixels wide from x 24 and one 5 high from row 0; size 3 gives 6 wide from x 23 and 7 high
    // from row -1.
    const int size = phase == 0 ? 2 : 3;
    c.rect(26 - size, 3 - size, 2 * size, 1, sparkOuter);
    c.rect(25, 2 - size, 1, 2 * size + 1, sparkOuter);
    c.rect(24, 2, 3, 1, sparkInner);
    c.outline(dangerInk);
    return c;
}

Canvas anvil() {
    Canvas c(cell, cell);
    const sf::Color steel{92, 98, 114};
    const sf::Color shine{150, 156, 172};
    const sf::Color shadow{56, 60, 72};
    // The triangle is the horn and joins the top plate at x 7. The light and dark strips further
    // down lie on plates already drawn, so they must follow them.
    c.triangle(1, 9, 7, 9, 7, 14, steel);
    c.rect(7, 9, 22, 6, steel);
    c.rect(7, 9, 22, 1, shine);
    c.rect(12, 15, 10, 6, shadow);
    c.rect(8, 21, 18, 6, steel);
    c.rect(8, 26, 18, 1, shadow);
    c.rect(8, 21, 18, 1, shine);
    c.outline(dangerInk);
    return c;
}

Canvas mine(int phase) {
    Canvas c(cell, cell);
    const sf::Color spike{150, 140, 160};
    // Eight spikes, 45 degrees apart, run from the middle to a distance of 14. For k = 1 the end
    // is 16 + 9.9 = 25.9 both ways, which lround makes 26; a plain cast would cut it to 25 and
    // leave the spikes uneven.
    for (int k = 0; k < 8; ++k) {
        const float angle = static_cast<float>(k) * 3.1415927f / 4.0f;
        c.line(16, 16, static_cast<int>(std::lround(16 + std::cos(angle) * 14)),
               static_cast<int>(std::lround(16 + std::sin(angle) * 14)), spike);
    }
    // The ball has a radius of 9 and covers the inner part of the spikes, so about 5 pixels of
    // each stick out.
    c.shadedEllipse(16, 16, 9, 9, sf::Color{96, 44, 100}, sf::Color{150, 90, 160},
                    sf::Color{54, 22, 60});
    const sf::Color lamp = phase == 0 ? sf::Color{255, 70, 70} : sf::Color{130, 20, 30};
    c.ellipse(16, 16, 3, 3, lamp);
    // The bright dot shows just while the lamp is lit; in the other frame it takes the lamp's own
    // colour and disappears in it.
    c.set(15, 15, phase == 0 ? sf::Color{255, 200, 200} : lamp);
    c.outline(dangerInk);
    return c;
}

// ---------------------------------------------------------------------------------------
// Power-ups: glowing bubbles.

void bubble(Canvas& c, int phase, sf::Color glow) {
    c.ellipse(16, 16, 13, 13, sf::Color{210, 240, 255, 150});
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
            // The distance is measured from the pixel's middle, hence the added 0.5, which keeps
            // the rings symmetric about (16, 16).
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - 16, static_cast<float>(y) + 0.5f - 16);
            // The white rim is there in both phases; phase 1 adds a ring of glow outside it, so
            // the bubble seems to pulse. In row 16 the pixel at x 28 has a distance of 12.51 and
            // belongs to the rim, and x 29 with 13.51 belongs to the glow.
            if (d > 12 && d <= 13.2f) {
                c.set(x, y, sf::Color{255, 255, 255, 235});
            } else if (phase == 1 && d > 13.2f && d <= 15) {
                c.set(x, y, sf::Color{glow.r, glow.g, glow.b, 170});
            }
        }
    }
    c.rect(9, 8, 3, 2, white);
    c.rect(8, 10, 2, 2, white);
}

Canvas rainbowPowerUp(int phase) {
    Canvas c(cell, cell);
    bubble(c, phase, sf::Color{255, 190, 240});
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - 16, static_cast<float>(y) + 0.5f - 21);
            // Only rows above 21 are coloured, which leaves the upper half of a ring round (16,
            // 21). The band is 7.5 wide, so the colour position runs from near 0 at the outer edge
            // to 1 at the inner one; a distance of 6.75 gives 0.5.
            if (y < 21 && d >= 3 && d < 10.5f) {
                c.set(x, y, artgen::rainbow((10.5f - d) / 7.5f));
            }
        }
    }
    // The clouds are drawn last so that they cover the two feet of the arc.
    c.ellipse(8, 21, 3, 2, white);
    c.ellipse(24, 21, 3, 2, white);
    return c;
}

Canvas speedPowerUp(int phase) {
    Canvas c(cell, cell);
    bubble(c, phase, sf::Color{255, 240, 120});
    const sf::Color bolt{255, 216, 40};
    const sf::Color boltEdge{220, 120, 20};
    // The bolt is drawn twice: first larger in the edge colour, then smaller in the bright one, so
    // that the difference remains as a border.
    c.triangle(19, 4, 9, 18, 17, 17, boltEdge);
    c.triangle(15, 15, 23, 15, 12, 28, boltEdge);
    c.triangle(18, 6, 11, 17, 16, 16, bolt);
    c.triangle(16, 16, 21, 16, 13, 25, bolt);
    return c;
}

// ---------------------------------------------------------------------------------------
// Small pieces thrown out by the particle systems, 8 by 8 pixels each.

constexpr int speck = 8;

// The order of the add calls is the order of the cells in particles.png. There are 15, nine single
// pieces and six coloured stars, so a piece added anywhere but at the end moves the cells after
// it.
std::vector<Canvas> particles() {
    std::vector<Canvas> cells;
    // Gives each piece a fresh canvas and runs its drawing at once. The lambdas passed in may
    // therefore refer to locals such as star, since none of them is kept.
    const auto add = [&cells](const std::function<void(Canvas&)>& draw) {
        Canvas c(speck, speck);
        draw(c);
        cells.push_back(c);
    };
    add([](Canvas& c) {
        c.shadedEllipse(4, 4, 3.6f, 3.6f, sf::Color{240, 240, 250, 210}, white,
                        sf::Color{200, 205, 225, 210});
    });
    add([](Canvas& c) {
        c.shadedEllipse(4, 4, 2.6f, 2.6f, sf::Color{235, 235, 248, 170}, white,
                        sf::Color{200, 205, 225, 170});
    });
    add([](Canvas& c) {
        c.ellipse(3, 4, 2.5f, 2.5f, sf::Color{250, 250, 252});
        c.ellipse(5, 3.5f, 2.5f, 2.5f, sf::Color{238, 238, 246});
        c.outline(sf::Color{190, 190, 210});
    });
    add([](Canvas& c) { // heart
        const sf::Color red{245, 70, 110};
        c.ellipse(2.5f, 3, 2, 2, red);
        c.ellipse(5.5f, 3, 2, 2, red);
        c.triangle(0.5f, 3.5f, 7.5f, 3.5f, 4, 7.5f, red);
        c.set(2, 2, sf::Color{255, 190, 210});
    });
    add([](Canvas& c) { // white feather
        c.line(1, 7, 6, 1, sf::Color{200, 196, 190});
        c.triangle(2, 5, 6, 1, 5, 5, sf::Color{250, 248, 240});
    });
    // Two crossed bars and a block in the middle make the star, with a lighter core on top. The
    // colour is a parameter so that the yellow star and the six rainbow ones share the shape.
    const auto star = [](Canvas& c, sf::Color color) {
        c.rect(3, 0, 2, 8, color);
        c.rect(0, 3, 8, 2, color);
        c.rect(2, 2, 4, 4, color);
        c.rect(3, 3, 2, 2, lighter(color, 0.7f));
    };
    add([&star](Canvas& c) { star(c, sf::Color{255, 220, 60}); });
    add([](Canvas& c) { // fire
        c.ellipse(4, 4, 3.5f, 3.5f, sf::Color{240, 90, 30});
        c.ellipse(4, 4.5f, 2, 2, sf::Color{255, 210, 80});
    });
    add([](Canvas& c) { // shard of stone
        c.triangle(1, 2, 7, 1, 4, 7, sf::Color{130, 124, 126});
        c.line(1, 2, 7, 1, sf::Color{180, 174, 170});
    });
    add([](Canvas& c) { // the creature's feather
        c.line(1, 7, 6, 1, wingEdge);
        c.triangle(2, 5, 6, 1, 5, 5, wingNear);
    });
    // Six evenly spaced colours, from 0 to 5/6 of the rainbow.
    for (int k = 0; k < 6; ++k) {
        add([&star, k](Canvas& c) { star(c, artgen::rainbow(static_cast<float>(k) / 6.0f)); });
    }
    return cells;
}

// ---------------------------------------------------------------------------------------
// The sky: a picture whose upper and lower halves are the same, so it scrolls without a seam.

Canvas cloud(artgen::Dice& dice, int width, sf::Color body, sf::Color shade) {
    // The size of a cloud follows from its width: 20 gives a height of 14 and, with whole-number
    // division, 3 + 1 = 4 puffs.
    const int height = width / 2 + 4;
    Canvas c(static_cast<unsigned>(width), static_cast<unsigned>(height));
    const int puffs = 3 + width / 14;
    for (int k = 0; k < puffs; ++k) {
        // The 6 keeps the middle of a puff away from the sides. The order of the draws from dice
        // matters: taking the radius before the position would give a different picture from the
        // same seed.
        const float x = 6 + dice.unit() * static_cast<float>(width - 12);
        const float r = 4 + dice.unit() * static_cast<float>(width) / 6.0f;
        // An ellipse of this height ends at height - 3 + 0.05 r, so puffs of different radius
        // stand on nearly the same line and the cloud gets a level base.
        const float y = static_cast<float>(height) - 3 - r * 0.8f;
        c.ellipse(x, y, r, r * 0.85f, body);
    }
    // A flat ellipse across almost the whole width joins the puffs where they would leave gaps.
    c.ellipse(static_cast<float>(width) / 2, static_cast<float>(height) - 4,
              static_cast<float>(width) / 2 - 1, 3, body);
    for (int x = 0; x < width; ++x) {
        // Searches each column from the bottom for the first opaque pixel, shades it and the one
        // above, and stops. This gives a shadow two pixels thick along the lower edge; a column
        // without opaque pixels stays empty.
        for (int y = height - 1; y >= 0; --y) {
            if (c.opaque(x, y)) {
                c.set(x, y, shade);
                c.set(x, y - 1, shade);
                break;
            }
        }
    }
    return c;
}

Canvas background() {
    const int width = 256;
    const int half = 144;
    Canvas tile(width, half);
    tile.fill(sf::Color{118, 186, 240});
    // The seed is fixed and all the clouds draw from this one generator in turn, so an added cloud
    // or an extra draw also changes the clouds that come after it.
    artgen::Dice dice(7);
    // Faint far clouds first, then the bright near ones over them.
    for (int k = 0; k < 7; ++k) {
        const Canvas far =
            cloud(dice, 14 + dice.below(16), sf::Color{160, 208, 246}, sf::Color{146, 198, 242});
        // Pasting with wrap-around continues a cloud that crosses an edge on the opposite side, so
        // the tile repeats without a cut.
        tile.pasteWrapped(far, dice.below(width), dice.below(half));
    }
    // The near clouds have set places, while their widths and puffs still come from the dice.
    const int nearX[] = {12, 150, 70, 200, 110};
    const int nearY[] = {8, 30, 70, 100, 124};
    for (int k = 0; k < 5; ++k) {
        const Canvas near =
            cloud(dice, 30 + dice.below(22), sf::Color{252, 253, 255}, sf::Color{206, 226, 246});
        tile.pasteWrapped(near, nearX[k], nearY[k]);
    }
    const sf::Color bird{70, 110, 160};
    // Each bird is a V of three pixels with its point at the given place: (40, 50) also sets (39,
    // 49) and (41, 49).
    const int birds[][2] = {{40, 50}, {46, 54}, {226, 84}};
    for (const auto& b : birds) {
        tile.set(b[0] - 1, b[1] - 1, bird);
        tile.set(b[0], b[1], bird);
        tile.set(b[0] + 1, b[1] - 1, bird);
    }
    // The same tile is pasted twice, giving 256 by 288 pixels. After scrolling by 144 the view is
    // the same as at the start and can jump back unnoticed.
    Canvas sky(width, 2 * half);
    sky.paste(tile, 0, 0);
    sky.paste(tile, 0, half);
    return sky;
}

Canvas sun() {
    Canvas c(cell, cell);
    // Two translucent discs with radius 15 and 12.5 lie under the solid one of radius 10 and form
    // its halo.
    c.ellipse(16, 16, 15, 15, sf::Color{255, 244, 190, 90});
    c.ellipse(16, 16, 12.5f, 12.5f, sf::Color{255, 236, 150, 150});
    c.shadedEllipse(16, 16, 10, 10, sf::Color{255, 222, 90}, sf::Color{255, 248, 200},
                    sf::Color{252, 190, 70});
    return c;
}

// ---------------------------------------------------------------------------------------
// Interface pieces.

// A rectangle with its corner pixels cut off and a one-pixel border.
Canvas panel(int width, int height, sf::Color fill, sf::Color border) {
    Canvas c(static_cast<unsigned>(width), static_cast<unsigned>(height));
    // One rectangle leaves out the first and last column, the other the first and last row.
    // Together they cover the whole area except the four corner pixels.
    c.rect(1, 0, width - 2, height, border);
    c.rect(0, 1, width, height - 2, border);
    c.rect(1, 1, width - 2, height - 2, fill);
    return c;
}

Canvas bar(bool full) {
    const int width = 64;
    const int height = 8;
    // Both bars start from the same panel and so have the same size and border, which lets the
    // full one lie exactly over the empty one.
    Canvas c = panel(width, height, sf::Color{54, 44, 74}, sf::Color{24, 18, 36});
    if (!full) {
        c.rect(1, height - 2, width - 2, 1, sf::Color{40, 32, 56});
        return c;
    }
    // Each inner column has its own colour, going from green on the left to yellow on the right.
    // The border columns 0 and 63 are left alone.
    for (int x = 1; x < width - 1; ++x) {
        const sf::Color fill = mix(sf::Color{70, 210, 110}, sf::Color{250, 226, 80},
                                   static_cast<float>(x) / static_cast<float>(width));
        c.rect(x, 1, 1, height - 2, fill);
        c.set(x, 1, lighter(fill, 0.5f));
        c.set(x, height - 2, darker(fill, 0.25f));
    }
    return c;
}

Canvas gameOverPanel() {
    Canvas c = panel(160, 88, sf::Color{34, 24, 58, 246}, sf::Color{250, 240, 255, 240});
    c.rect(2, 2, 156, 1, sf::Color{120, 90, 190, 240});
    c.rect(2, 85, 156, 1, sf::Color{120, 90, 190, 240});
    Canvas fallen = creature(Wing::down, true);
    Canvas upsideDown(cell, cell);
    // Mirrors the picture from top to bottom: row 0 goes to row 31. Only the rows change places,
    // so the creature still faces right, which a half turn would not keep.
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
            upsideDown.set(x, cell - 1 - y, fallen.get(x, y));
        }
    }
    // 64 is (160 - 32) / 2, which centres the creature in the panel.
    c.paste(upsideDown, 64, 1);
    const sf::Color starColor{255, 220, 60};
    const int stars[][2] = {{62, 6}, {96, 4}, {80, 2}};
    for (const auto& s : stars) {
        c.rect(s[0] - 1, s[1], 3, 1, starColor);
        c.rect(s[0], s[1] - 1, 1, 3, starColor);
    }
    return c;
}

Canvas guideBubble() {
    const int width = 144;
    const int body = 40;
    Canvas c(width, body + 6);
    c.paste(panel(width, body, sf::Color{255, 255, 255, 236}, friendInk), 0, 0);
    // The dark pointer begins in row 39, the panel's lower border. The white one begins a row
    // higher and ends two rows earlier, so it opens the border above the pointer and leaves a dark
    // edge along its sides. Its tip, at x 72, is the middle of the bubble.
    c.triangle(66, static_cast<float>(body - 1), 78, static_cast<float>(body - 1), 72,
               static_cast<float>(body + 5), friendInk);
    c.triangle(68, static_cast<float>(body - 2), 76, static_cast<float>(body - 2), 72,
               static_cast<float>(body + 3), sf::Color{255, 255, 255, 236});
    return c;
}

Canvas hudPanel() {
    return panel(100, 22, sf::Color{24, 20, 44, 190}, sf::Color{255, 255, 255, 110});
}

// The menu entry's icon, 64 by 64: the creature drawn twice as large on a round patch of sky.
Canvas icon() {
    const int size = 64;
    Canvas c(size, size);
    c.ellipse(31.5f, 31.5f, 31.5f, 31.5f, friendInk);
    // The sky's radius is 1.5 less than that of the dark disc beneath it, and the difference is
    // the ring round the icon.
    c.ellipse(31.5f, 31.5f, 30, 30, sf::Color{118, 186, 240});
    c.ellipse(22, 46, 12, 5, sf::Color{252, 253, 255});
    c.ellipse(44, 14, 9, 4, sf::Color{206, 226, 246});
    const Canvas hero = creature(Wing::up);
    Canvas big(2 * cell, 2 * cell);
    for (int y = 0; y < 2 * cell; ++y) {
        for (int x = 0; x < 2 * cell; ++x) {
            // Whole-number division turns each source pixel into a block of two by two, so the
            // pixels stay sharp: (10, 11) and (11, 10) both read (5, 5).
            big.set(x, y, hero.get(x / 2, y / 2));
        }
    }
    c.paste(big, 4, 0);
    return c;
}

// ---------------------------------------------------------------------------------------

Canvas sheet(const std::vector<Canvas>& cells, int columns) {
    // The first picture sets the cell size for the whole sheet, so the list must not be empty and
    // the pictures should all be of that size.
    const int w = static_cast<int>(cells.front().width());
    const int h = static_cast<int>(cells.front().height());
    // Rounds up, so that a row that is not full still gets its space: 15 cells in 8 columns make
    // 22 / 8 = 2 rows, with the last place left empty.
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    Canvas out(static_cast<unsigned>(w * columns), static_cast<unsigned>(h * rows));
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const int index = static_cast<int>(k);
        // Fills the sheet row by row. With 8 columns of 8-pixel cells, index 9 goes to column 1 of
        // row 1, at (8, 8).
        out.paste(cells[k], (index % columns) * w, (index / columns) * h);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "assets/images";
    struct Output {
        std::string name;
        Canvas picture;
    };
    // All the pictures are drawn before the first is written. The player's sheet repeats the
    // middle pose so that the flap runs up, middle, down, middle and loops evenly. The rock and
    // the anvil appear twice because the hazards have two columns, which gives every hazard a row
    // of two frames.
    const std::vector<Output> outputs = {
        {"player.png", sheet({creature(Wing::up), creature(Wing::middle), creature(Wing::down),
                              creature(Wing::middle)},
                             4)},
        {"animals.png", sheet({sheep(0, false), sheep(1, false), sheep(0, true), sheep(1, true),
                               pig(0), pig(1), chicken(0), chicken(1), cow(0), cow(1)},
                              2)},
        {"hazards.png",
         sheet({rock(), rock(), bomb(0), bomb(1), anvil(), anvil(), mine(0), mine(1)}, 2)},
        {"powerups.png",
         sheet({rainbowPowerUp(0), rainbowPowerUp(1), speedPowerUp(0), speedPowerUp(1)}, 2)},
        {"particles.png", sheet(particles(), 8)},
        {"background.png", background()},
        {"sun.png", sun()},
        {"bar_empty.png", bar(false)},
        {"bar_full.png", bar(true)},
        {"gameover.png", gameOverPanel()},
        {"guide.png", guideBubble()},
        {"hud.png", hudPanel()},
        {"icon.png", icon()},
    };
    bool ok = true;
    for (const Output& output : outputs) {
        const std::string path = dir + "/" + output.name;
        // A failed write is reported and remembered, and the loop goes on, so one run names every
        // picture that could not be written and still ends with exit code 1.
        if (!output.picture.save(path)) {
            std::cerr << "Could not write " << path << '\n';
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
