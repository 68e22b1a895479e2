#include "game/GameNodeTypes.h"

#include "engine/scene/NodeFactory.h"
#include "game/Animal.h"
#include "game/Bar.h"
#include "game/GameObject.h"
#include "game/Player.h"
#include "game/PowerUp.h"
#include "game/ScrollingBackground.h"

namespace zeph::game {

void registerGameNodeTypes() {
    NodeFactory::registerType("scrollingbg", createNodeOfType<ScrollingBackground>);
    NodeFactory::registerType("player", createNodeOfType<Player>);
    NodeFactory::registerType("object", createNodeOfType<GameObject>);
    NodeFactory::registerType("animal", createNodeOfType<Animal>);
    NodeFactory::registerType("bar", createNodeOfType<Bar>);
    NodeFactory::registerType("powerup", createNodeOfType<PowerUp>);
}

} // namespace zeph::game
