#pragma once

#include <box2d/b2_world.h>
#include <cstddef>
#include <cstdint>
#include <json/value.h>

// The two sides of world-N, and the two parts of its engine side, each a function of its own in
// a file of its own (so never inlined into the timing loop), so that callgrind can count each
// one's instructions apart: bench/world-instructions.sh.

// Makes a World without an application, loads `children` (a scene's "children" array, which
// the load may change) into it and deletes the World again. Returns the number of bodies it
// held.
std::size_t buildEngineWorld(Json::Value& children);
// The same with a bare b2World and `boxes` boxes made by addBareBoxes.
std::size_t buildBareWorld(int boxes);
// A World without an application whose `boxes` nodes are made in code, each with the body and
// fixture of addBareBoxes, deleted again: the part of world-N that no description pays for.
std::size_t buildCodeWorld(int boxes);
// Visits every member and element of `description` once and reads every number and text in it,
// building nothing: the least a loader of the description must do. Returns what it read.
std::size_t readEveryValue(const Json::Value& description);
// Adds the boxes of a box scene (PhysicsCompare.cpp's boxScene) to `world` straight through
// Box2D: 20 x 20 pixel dynamic boxes of density 1, 40 to a row, 25 pixels apart.
void addBareBoxes(b2World& world, int boxes);
// addBareBoxes for one box, whose body's user data is `userData`.
b2Body* addBareBox(b2World& world, int i, uintptr_t userData);
