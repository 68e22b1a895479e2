#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeType.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

// The game as it ships: the repository's own level and every file it names, loaded from the
// repository root like the program does.
class ShippedLevelTest : public ::testing::Test {
protected:
    void SetUp() override { registerGameNodeTypes(); }

    // The shipped effects are particle systems; without that engine type the level cannot load
    // cleanly, and a failure would say nothing about the content.
    // Every file the level can drop: its table and the rainbow power-up's sheep.
    static std::vector<std::string> droppableFiles(const Level& level) {
        std::vector<std::string> files;
        for (const SpawnEntry& entry : level.spawnTable) {
            files.push_back(entry.file);
        }
        files.push_back(Level::kRainbowObjectFile);
        return files;
    }

    static void tick(Node& root, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            root.update(Application::step);
        }
    }

    WorkingDirectory repositoryRoot{ZEPH_SOURCE_DIR};
    Application application;
};

TEST_F(ShippedLevelTest, LevelAndEveryFileItDropsLoadAndRunWithoutAMessage) {
    StderrCapture capture;
    std::unique_ptr<Level> level(loadLevel(&application, Level::kSceneFile));
    ASSERT_NE(level, nullptr);
    Node* objects = level->findChild("objects");
    ASSERT_NE(objects, nullptr);
    ASSERT_GE(level->spawnTable.size(), 8u);

    for (const std::string& file : droppableFiles(*level)) {
        SCOPED_TRACE(file);
        Node* thing = loadNodeFile(objects, file);
        ASSERT_NE(thing, nullptr);
        EXPECT_GE(static_cast<int>(thing->getType()), static_cast<int>(NodeType::Object));
        EXPECT_NE(thing->body, nullptr);
        Node* death = thing->findChild("death");
        ASSERT_NE(death, nullptr);
        EXPECT_FALSE(death->active);
        // Set the effect off as a pickup does, so that its pieces are built and thrown below.
        death->active = true;
    }
    // Ten seconds of play: spawning, the smoke trail, the death effects, the scrolling sky.
    tick(*level, 600);
    EXPECT_EQ(capture.text(), "");
}

TEST_F(ShippedLevelTest, HasEveryNodeTheGameLooksUp) {
    StderrCapture capture;
    std::unique_ptr<Level> level(loadLevel(&application, Level::kSceneFile));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->size, sf::Vector2f(1024, 576));
    EXPECT_NE(level->findChild("objects"), nullptr);

    ASSERT_NE(level->ui, nullptr);
    EXPECT_NE(level->ui->findChild("score"), nullptr);
    Node* energy = level->ui->findChild("energy");
    ASSERT_NE(energy, nullptr);
    EXPECT_NE(energy->findChild("full"), nullptr);
    Node* over = level->ui->findChild("over");
    ASSERT_NE(over, nullptr);
    EXPECT_FALSE(over->active);

    Node* player = level->findChild("player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getType(), NodeType::Player);
    ASSERT_NE(player->body, nullptr);
    EXPECT_EQ(player->body->GetType(), b2_dynamicBody);
    Node* smoketrail = player->findChild("smoketrail");
    ASSERT_NE(smoketrail, nullptr);
    EXPECT_TRUE(smoketrail->active);
    Node* death = player->findChild("death");
    ASSERT_NE(death, nullptr);
    EXPECT_FALSE(death->active);
    EXPECT_NE(player->findChild("guide"), nullptr);
    EXPECT_EQ(capture.text(), "");
}

// The particle systems build their pieces from these files: each must be a node with a body
// (or the system refuses it) that collides with nothing, so no piece ever pushes the creature
// or blocks a falling thing.
TEST_F(ShippedLevelTest, EveryParticlePieceHasABodyThatTouchesNothing) {
    World world(&application);
    world.pixelToMeter = 80;
    int pieces = 0;
    for (const auto& entry : std::filesystem::directory_iterator("assets/scripts/particles")) {
        SCOPED_TRACE(entry.path().string());
        StderrCapture capture;
        Json::Value description;
        ASSERT_TRUE(loadJsonFile(entry.path().string(), description));
        std::unique_ptr<Node> piece(createNode(&world, description));
        ASSERT_NE(piece, nullptr);
        ASSERT_NE(piece->body, nullptr);
        EXPECT_EQ(piece->body->GetType(), b2_dynamicBody);
        ASSERT_NE(piece->body->GetFixtureList(), nullptr);
        for (b2Fixture* fixture = piece->body->GetFixtureList(); fixture != nullptr;
             fixture = fixture->GetNext()) {
            EXPECT_EQ(fixture->GetFilterData().maskBits, 0);
        }
        EXPECT_EQ(capture.text(), "");
        ++pieces;
    }
    EXPECT_GE(pieces, 8);
}

} // namespace
