/*
 * Runs node creators on an empty JSON object and compares the type of each resulting node with an
 * expected list. Two routes are covered: a local table filled by registerEngineNodeTypes, and the
 * shared lookup through NodeFactory::find, where a static initialiser has already tried to claim
 * "sprite". The last test compares the published descriptions of types and key groups with that
 * table and with each other.
 */
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeTypeCatalogue.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>

using namespace zeph;

namespace {

// A game type registered from a static initialiser, before main and before anything else used
// the registry, under a name the engine owns: the engine's creator must still win.
Node* gameSprite(Json::Value&, Node*) {
    // Null is the marker: a test that gets no node back knows that this creator was the one
    // called.
    return nullptr;
}
// The comma operator lets the call run inside a constant's initialiser and leaves true as the
// value.
const bool gameSpriteRegistered = (NodeFactory::registerType("sprite", &gameSprite), true);

struct EngineType {
    const char* name;
    // Not unique per name: "light", "objectPlacer" and "sound" share NodeType::Node with "node".
    NodeType type;
};

// The engine's types, in their registration order.
const EngineType engineTypes[] = {
    {"node", NodeType::Node},
    {"sprite", NodeType::Sprite},
    {"light", NodeType::Node},
    {"text", NodeType::Text},
    {"button", NodeType::Button},
    {"objectPlacer", NodeType::Node},
    {"particlesystem", NodeType::ParticleSystem},
    {"sound", NodeType::Node},
};

TEST(BuiltInNodeTypes, EveryEngineTypeMakesItsClass) {
    World world(nullptr);
    NodeTypeTable table;
    registerEngineNodeTypes(table);
    // Equal sizes, together with finding each distinct name below, rule out an extra type in the
    // table.
    EXPECT_EQ(table.size(), std::size(engineTypes));
    for (const EngineType& expected : engineTypes) {
        const auto found = table.find(expected.name);
        ASSERT_NE(found, table.end()) << expected.name;
        Json::Value description(Json::objectValue);
        // The node is never added to a parent, so the pointer owns it; it is destroyed before the
        // world it was created with.
        std::unique_ptr<Node> node(found->second(description, &world));
        ASSERT_NE(node, nullptr) << expected.name;
        EXPECT_EQ(node->getType(), expected.type) << expected.name;
    }
}

TEST(BuiltInNodeTypes, ComeBeforeTypesRegisteredDuringStaticInitialisation) {
    ASSERT_TRUE(gameSpriteRegistered);
    World world(nullptr);
    for (const EngineType& expected : engineTypes) {
        const NodeCreator* creator = NodeFactory::find(expected.name);
        ASSERT_NE(creator, nullptr) << expected.name;
        Json::Value description(Json::objectValue);
        std::unique_ptr<Node> node((*creator)(description, &world));
        ASSERT_NE(node, nullptr) << expected.name << " was taken by the game's creator";
        EXPECT_EQ(node->getType(), expected.type) << expected.name;
    }
}

TEST(BuiltInNodeTypes, AddingATakenNameKeepsTheFirst) {
    NodeTypeTable table;
    // The first creator makes a node and the second returns null, so a non-null result shows that
    // the first was kept.
    addNodeType(table, "a", &createNodeOfType<Node>);
    addNodeType(table, "a", &gameSprite);
    World world(nullptr);
    Json::Value description(Json::objectValue);
    std::unique_ptr<Node> node(table.at("a")(description, &world));
    EXPECT_NE(node, nullptr);
}

TEST(BuiltInNodeTypes, EveryEngineTypeIsDescribedAndNamesGroupsThatExist) {
    NodeTypeTable table;
    registerEngineNodeTypes(table);
    std::set<std::string> described;
    for (const NodeTypeSpec& type : engineNodeTypes()) {
        described.insert(type.name);
    }
    std::set<std::string> registered;
    for (const auto& entry : table) {
        registered.insert(entry.first);
    }
    // Set equality catches both a type that is described but not registered and one that is
    // registered but not described.
    EXPECT_EQ(described, registered);

    // Ids are collected in full before any reference is checked, so a group may name one that is
    // listed after it.
    std::set<std::string> groupIds;
    for (const KeyGroup& group : engineKeyGroups()) {
        EXPECT_TRUE(groupIds.insert(group.id).second) << "group described twice: " << group.id;
    }
    for (const NodeTypeSpec& type : engineNodeTypes()) {
        for (const std::string& id : type.groups) {
            EXPECT_EQ(groupIds.count(id), 1u) << type.name << " reads unknown group " << id;
        }
    }
    // A sub-object key points at the group of the keys its object holds.
    for (const KeyGroup& group : engineKeyGroups()) {
        for (const KeySpec& key : group.keys) {
            const bool composite = key.kind == ValueKind::Object ||
                                   key.kind == ValueKind::ObjectList ||
                                   key.kind == ValueKind::ObjectMap;
            if (composite) {
                EXPECT_EQ(groupIds.count(key.detail), 1u)
                    << group.id << "." << key.name << " names unknown group " << key.detail;
            }
        }
    }
}

} // namespace
