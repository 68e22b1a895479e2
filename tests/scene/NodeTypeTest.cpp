/*
 * Pins the numeric codes of node types: the engine's own take 0 to 5, and gameNodeType<N>()
 * continues from there as 6 + N.
 */
#include "engine/scene/NodeType.h"
#include "game/GameNodeType.h"

#include <gtest/gtest.h>

using namespace zeph;

namespace {

TEST(NodeTypeTest, EngineCodesStayAndGamesNameTheirOwnFromTheFirstFreeCode) {
    struct Case {
        NodeType type;
        int code;
    };
    const Case cases[] = {
        {NodeType::Node, 0},
        {NodeType::Sprite, 1},
        {NodeType::World, 2},
        {NodeType::Button, 3},
        {NodeType::ParticleSystem, 4},
        {NodeType::Text, 5},
        {gameNodeType<0>(), 6},
        {gameNodeType<249>(), 255},
        {game::GameNodeType::Player, 6},
        {game::GameNodeType::Object, 7},
        {game::GameNodeType::Animal, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.type), c.code);
    }
    EXPECT_EQ(kFirstGameNodeType, 6);
    // One byte makes 249 the highest usable game index, since 6 + 249 = 255.
    static_assert(sizeof(NodeType) == 1, "one byte");
}

} // namespace
