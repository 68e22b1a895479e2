#include "game/GameNodeTypes.h"

#include "engine/core/SceneTypes.h"
#include "engine/scene/NodeTypeCatalogue.h"
#include "game/Animal.h"
#include "game/Bar.h"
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
    registerSceneType(
        "objects",
        [](Application* application, const std::string& path) -> Node* {
            return loadLevel(application, path);
        },
        levelKeys());
}

} // namespace zeph::game
