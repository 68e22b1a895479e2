// The level's rules on real Worlds with real physics: spawning, timers, the speed effect's
// gravity, the score and the restart.
#include "game/Level.h"
#include "engine/core/Application.h"
#include "engine/nodes/TextNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/UniformRandom.h"
#include "engine/scene/Units.h"
#include "game/GameNodeTypes.h"
#include "game/Player.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <box2d/box2d.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zeph;
using namespace zeph::game;

namespace {

const sf::Time tick = sf::seconds(1.0f / 60);
constexpr std::uint_fast64_t kSeed = 42;

class LevelTest : public testing::Test {
protected:
    void SetUp() override { registerGameNodeTypes(); }

    // A level built from `text` as loadLevel builds one, drawing from fixed seeds.
    std::unique_ptr<Level> levelFrom(const std::string& text) {
        auto level = std::make_unique<Level>(nullptr);
        Json::Value json = parseJson(text);
        EXPECT_TRUE(level->load(json));
        if (json.isMember("children")) {
            loadChildren(json["children"], level.get());
        }
        level->seedSource = [] { return kSeed; };
        return level;
    }

    // Identifiers of the spawned objects, in spawn order.
    static std::vector<std::string> spawned(Level& level) {
        std::vector<std::string> names;
        Node* objects = level.findChild("objects");
        if (objects != nullptr) {
            for (Node* child : objects->children) {
                names.push_back(child->identifier);
            }
        }
        return names;
    }

    // Runs `ticks` ticks and returns the ticks (counted from 1) on which objects were spawned.
    static std::vector<int> spawnTicks(Level& level, int ticks) {
        std::vector<int> found;
        std::size_t count = spawned(level).size();
        for (int i = 1; i <= ticks; ++i) {
            level.update(tick);
            const std::size_t now = spawned(level).size();
            if (now != count) {
                found.push_back(i);
            }
            count = now;
        }
        return found;
    }

    static std::vector<int> gaps(const std::vector<int>& ticks) {
        std::vector<int> result;
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            result.push_back(ticks[i] - ticks[i - 1]);
        }
        return result;
    }

    WorkingDirectory directory{fixturePath("game/rules")};
};

const char* const kAlwaysA = R"({
    "size": [1024, 576], "gravity": [0, 3],
    "objects": [[1.0, "drops/a.json"], [0.0, "drops/b.json"]],
    "children": [{"type": "node", "identifier": "objects"}]
})";

TEST_F(LevelTest, FirstSpawnPassOnTheFirstTickPastTwoSeconds) {
    auto level = levelFrom(kAlwaysA);
    const std::vector<int> ticks = spawnTicks(*level, 121);
    ASSERT_EQ(ticks.size(), 1u);
    // 120 ticks of 16 666 microseconds are 1.99992 s, 121 are 2.01659 s.
    EXPECT_EQ(ticks[0], 121);
    EXPECT_EQ(spawned(*level), std::vector<std::string>{"a"});
}

TEST_F(LevelTest, ProbabilityOneDropsOncePerPassAndZeroNever) {
    auto level = levelFrom(kAlwaysA);
    // Varied seeds, so that the chances drawn differ from pass to pass.
    level->seedSource = [n = std::uint_fast64_t{0}]() mutable { return ++n; };
    const std::vector<int> ticks = spawnTicks(*level, 121 + 31 * 9);
    ASSERT_EQ(ticks.size(), 10u);
    EXPECT_EQ(gaps(ticks), std::vector<int>(9, 31)) << "a pass every 0.5 s";
    EXPECT_EQ(spawned(*level), std::vector<std::string>(10, "a"));
}

TEST_F(LevelTest, RainbowDropsOneSheepEverySeventhTickAndNoTableObject) {
    auto level = levelFrom(kAlwaysA);
    // What a rainbow pickup does.
    level->rainbowTimer = 10.0f;
    level->spawnTimer = 0;
    const std::vector<int> ticks = spawnTicks(*level, 70);
    EXPECT_EQ(ticks, (std::vector<int>{1, 8, 15, 22, 29, 36, 43, 50, 57, 64}));
    EXPECT_EQ(spawned(*level), std::vector<std::string>(10, "rainbow"));
}

