#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/SpriteNode.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeType.h"
#include "game/GameApplication.h"
#include "game/GameNodeType.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdlib.h>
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
        EXPECT_GE(static_cast<int>(thing->getType()), static_cast<int>(GameNodeType::Object));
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
    EXPECT_EQ(player->getType(), GameNodeType::Player);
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

// Where a node's text is drawn, with `margin` pixels added on every side.
sf::FloatRect drawnBounds(TextNode& node, float margin) {
    node.layOut();
    sf::FloatRect bounds = node.getTransform().transformRect(node.text.getGlobalBounds());
    bounds.left -= margin;
    bounds.top -= margin;
    bounds.width += 2 * margin;
    bounds.height += 2 * margin;
    return bounds;
}

// The game-over panel as a player sees it after a long game with a new best score, with the key
// that watches the game offered: every line of text lies inside the panel's picture, at least
// four pixels clear of every other line.
TEST(ShippedGameOverPanel, EveryLineFitsThePanelClearOfTheOthers) {
    registerGameNodeTypes();
    WorkingDirectory repositoryRoot{ZEPH_SOURCE_DIR};
    char pattern[] = "/tmp/zeph-panel-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    {
        GameApplication game(nullptr, Application::Display::Headless);
        game.bestScore = BestScore(folder);
        game.keepReplays(folder);
        ASSERT_TRUE(game.offersWatching());
        std::unique_ptr<Level> level(loadLevel(&game, Level::kSceneFile));
        ASSERT_NE(level, nullptr);
        level->addScore(9999999);
        level->gameOver = true;
        level->update(Application::step);

        Node* over = level->ui->findChild("over");
        ASSERT_NE(over, nullptr);
        auto* best = dynamic_cast<TextNode*>(over->findChild("best"));
        auto* watch = dynamic_cast<TextNode*>(over->findChild("watch"));
        ASSERT_NE(best, nullptr);
        ASSERT_NE(watch, nullptr);
        EXPECT_EQ(best->text.getString().toAnsiString(), "New best score: 9999999");
        EXPECT_EQ(watch->text.getString().toAnsiString(), "Press R to watch this game");

        // The rank in the score table is shown just below the panel, not on it.
        auto* rank = dynamic_cast<TextNode*>(over->findChild("rank"));
        ASSERT_NE(rank, nullptr);
        const SpriteNode* panel = nullptr;
        std::vector<TextNode*> lines;
        for (Node* child : over->children) {
            if (auto* text = dynamic_cast<TextNode*>(child); text != nullptr && text != rank) {
                lines.push_back(text);
            } else if (auto* sprite = dynamic_cast<SpriteNode*>(child)) {
                panel = sprite;
            }
        }
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(lines.size(), 4u);
        const sf::FloatRect picture(panel->getPosition(), panel->size);
        rank->setText("#1 in the score table    T: today's daily run");
        const sf::FloatRect rankBounds = drawnBounds(*rank, 0);
        EXPECT_GE(rankBounds.top, picture.top + picture.height) << "the rank overlaps the panel";
        EXPECT_LE(rankBounds.top + rankBounds.height, 576.f) << "the rank leaves the picture";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string name = lines[i]->text.getString().toAnsiString();
            const sf::FloatRect drawn = drawnBounds(*lines[i], 0);
            EXPECT_TRUE(picture.contains(drawn.left, drawn.top) &&
                        picture.contains(drawn.left + drawn.width, drawn.top + drawn.height))
                << '"' << name << "\" leaves the panel";
            for (std::size_t j = i + 1; j < lines.size(); ++j) {
                EXPECT_FALSE(drawnBounds(*lines[i], 2).intersects(drawnBounds(*lines[j], 2)))
                    << '"' << name << "\" and \"" << lines[j]->text.getString().toAnsiString()
                    << "\" overlap";
            }
        }
    }
    std::filesystem::remove_all(folder);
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
