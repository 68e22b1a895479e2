// The game's node types reach the factory under their names, after the engine's.
#include "game/GameNodeTypes.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/scene/NodeFactory.h"
#include "game/Animal.h"
#include "game/Bar.h"
#include "game/GameNodeType.h"
#include "game/GameObject.h"
#include "game/Level.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "game/ScrollingBackground.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>

using namespace zeph;
using namespace zeph::game;

namespace {

// Builds one node per type name from a JSON object holding nothing but that name, then checks its
// type code and its C++ class. The code alone can't settle it: "scrollingbg", "bar" and "sprite"
// share NodeType::Sprite, and "object" and "powerup" share GameNodeType::Object.
TEST(GameNodeTypesTest, EachNameMakesItsClass) {
    registerGameNodeTypes();
    struct Case {
        const char* type;
        NodeType code;
        std::function<bool(Node*)> isClass;
    };
    // "object" and "sprite" are compared by typeid because a dynamic_cast would also accept a
    // derived class, and so would miss a name that makes a subclass.
    const Case cases[] = {
        {"scrollingbg", NodeType::Sprite,
         [](Node* n) { return dynamic_cast<ScrollingBackground*>(n) != nullptr; }},
        {"player", GameNodeType::Player,
         [](Node* n) { return dynamic_cast<Player*>(n) != nullptr; }},
        {"object", GameNodeType::Object, [](Node* n) { return typeid(*n) == typeid(GameObject); }},
        {"animal", GameNodeType::Animal,
         [](Node* n) { return dynamic_cast<Animal*>(n) != nullptr; }},
        {"bar", NodeType::Sprite, [](Node* n) { return dynamic_cast<Bar*>(n) != nullptr; }},
        {"powerup", GameNodeType::Object,
         [](Node* n) { return dynamic_cast<PowerUp*>(n) != nullptr; }},
        // The engine's names stay the engine's.
        {"sprite", NodeType::Sprite, [](Node* n) { return typeid(*n) == typeid(SpriteNode); }},
    };
    Level level(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The node is never added to the level, so the unique_ptr owns it and deletes it at the
        // end of each pass, while the level it was created for still exists.
        std::unique_ptr<Node> node(
            createNode(&level, parseJson(std::string(R"({"type": ")") + c.type + R"("})")));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getType(), c.code);
        EXPECT_TRUE(c.isClass(node.get()));
    }
}

} // namespace