TEST_F(LevelTest, RainbowEffectEndsAndTheTableTakesOver) {
    auto level = levelFrom(kAlwaysA);
    level->rainbowTimer = 0.5f;
    level->spawnTimer = 0;
    spawnTicks(*level, 31);
    const std::size_t rainbows = spawned(*level).size();
    EXPECT_EQ(rainbows, 5u);
    spawnTicks(*level, 40);
    const std::vector<std::string> names = spawned(*level);
    ASSERT_GT(names.size(), rainbows);
    EXPECT_EQ(names.back(), "a");
}

TEST_F(LevelTest, SpeedEffectGravityAndSpawnRateUntilTheFirstTickAfterItsEnd) {
    // The level asks for another gravity: the effect's end replaces it all the same.
    auto level = levelFrom(R"({
        "size": [1024, 576], "gravity": [0, 9.8],
        "objects": [[1.0, "drops/a.json"]],
        "children": [{"type": "node", "identifier": "objects"}]
    })");
    level->speedTimer = 10.0f; // what a speed pickup does
    level->spawnTimer = 0;
    std::vector<int> passTicks;
    std::size_t count = 0;
    int lastSpeedTick = 0;
    for (int i = 1; i <= 620; ++i) {
        level->update(tick);
        const b2Vec2 gravity = level->physics->GetGravity();
        if (level->speedTimer >= 0) {
            ASSERT_EQ(gravity, b2Vec2(0, 6.0f)) << "tick " << i;
            ASSERT_TRUE(level->speedActive);
            lastSpeedTick = i;
        } else {
            ASSERT_EQ(gravity, b2Vec2(0, 3.0f)) << "tick " << i;
            ASSERT_FALSE(level->speedActive);
        }
        if (spawned(*level).size() != count && i <= 300) {
            passTicks.push_back(i);
        }
        count = spawned(*level).size();
    }
    // 600 ticks are 9.9996 s; the 601st takes the timer below 0.
    EXPECT_EQ(lastSpeedTick, 600);
    EXPECT_EQ(gaps(passTicks), std::vector<int>(passTicks.size() - 1, 16)) << "a pass every 0.25 s";
}

TEST_F(LevelTest, SpawnedObjectsStartAboveTheLevelAtRandomPlacesAndAngles) {
    // Every source of a tick gets the same seed, so x and the angle come from the same
    // 48-bit draw.
    const float x = UniformRandom(0.0, 1024.0, kSeed).nextFloat();
    const float angle = UniformRandom(0.0, 360.0, kSeed).nextFloat();
    ASSERT_GE(x, 0.f);
    ASSERT_LT(x, 1024.f);

    auto withBody = levelFrom(R"({
        "size": [1024, 576], "objects": [[1.0, "drops/box.json"]],
        "children": [{"type": "node", "identifier": "objects"}]
    })");
    withBody->spawnTimer = 0;
    withBody->update(tick);
    ASSERT_EQ(spawned(*withBody), std::vector<std::string>{"box"});
    const b2Body* body = withBody->findChild("objects")->children.front()->body;
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->GetPosition().x, pixelsToMetres(x, kDefaultPixelToMeter));
    EXPECT_FLOAT_EQ(body->GetPosition().y, -2.5f) << "200 pixels above the top edge";
    EXPECT_FLOAT_EQ(body->GetAngle(), degreesToRadians(angle));

    auto withoutBody = levelFrom(kAlwaysA);
    withoutBody->spawnTimer = 0;
    withoutBody->update(tick);
    ASSERT_EQ(spawned(*withoutBody), std::vector<std::string>{"a"});
    const Node* node = withoutBody->findChild("objects")->children.front();
    EXPECT_EQ(node->getPosition(), sf::Vector2f(x, -200.f));
    EXPECT_FLOAT_EQ(node->getRotation(), angle);
}

