/*
 * Tells the engine which node types and which scene root the game's files can use, and describes
 * the keys they read. The helper functions build the key descriptions as tables;
 * registerGameNodeTypes hands them over with each class, its name in files and the ids of the key
 * groups it accepts, so that a group is described once and shared. The tables describe the keys
 * but do not set them: GameObject::load, for one, takes its defaults from its own constants, so a
 * default changed there has to be changed here too.
 */
#include "game/GameNodeTypes.h"

#include "engine/core/SceneTypes.h"
#include "engine/scene/NodeTypeCatalogue.h"
#include "game/Animal.h"
#include "game/Bar.h"
#include "game/EdgeMarker.h"
#include "game/Feedback.h"
#include "game/GameObject.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "game/ScrollingBackground.h"

#include <string>
#include <vector>

namespace zeph::game {

namespace {

using K = ValueKind;

// A group holds its id, its title, a note and its rows. A row gives the key's name, kind, choices,
// default, unit, meaning and example, then optionally its range and upper limit. Default and
// example are text, so the number ten is "10". NonNegative for energy matches
// GameObject::readEnergy, which turns -3 into 0.
KeyGroup fallingObjectKeys() {
    return {
        "game-object",
        "Falling object keys",
        "Read by objects, animals and power-ups; only animals use them.",
        {
            {"points", K::Integer, "", "10", "", "Points an eaten animal adds to the score.", "25"},
            {"energy", K::Number, "", "100", "",
             "Energy an eaten animal gives the player (truncated to a whole number).", "100",
             Range::NonNegative},
        }};
}

// The choices of an Enum stand in one string, separated by a bar. Default and example carry quotes
// of their own because they show the value as it is written in JSON. The same word serves as the
// group's id and as the name of its one key.
KeyGroup powerUpKeys() {
    return {"powerup",
            "Power-up keys",
            "",
            {
                {"powerup", K::Enum, "rainbow|speed", "\"rainbow\"", "",
                 "Effect started when the player touches it: a rain of rainbow sheep or "
                 "stronger gravity with faster spawning, for ten seconds.",
                 "\"speed\""},
            }};
}

// A number after the range is the upper limit: 0.9 for pitchVariation keeps the pitch factor
// between 0.1 and 1.9, so above zero, while the default of 0.08 gives 0.92 to 1.08. textRise and
// lowEnergy state no range. The default of "font" is a phrase, since without a font there is no
// text to show; the default column is therefore for reading and cannot be relied on to parse as a
// value.
KeyGroup feedbackKeys() {
    const Range nonNegative = Range::NonNegative;
    return {"feedback",
            "Feedback keys",
            "How strongly and how long the game answers a hit, a meal and the end of a game. A "
            "length or strength of 0 turns that effect off; the player's \"reduceMotion\" setting "
            "turns off the shake, the pop and the flashing, and keeps the \"+N\" still.",
            {
                {"shakeStrength", K::Number, "", "5", "pixels",
                 "Largest offset of the picture's shake when a hazard hits the creature.", "5",
                 nonNegative},
                {"shakeLength", K::Number, "", "0.2", "seconds", "Length of that shake.", "0.2",
                 nonNegative},
                {"gameOverShakeStrength", K::Number, "", "12", "pixels",
                 "Largest offset of the shake when the game ends.", "12", nonNegative},
                {"gameOverShakeLength", K::Number, "", "0.5", "seconds", "Length of that shake.",
                 "0.5", nonNegative},
                {"popScale", K::Number, "", "2.2", "",
                 "How many times its first size the ring grows where an animal is eaten.", "2.2",
                 nonNegative},
                {"popLength", K::Number, "", "0.3", "seconds", "Length of the ring.", "0.3",
                 nonNegative},
                {"popColor", K::Color, "", "[ 255, 255, 255, 220 ]", "", "Colour of the ring.",
                 "[ 255, 255, 255, 220 ]"},
                {"font", K::FontFile, "", "no \"+N\" text", "",
                 "Font of the \"+N\" rising where an animal is eaten.",
                 "\"assets/fonts/DejaVuSans.ttf\""},
                {"textSize", K::Integer, "", "26", "pixels", "Size of the \"+N\".", "26",
                 Range::Positive},
                {"textColor", K::Color, "", "[ 255, 236, 110, 255 ]", "", "Colour of the \"+N\".",
                 "[ 255, 236, 110, 255 ]"},
                {"textRise", K::Number, "", "48", "pixels", "How far the \"+N\" rises.", "48"},
                {"textLength", K::Number, "", "0.8", "seconds", "How long the \"+N\" shows.", "0.8",
                 nonNegative},
                {"lowEnergy", K::Number, "", "0.25", "",
                 "Share of the full energy below which the \"energy\" bar flashes.", "0.25"},
                {"flashPeriod", K::Number, "", "0.4", "seconds",
                 "One flash of the bar and its pause.", "0.4", nonNegative},
                {"flashColor", K::Color, "", "[ 255, 70, 50, 150 ]", "",
                 "Colour laid over the bar while it flashes.", "[ 255, 70, 50, 150 ]"},
                {"pitchVariation", K::Number, "", "0.08", "",
                 "Largest change of a pickup sound's pitch, as a share either way (at most 0.9).",
                 "0.08", nonNegative, 0.9},
                {"volumeVariation", K::Number, "", "0.15", "",
                 "Largest change of a pickup sound's volume, as a share either way (at most 1).",
                 "0.15", nonNegative, 1.0},
                {"musicDip", K::Number, "", "0.3", "",
                 "Share of the level's \"music\" volume left once the game is over (0 to 1).",
                 "0.3", nonNegative, 1.0},
                {"musicDipLength", K::Number, "", "0.8", "seconds",
                 "How long the music takes to dip.", "0.8", nonNegative},
            }};
}

// The size has to be positive, as an arrow of length 0 would show nothing, while a margin of 0 is
// allowed and puts the arrow right at the edge.
KeyGroup edgeMarkerKeys() {
    return {"edgemarker",
            "Edge marker keys",
            "",
            {
                {"color", K::Color, "", "[ 255, 236, 110, 255 ]", "", "Colour of the arrow.",
                 "[ 255, 236, 110, 255 ]"},
                {"markerSize", K::Number, "", "22", "pixels", "Length of the arrow.", "22",
                 Range::Positive},
                {"margin", K::Number, "", "6", "pixels",
                 "Room between the arrow and the picture's edge.", "6", Range::NonNegative},
            }};
}

KeyGroup levelKeys() {
    return {"level",
            "Level keys",
            "",
            {
                {"objects", K::SpawnTable, "", "nothing spawned", "",
                 "Level only: spawn table of [probability, object file] pairs; every half "
                 "second each entry is tried on its own.",
                 "[ [ 0.4, \"assets/scripts/animals/sheep.json\" ] ]"},
            }};
}

} // namespace

void registerGameNodeTypes() {
    // Ids of the key groups that several types share. An id has to match the first field of the
    // group it means, as "game-object" matches that of fallingObjectKeys.
    const std::vector<std::string> sprite = {"loader", "common", "sprite-node"};
    const std::vector<std::string> object = {"loader", "common", "sprite-node", "game-object"};
    registerNodeType<ScrollingBackground>(
        {"scrollingbg", "ScrollingBackground",
         "A sprite scrolling down with the gravity; made of two identical halves stacked "
         "vertically.",
         sprite});
    registerNodeType<Player>(
        {"player", "Player",
         "The creature the user steers (expects a dynamic body, and may have \"smoketrail\" "
         "and \"death\" children).",
         sprite});
    // The description of "game-object" is passed along here once; Animal and PowerUp only name the
    // group in their lists.
    registerNodeType<GameObject>(
        {"object", "GameObject",
         "A falling object; touching it brakes the player and starts its \"death\" child.", object},
        {fallingObjectKeys()});
    registerNodeType<Animal>(
        {"animal", "Animal", "A falling animal: food worth points and energy.", object});
    registerNodeType<Bar>({"bar", "Bar",
                           "A gauge: shows the empty bar, its child \"full\" the filled part.",
                           sprite});
    registerNodeType<PowerUp>({"powerup",
                               "PowerUp",
                               "A falling power-up starting a ten-second effect.",
                               {"loader", "common", "sprite-node", "game-object", "powerup"}},
                              {powerUpKeys()});
    // The list leaves out "sprite-node", as does EdgeMarker's below: neither type takes the keys
    // of a sprite.
    registerNodeType<Feedback>(
        {"feedback",
         "Feedback",
         "In the level's \"ui\": the shake, pops, rising points, low-energy flash, sound "
         "variety and music dip that answer what happens in the game.",
         {"loader", "common", "feedback"}},
        {feedbackKeys()});
    registerNodeType<EdgeMarker>(
        {"edgemarker",
         "EdgeMarker",
         "In the level's \"ui\": an arrow at the picture's edge pointing at the creature "
         "whenever any of it is outside the picture.",
         {"loader", "common", "edgemarker"}},
        {edgeMarkerKeys()});
    // The lambda fits loadLevel to the creator's form, which returns a plain Node* whatever the
    // class of the scene root.
    registerSceneType(
        "objects",
        [](Application* application, const std::string& path) -> Node* {
            return loadLevel(application, path);
        },
        levelKeys());
}

} // namespace zeph::game
