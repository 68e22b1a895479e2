#pragma once

#include "Timing.h"

#include <string>

// Engine against bare Box2D on the same bodies: ticks of a pile that stays awake and of boxes
// that sleep, and building boxes from a scene description. `quick` runs fewer rounds.
Comparison compareTick(int boxes, bool awake, bool quick);
Comparison compareBuild(int boxes, bool quick);
// Making a World without an application, building boxes into it and deleting it, against the
// same with a bare b2World. Run before anything opens a window: the World must make no
// graphics resource.
Comparison compareWorldLifetime(int boxes, bool quick);
// Loading a scene whose boxes each include one file against the same scene written out whole,
// both through the engine. `directory` receives the scene files.
Comparison compareBuildInclude(int boxes, bool quick, const std::string& directory);