TEST_F(LevelTest, ScoreWrapsAndShowsItsText) {
    auto level = levelFrom(R"({"ui": [{"type": "text", "identifier": "score"}]})");
    auto* text = dynamic_cast<TextNode*>(level->ui->findChild("score"));
    ASSERT_NE(text, nullptr);
    struct Step {
        std::int32_t points;
        std::uint32_t score;
        const char* shown;
    };
    const Step steps[] = {
        {10, 10, "Score: 10"},
        {10, 20, "Score: 20"},
        {-30, 4294967286u, "Score: 4294967286"},
        {10, 0, "Score: 0"},
        {-2147483647 - 1, 2147483648u, "Score: 2147483648"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        level->addScore(step.points);
        EXPECT_EQ(level->score, step.score);
        EXPECT_EQ(text->text.getString().toAnsiString(), step.shown);
    }
}

TEST_F(LevelTest, ScoreCountsWithoutAScoreText) {
    for (const char* json : {R"({})", R"({"ui": [{"type": "node", "identifier": "score"}]})"}) {
        SCOPED_TRACE(json);
        auto level = levelFrom(json);
        level->addScore(20);
        level->addScore(-30);
        EXPECT_EQ(level->score, 4294967286u);
    }
}

TEST_F(LevelTest, MalformedSpawnTableElementsAreSkippedWithOneLineEach) {
    struct Case {
        const char* objects;
        std::vector<std::pair<float, std::string>> table;
        std::string messages;
    };
    const Case cases[] = {
        {R"([[0.5, "x.json"], [2, "y.json"]])", {{0.5f, "x.json"}, {2.f, "y.json"}}, ""},
        {R"(5)",
         {},
         "Key 'objects' should be an array of [probability, file] pairs, nothing will be "
         "spawned from it\n"},
        {R"({"a": [1, "x.json"]})",
         {},
         "Key 'objects' should be an array of [probability, file] pairs, nothing will be "
         "spawned from it\n"},
        {R"([[0.5, "x.json"], 3, ["p", "y.json"], [0.25, 7], [0.75], [], [1, "z.json", 9]])",
         {{0.5f, "x.json"}, {0.75f, ""}, {0.f, ""}, {1.f, "z.json"}},
         "Entry 1 of 'objects' should be an array [probability, file], skipping it\n"
         "Entry 2 of 'objects' should start with a number, skipping it\n"
         "Entry 3 of 'objects' should name its file with a string, skipping it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        StderrCapture capture;
        Level level(nullptr);
        Json::Value json = parseJson(std::string(R"({"objects": )") + c.objects + "}");
        EXPECT_TRUE(level.load(json));
        std::vector<std::pair<float, std::string>> table;
        for (const SpawnEntry& entry : level.spawnTable) {
            table.emplace_back(entry.probability, entry.file);
        }
        EXPECT_EQ(table, c.table);
        EXPECT_EQ(capture.text(), c.messages);
    }
}

TEST_F(LevelTest, WithoutAnObjectsNodeNothingSpawnsUntilOneAppears) {
    auto level = levelFrom(R"({"size": [1024, 576], "objects": [[1.0, "drops/a.json"]]})");
    level->spawnTimer = 0;
    level->update(tick);
    EXPECT_EQ(level->objectsNode, nullptr);

    auto* objects = new Node(level.get());
    objects->identifier = "objects";
    level->addChild(objects);
    level->spawnTimer = 0;
    level->update(tick);
    EXPECT_EQ(level->objectsNode, objects);
    EXPECT_EQ(spawned(*level), std::vector<std::string>{"a"});
}

TEST_F(LevelTest, ARemovedObjectsNodeIsLookedUpAgainInsteadOfUsed) {
    auto level = levelFrom(kAlwaysA);
    level->update(tick);
    Node* first = level->objectsNode;
    ASSERT_NE(first, nullptr);
    first->dead = true;
    level->update(tick); // the node deletes itself during this tick's children update
    EXPECT_EQ(level->objectsNode, nullptr);

    // A spawn without any "objects" node, then with a new one.
    level->spawnTimer = 0;
    level->update(tick);
    auto* second = new Node(level.get());
    second->identifier = "objects";
    level->addChild(second);
    level->spawnTimer = 0;
    level->update(tick);
    EXPECT_EQ(level->objectsNode, second);
    EXPECT_EQ(spawned(*level), std::vector<std::string>{"a"});
}

// A spawn file that fails is tried again on every pass and reported each time (missing, an
// empty name, an unregistered type, a small broken file); the other entries still drop.
TEST_F(LevelTest, SpawnFilesThatFailAreReportedOnEveryPass) {
    auto level = levelFrom(R"({
        "objects": [[1.0, "assets/scripts/spawn_missing.json"], [1.0, ""],
                    [1.0, "drops/unregistered.json"], [1.0, "drops/broken.json"],
                    [1.0, "drops/a.json"]],
        "children": [{"type": "node", "identifier": "objects"}]
    })");
    const std::string perPass =
        "Could not open config file 'assets/scripts/spawn_missing.json': No such file or "
        "directory\n"
        "Could not open config file '': No such file or directory\n"
        "Type 'dragon' was not registered. Cant load child.\n"
        "Couldn't parse config\n";
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        StderrCapture capture;
        level->spawnTimer = 0;
        level->update(tick);
        const std::string text = capture.text();
        // The parser's own lines and the broken file's content follow its first line.
        EXPECT_EQ(text.substr(0, perPass.size()), perPass);
        EXPECT_NE(text.find(R"({"type": "node" "identifier": "broken"})", perPass.size()),
                  std::string::npos)
            << text;
        EXPECT_EQ(spawned(*level), std::vector<std::string>(static_cast<std::size_t>(pass), "a"));
    }
}

