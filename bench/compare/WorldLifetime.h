#pragma once

#include <box2d/b2_world.h>
#include <cstddef>
#include <json/value.h>

// The two sides of world-N, each a function of its own in a file of its own (so never inlined
// into the timing loop), so that callgrind can count each side's instructions apart:
// bench/world-instructions.sh.

// Makes a World without an application, loads `children` (a scene's "children" array; the
// load uses it up) into it and deletes the World again. Returns the number of bodies it held.
std::size_t buildEngineWorld(Json::Value& children);
// The same with a bare b2World and `boxes` boxes made by addBareBoxes.
std::size_t buildBareWorld(int boxes);
// Adds the boxes of a box scene (PhysicsCompare.cpp's boxScene) to `world` straight through
// Box2D: 20 x 20 pixel dynamic boxes of density 1, 40 to a row, 25 pixels apart.
void addBareBoxes(b2World& world, int boxes);
