#pragma once

#include "Timing.h"

#include <string>
#include <vector>

// Engine against bare Box2D on the same bodies: ticks of a pile that stays awake and of boxes
// that sleep, and building boxes from a scene description. `quick` runs fewer rounds.
Comparison compareTick(int boxes, bool awake, bool quick);
Comparison compareBuild(int boxes, bool quick);
// Making a World without an application, building boxes into it and deleting it, against the
// same with a bare b2World. Run before anything opens a window: the World must make no
// graphics resource.
Comparison compareWorldLifetime(int boxes, bool quick);
// The two parts world-N is made of, each against the same bare side: a World whose nodes and
// bodies are made in code ("-code"), and one pass that reads every value of the description
// and builds nothing ("-read"). Their sum is the least world-N can take.
std::vector<Comparison> compareWorldParts(int boxes, bool quick);
// Loading a scene whose boxes each include one file against the same scene written out whole,
// both through the engine. `directory` receives the scene files.
Comparison compareBuildInclude(int boxes, bool quick, const std::string& directory);
