// A paused game holds still: across 120 paused ticks of the application the level's physics,
// the player's energy, the spawning and the timers stay exactly as they were, and after
// resuming the game goes on exactly as a twin that was never paused.
#include "engine/core/Application.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/NodeFactory.h"
#include "game/BestScore.h"
#include "game/GameNodeTypes.h"
#include "game/Level.h"
#include "game/Player.h"
#include "support/TestSupport.h"

#include <box2d/box2d.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

// What must not move while paused.
struct Snapshot {
    std::vector<b2Vec2> positions;
    float energy = 0;
    float spawnTimer = 0;
    float rainbowTimer = 0;
    std::size_t objects = 0;

    bool operator==(const Snapshot& other) const {
        return positions == other.positions && energy == other.energy &&
               spawnTimer == other.spawnTimer && rainbowTimer == other.rainbowTimer &&
               objects == other.objects;
    }
};

class PausedLevelTest : public ::testing::Test {
protected:
    void SetUp() override { registerGameNodeTypes(); }

    // The player's level with a spawn table of one falling thing, a player holding D, and
    // fixed seeds.
    std::unique_ptr<Level> makeLevel(Application* app) {
        auto level = std::make_unique<Level>(app);
        Json::Value json;
        EXPECT_TRUE(loadJsonFile(fixturePath("game/player/level.json"), json));
        json["objects"] = parseJson(R"([[1.0, ")" + fixturePath("game/pause/drop.json") + R"("]])");
        EXPECT_TRUE(level->load(json));
        level->addChild(new Node(level.get()));
        level->children.back()->identifier = "objects";
        Node* player = loadNodeFile(level.get(), fixturePath("game/player/player.json"));
        EXPECT_NE(player, nullptr);
        if (auto* creature = dynamic_cast<Player*>(player)) {
            creature->keyHeld = [](sf::Keyboard::Key key) { return key == sf::Keyboard::D; };
        }
        level->keyHeld = [](sf::Keyboard::Key) { return false; };
        level->seedSource = [] { return 7u; };
        return level;
    }

    static Snapshot snapshot(Level& level) {
        Snapshot shot;
        for (b2Body* body = level.physics->GetBodyList(); body; body = body->GetNext()) {
            shot.positions.push_back(body->GetPosition());
        }
        if (auto* player = dynamic_cast<Player*>(level.findChild("player"))) {
            shot.energy = player->energy;
        }
        shot.spawnTimer = level.spawnTimer;
        shot.rainbowTimer = level.rainbowTimer;
        shot.objects = level.findChild("objects")->children.size();
        return shot;
    }

    FakeTickClock clock;
    Application app{&clock};
};

TEST_F(PausedLevelTest, PausedTicksChangeNothingAndResumingGoesOnExactly) {
    std::unique_ptr<Level> played = makeLevel(&app);
    std::unique_ptr<Level> twin = makeLevel(nullptr);
    app.root = played.get();
    // Past the first spawn, so that falling things are in the air.
    for (int i = 0; i < 150; ++i) {
        app.runTick();
        twin->update(Application::step);
    }
    const Snapshot before = snapshot(*played);
    ASSERT_GT(before.objects, 0u);
    ASSERT_EQ(before, snapshot(*twin));

    app.setPaused(true);
    for (int i = 0; i < 120; ++i) {
        app.runTick();
    }
    EXPECT_TRUE(snapshot(*played) == before);

    app.setPaused(false);
    for (int i = 0; i < 90; ++i) {
        app.runTick();
        twin->update(Application::step);
    }
    const Snapshot after = snapshot(*played);
    EXPECT_FALSE(after == before);
    EXPECT_TRUE(after == snapshot(*twin));
    app.root = nullptr;
}

} // namespace

namespace {

// The best score shown in the overlay's "best" text from the start, and on the "over" display
// once the game has ended, where a new best is told apart.
TEST_F(PausedLevelTest, BestScoreIsShownAndAGameOverRecordsIt) {
    char pattern[] = "/tmp/zeph-level-best-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    zeph::game::BestScore best(folder);
    ASSERT_TRUE(best.record(30));

    Level level(nullptr);
    Json::Value json = parseJson(R"({"ui": [
        {"type": "text", "identifier": "best", "text": {"text": "?"}},
        {"type": "node", "identifier": "over", "active": false,
         "children": [{"type": "text", "identifier": "best", "text": {"text": "?"}}]}]})");
    ASSERT_TRUE(level.load(json));
    level.bestScore = &best;
    auto* shown = dynamic_cast<TextNode*>(level.ui->findChild("best"));
    auto* over = dynamic_cast<TextNode*>(level.ui->findChild("over")->findChild("best"));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(over, nullptr);
    level.update(Application::step);
    EXPECT_EQ(shown->text.getString().toAnsiString(), "Best: 30");

    level.addScore(25);
    level.gameOver = true;
    level.update(Application::step);
    EXPECT_EQ(over->text.getString().toAnsiString(), "Best score: 30");
    EXPECT_EQ(best.best(), 30u);

    Level next(nullptr);
    ASSERT_TRUE(next.load(json));
    next.bestScore = &best;
    next.addScore(45);
    next.gameOver = true;
    next.update(Application::step);
    auto* nextOver = dynamic_cast<TextNode*>(next.ui->findChild("over")->findChild("best"));
    EXPECT_EQ(nextOver->text.getString().toAnsiString(), "New best score: 45");
    EXPECT_EQ(dynamic_cast<TextNode*>(next.ui->findChild("best"))->text.getString().toAnsiString(),
              "Best: 45");
    zeph::game::BestScore reread(folder);
    reread.load();
    EXPECT_EQ(reread.best(), 45u);
    std::filesystem::remove_all(folder);
}

} // namespace