// The rainbow's object file is tried on every rainbow spawn, once every 0.1 s, and reported
// each time it fails.
TEST_F(LevelTest, AMissingRainbowFileIsReportedOnEveryRainbowSpawn) {
    TempDir empty;
    WorkingDirectory elsewhere{empty.path};
    auto level = levelFrom(kAlwaysA);
    level->rainbowTimer = 10.0f;
    level->spawnTimer = 0;
    std::vector<int> reported;
    for (int i = 1; i <= 15; ++i) {
        StderrCapture capture;
        level->update(tick);
        if (!capture.text().empty()) {
            EXPECT_EQ(capture.text(), "Could not open config file "
                                      "'assets/scripts/sheep_rainbow.json': No such file or "
                                      "directory\n");
            reported.push_back(i);
        }
    }
    EXPECT_EQ(reported, (std::vector<int>{1, 8, 15}));
    EXPECT_TRUE(spawned(*level).empty());
}

// A failed file of 64 KiB or more (every one refused as too large or too dense, and a long
// broken one) is reported on the pass that drew it and then left alone until it changes:
// reading it again on every pass would cost the logic thread whole ticks.
TEST_F(LevelTest, ALargeObjectFileThatFailedIsNotReadAgainUntilItChanges) {
    TempDir dir;
    const std::string dense = dir.file("dense.json");
    {
        std::string pad = "[]";
        for (int i = 1; i < 500001; ++i) {
            pad += ",[]";
        }
        std::ofstream(dense) << R"({"type":"node","pad":[)" << pad << "]}";
    }
    // Sparse: 64 MiB and one byte that take no room on the disk.
    const std::string large = dir.file("large.json");
    std::ofstream(large) << R"({"type": "node"})";
    std::filesystem::resize_file(large, std::uintmax_t{64} * 1024 * 1024 + 1);
    // 64 KiB of text with a value missing at its end.
    const std::string broken = dir.file("broken.json");
    std::ofstream(broken) << R"({"type": "node", "note": ")" << std::string(64 * 1024, 'x')
                          << R"(", "identifier": })";
    struct Case {
        std::string path;
        std::string firstReport; // the whole report, or how it starts
    };
    for (const Case& failed :
         {Case{dense, "Config file '" + dense + "' is too dense (more than 1000000 values)\n"},
          Case{large, "Config file '" + large + "' is too large (67108865 bytes, at most " +
                          "67108864)\n"},
          Case{broken, "Couldn't parse config\n"}}) {
        SCOPED_TRACE(failed.path);
        auto level = levelFrom(R"({"objects": [[1.0, ")" + failed.path +
                               R"("], [1.0, "drops/a.json"]],
            "children": [{"type": "node", "identifier": "objects"}]})");
        const auto pass = [&] {
            StderrCapture capture;
            level->spawnTimer = 0;
            level->update(tick);
            return capture.text();
        };
        const std::string first = pass();
        if (failed.path == broken) {
            EXPECT_EQ(first.substr(0, failed.firstReport.size()), failed.firstReport);
        } else {
            EXPECT_EQ(first, failed.firstReport);
        }
        EXPECT_EQ(spawned(*level), std::vector<std::string>{"a"});
        EXPECT_EQ(pass(), "");
        EXPECT_EQ(pass(), "");
        EXPECT_EQ(spawned(*level), (std::vector<std::string>{"a", "a", "a"}));

        std::ofstream(failed.path) << R"({"type": "node", "identifier": "fixed"})";
        EXPECT_EQ(pass(), "");
        EXPECT_EQ(spawned(*level), (std::vector<std::string>{"a", "a", "a", "fixed", "a"}));
    }
}

