/*
 * Describes each node type to the engine: its name and texts, the key groups it accepts, and the
 * keys of its own group. The defaults are text copies of the member initialisers in the node
 * classes, and the ranges mirror what each load() accepts, so a change in one place needs the same
 * change in the other.
 */
#include "BreakoutTypes.h"

#include "Ball.h"
#include "Brick.h"
#include "Paddle.h"
#include "Rules.h"

#include "engine/scene/NodeTypeCatalogue.h"

using namespace zeph;

namespace breakout {

void registerBreakoutTypes() {
    using zeph::KeyGroup;
    using zeph::Range;
    using K = zeph::ValueKind;
    // The last group named in the list is the one defined just below it, so the two names must
    // match. Zero is in range because Paddle::load accepts it, giving a paddle that stands still.
    zeph::registerNodeType<Paddle>({"paddle",
                                    "Paddle",
                                    "The bat, moved with the arrow keys or A and D.",
                                    {"loader", "common", "paddle"}},
                                   {KeyGroup{"paddle",
                                             "Paddle keys",
                                             "",
                                             {{"speed", K::Number, "", "480", "pixels per second",
                                               "Top speed.", "600", Range::NonNegative}}}});
    // No range on "points": Brick::load takes any whole number, and a negative one lowers the
    // score.
    zeph::registerNodeType<Brick>(
        {"brick", "Brick", "A brick the ball breaks for points.", {"loader", "common", "brick"}},
        {KeyGroup{
            "brick",
            "Brick keys",
            "",
            {{"points", K::Integer, "", "10", "", "Score for breaking it.", "30"},
             {"color", K::Color, "", "[ 200, 80, 60 ]", "", "Fill colour.", "[ 60, 120, 200 ]"}}}});
    // Lists "sprite-node" as well, since Ball::load runs SpriteNode::load first. The range is
    // Positive because Ball::load refuses zero.
    zeph::registerNodeType<Ball>({"ball",
                                  "Ball",
                                  "The ball, keeping a constant speed.",
                                  {"loader", "common", "sprite-node", "ball"}},
                                 {KeyGroup{"ball",
                                           "Ball keys",
                                           "",
                                           {{"speed", K::Number, "", "360", "pixels per second",
                                             "Constant speed.", "400", Range::Positive}}}});
    // Defaults are written as JSON text, so the string carries its own quotes. Rules::load raises
    // negative "lives" to 0.
    zeph::registerNodeType<Rules>(
        {"rules",
         "Rules",
         "Breaks bricks, keeps the score and replaces lost balls.",
         {"loader", "common", "rules"}},
        {KeyGroup{"rules",
                  "Rules keys",
                  "",
                  {{"ballFile", K::String, "", "\"assets/ball.json\"", "",
                    "Object file of a new ball.", "\"assets/ball.json\""},
                   {"lives", K::Integer, "", "3", "", "Balls that may be lost.", "5",
                    Range::NonNegative}}}});
}

} // namespace breakout
