#pragma once

#include "Timing.h"

namespace zeph {
class Application;
} // namespace zeph

// Engine against SFML used directly, drawing into `application`'s window: sprites of one
// texture against one vertex array of the same quads, and the lighting pass (light map
// rebuilt, blurred both ways, multiplied onto the scene) against the same passes written out.
// `identical` tells whether both sides left the same pixels.
Comparison compareSprites(zeph::Application& application, int sprites, bool quick);
Comparison compareLights(zeph::Application& application, int lights, bool quick);
// Milliseconds one light of radius 200 spends casting its rays in a tick, engine and bare.
Comparison compareRayCast(zeph::Application& application, bool quick);

// Waits until the graphics driver has finished every command given so far.
void finishDrawing();