TEST_F(LevelTest, LoadLevelBuildsTheLevelAndItsChildren) {
    StderrCapture capture;
    std::unique_ptr<Level> level(loadLevel(nullptr, "assets/scripts/level.json"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(capture.text(), "Child has to be object\n");
    EXPECT_EQ(level->sourceFile, "assets/scripts/level.json");
    EXPECT_EQ(level->size, sf::Vector2f(1024, 576));
    EXPECT_EQ(level->physics->GetGravity(), b2Vec2(0, 3));
    ASSERT_EQ(level->spawnTable.size(), 1u);
    EXPECT_EQ(level->spawnTable[0].file, "drops/a.json");
    std::vector<std::string> children;
    for (Node* child : level->children) {
        children.push_back(child->identifier);
    }
    EXPECT_EQ(children, (std::vector<std::string>{"objects", "after"}));
    EXPECT_EQ(level->getType(), NodeType::World);
}

TEST_F(LevelTest, LoadLevelOfAMissingFileIsNoLevel) {
    StderrCapture capture;
    EXPECT_EQ(loadLevel(nullptr, "assets/scripts/none.json"), nullptr);
    EXPECT_NE(capture.text().find("assets/scripts/none.json"), std::string::npos);
}

// The restart runs on the real application: the new level goes through the scene transition.
class LevelRestartTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        level = loadLevel(&app, "assets/scripts/level.json");
        ASSERT_NE(level, nullptr);
        app.root = level;
        ASSERT_TRUE(app.window.setActive(true));
    }
    void TearDown() override {
        app.running = false;
        delete app.root.load();
    }

    void hold(std::set<sf::Keyboard::Key> keys) {
        level->keyHeld = [keys](sf::Keyboard::Key key) { return keys.count(key) > 0; };
    }
    // Hands a key event to the logic now, as the window's focused event: other tests' windows
    // on the same display may take the input focus from this one at any time, and an
    // unfocused window's keys are not the player's.
    void sendKey(sf::Event::EventType type, sf::Keyboard::Key key) {
        sf::Event event;
        event.type = type;
        event.key = sf::Event::KeyEvent{key, false, false, false, false};
        app.focused = true;
        app.handleEvent(event);
    }

    FakeTickClock clock;
    Application app{&clock};
    Level* level = nullptr;
    sf::Clock frameClock;
};

TEST_F(LevelRestartTest, OnlyBothArrowsInGameOverRestart) {
    struct Case {
        bool gameOver;
        std::set<sf::Keyboard::Key> keys;
    };
    const Case idle[] = {
        {true, {sf::Keyboard::Up}},
        {true, {sf::Keyboard::Down}},
        {true, {}},
        {false, {sf::Keyboard::Up, sf::Keyboard::Down}},
    };
    for (const Case& c : idle) {
        level->gameOver = c.gameOver;
        hold(c.keys);
        app.runTick();
        EXPECT_EQ(app.root.load(), level);
    }

    level->addScore(20);
    level->gameOver = true;
    hold({sf::Keyboard::Up, sf::Keyboard::Down});
    app.runTick();
    EXPECT_EQ(app.root.load(), &app.transition);
    app.renderFrame(frameClock);
    app.runTick();

    auto* fresh = dynamic_cast<Level*>(app.root.load());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, level) << "a new level from the scene file";
    level = fresh;
    EXPECT_FALSE(fresh->gameOver);
    EXPECT_EQ(fresh->score, 0u);
    EXPECT_EQ(fresh->sourceFile, "assets/scripts/level.json");
    EXPECT_EQ(fresh->application, &app);
}

// Enter, Space and the pad's A button restart too, only in game over, and only when pressed:
// a key already held on the tick before (Space dashes as well) does nothing until it is
// pressed again.
TEST_F(LevelRestartTest, EnterSpaceAndTheAButtonRestartOnlyInGameOver) {
    struct Case {
        const char* name;
        sf::Keyboard::Key key; // Unknown: the pad's A button
    };
    const Case cases[] = {
        {"Enter", sf::Keyboard::Enter},
        {"Space", sf::Keyboard::Space},
        {"A", sf::Keyboard::Unknown},
    };
    for (const Case& c : cases) {
        std::uint64_t presses = 0;
        level->confirmPresses = [&presses] { return presses; };
        const auto press = [&] {
            if (c.key == sf::Keyboard::Unknown) {
                ++presses;
            } else {
                hold({c.key});
            }
        };

        // Pressed while the game runs: nothing, and held on into the game over: still nothing.
        press();
        app.runTick();
        EXPECT_EQ(app.root.load(), level) << c.name << " while playing";
        level->gameOver = true;
        app.runTick();
        EXPECT_EQ(app.root.load(), level) << c.name << " held since before the game over";

        // Released, then pressed in game over: a new level.
        hold({});
        app.runTick();
        EXPECT_EQ(app.root.load(), level) << c.name;
        press();
        app.runTick();
        EXPECT_EQ(app.root.load(), &app.transition) << c.name << " pressed in game over";
        app.renderFrame(frameClock);
        app.runTick();
        auto* fresh = dynamic_cast<Level*>(app.root.load());
        ASSERT_NE(fresh, nullptr) << c.name;
        EXPECT_NE(fresh, level) << c.name;
        EXPECT_FALSE(fresh->gameOver) << c.name;
        level = fresh;
        hold({});
    }
}

// Enter and Space count as their events arrive: a tap pressed and released between two ticks
// (the tick never sees the key held) restarts; a repeat of a key held since before the game
// over does not.
TEST_F(LevelRestartTest, ConfirmKeyEventsCountOnlyFreshPresses) {
    for (sf::Keyboard::Key key : {sf::Keyboard::Enter, sf::Keyboard::Space}) {
        // Held into the game over; the window repeats its press: nothing.
        hold({key});
        app.runTick();
        level->gameOver = true;
        sendKey(sf::Event::KeyPressed, key);
        app.runTick();
        EXPECT_EQ(app.root.load(), level) << key << ": a repeat of a held key";

        // Released, then tapped within one tick: a new game.
        hold({});
        app.runTick();
        sendKey(sf::Event::KeyPressed, key);
        sendKey(sf::Event::KeyReleased, key);
        app.runTick();
        EXPECT_EQ(app.root.load(), &app.transition) << key << ": a tap within one tick";
        app.renderFrame(frameClock);
        app.runTick();
        auto* fresh = dynamic_cast<Level*>(app.root.load());
        ASSERT_NE(fresh, nullptr) << key;
        EXPECT_NE(fresh, level) << key;
        level = fresh;
    }
}

// A dash with Space that spends the last energy ends the game; the same press does not start
// the next one.
TEST_F(LevelRestartTest, TheKeyPressThatEndsTheGameDoesNotRestartIt) {
    auto* player =
        dynamic_cast<Player*>(loadNodeFile(level, fixturePath("game/player/player.json")));
    ASSERT_NE(player, nullptr);
    const std::set<sf::Keyboard::Key> keys = {sf::Keyboard::Space, sf::Keyboard::Left};
    const auto held = [keys](sf::Keyboard::Key key) { return keys.count(key) > 0; };
    player->keyHeld = held;
    player->cooldown = -1;
    player->energy = 10;
    level->keyHeld = held;
    sendKey(sf::Event::KeyPressed, sf::Keyboard::Space);
    app.runTick();
    EXPECT_TRUE(level->gameOver);
    EXPECT_EQ(app.root.load(), level);
}

TEST_F(LevelRestartTest, AnUnreadableSceneFileKeepsTheLevelRunning) {
    WorkingDirectory elsewhere{fixturePath("game/rules/drops")};
    level->gameOver = true;
    hold({sf::Keyboard::Up, sf::Keyboard::Down});
    StderrCapture capture;
    app.runTick();
    EXPECT_EQ(app.root.load(), level);
    EXPECT_NE(capture.text().find("assets/scripts/level.json"), std::string::npos);
}

} // namespace
