// A scene with a button, played in a real window with a scripted mouse and recorded, then
// replayed headless: the button reads the mouse through the application's input, so the
// replay hands it the recorded readings and it goes through the same states and clicks tick
// for tick, without any mouse of its own.
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/core/replay/ReplayRecorder.h"
#include "engine/nodes/ButtonNode.h"
#include "engine/scene/NodeFactory.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace zeph;

namespace {

// The mouse during one tick, in window pixels.
struct MouseStep {
    sf::Vector2i pixel;
    bool held;
};

// What the button did in one tick.
struct ButtonTick {
    std::uint8_t state;
    int clicks;
    std::uint64_t hash;

    bool operator==(const ButtonTick& other) const {
        return state == other.state && clicks == other.clicks && hash == other.hash;
    }
};

struct Click {
    float x;
    float y;
};

// A World holding tests/fixtures/buttons/button.json (100 x 40 at (200, 100)) as the root of
// `application`, counting the button's clicks. Unsets the root when it goes.
class ButtonScene {
public:
    explicit ButtonScene(Application& application) : application(application) {
        Node* node = loadNodeFile(&world, "buttons/button.json");
        button = dynamic_cast<ButtonNode*>(node);
        if (button != nullptr) {
            button->onClick = [this](ButtonNode*, float x, float y) { clicks.push_back({x, y}); };
        }
        application.root = &world;
    }
    ~ButtonScene() { application.root = nullptr; }
    ButtonScene(const ButtonScene&) = delete;
    ButtonScene& operator=(const ButtonScene&) = delete;

    ButtonTick tick() {
        application.runTick();
        return {button->state, static_cast<int>(clicks.size()), application.stateHash()};
    }

    Application& application;
    World world{&application};
    ButtonNode* button = nullptr;
    std::vector<Click> clicks;
};

class ButtonReplayTest : public ::testing::Test {
protected:
    void SetUp() override { keepGraphicsOpen(); }
    WorkingDirectory fixtures{ZEPH_FIXTURES_DIR};
};

// Away, onto the button (hover), pressed (active), released there (a click), pressed again,
// dragged off and released (no click), back on and clicked once more, with still ticks
// between, so that the recording holds changed and unchanged readings.
const std::vector<MouseStep> kScript = {
    {{50, 50}, false},  {{50, 50}, false},   {{250, 120}, false}, {{251, 121}, false},
    {{251, 121}, true}, {{252, 121}, true},  {{252, 121}, false}, {{252, 121}, false},
    {{230, 110}, true}, {{400, 300}, true},  {{400, 300}, false}, {{240, 130}, false},
    {{240, 130}, true}, {{241, 131}, false}, {{40, 30}, false},   {{40, 30}, false},
};

TEST_F(ButtonReplayTest, AHeldAndHoveredButtonReplaysTickForTick) {
    std::vector<std::uint8_t> bytes;
    std::vector<ButtonTick> recorded;
    std::vector<Click> recordedClicks;
    {
        Application live;
        // The view scrolled: the recording keeps scene points, not window pixels.
        live.setSceneView(sf::View(sf::FloatRect(-20, -10, 1024, 576)));
        MouseStep now = kScript.front();
        live.input.liveMouse = [&now] {
            return WindowMouse{now.pixel,
                               static_cast<std::uint8_t>(now.held ? 1u << sf::Mouse::Left : 0)};
        };
        ButtonScene scene(live);
        ASSERT_NE(scene.button, nullptr);
        ReplayHeader header;
        header.hashInterval = 1;
        ReplayRecorder recorder(header);
        live.addRecorder(&recorder);
        for (const MouseStep& step : kScript) {
            now = step;
            recorded.push_back(scene.tick());
        }
        live.finishRecorder(recorder);
        live.removeRecorder(&recorder);
        bytes = recorder.bytes();
        recordedClicks = scene.clicks;
    }
    ASSERT_EQ(recordedClicks.size(), 2u);
    EXPECT_EQ(recorded[3].state, ButtonNode::Hover);
    EXPECT_EQ(recorded[4].state, ButtonNode::Active);
    EXPECT_EQ(recorded[9].state, ButtonNode::Default);

    ReplayPlayer replay;
    replay.verify = true;
    ASSERT_TRUE(replay.loadBytes(bytes, "button")) << replay.error();
    Application headless(nullptr, Application::Display::Headless);
    headless.input.liveMouse = [] {
        ADD_FAILURE() << "the replay read the live mouse";
        return WindowMouse{};
    };
    ButtonScene scene(headless);
    ASSERT_NE(scene.button, nullptr);
    headless.startReplay(&replay);
    std::vector<ButtonTick> replayed;
    while (!replay.finished() && !replay.failed()) {
        replayed.push_back(scene.tick());
    }
    EXPECT_FALSE(replay.failed()) << replay.error();
    EXPECT_EQ(replay.hashesChecked, kScript.size());
    ASSERT_EQ(replayed.size(), recorded.size());
    for (std::size_t tick = 0; tick < recorded.size(); ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_TRUE(replayed[tick] == recorded[tick])
            << "state " << int(replayed[tick].state) << " clicks " << replayed[tick].clicks;
    }
    ASSERT_EQ(scene.clicks.size(), recordedClicks.size());
    for (std::size_t i = 0; i < recordedClicks.size(); ++i) {
        EXPECT_EQ(scene.clicks[i].x, recordedClicks[i].x);
        EXPECT_EQ(scene.clicks[i].y, recordedClicks[i].y);
    }
    headless.stopReplay();
}

TEST_F(ButtonReplayTest, AHeadlessRecordingHasNoMouseAndItsReplayNoneEither) {
    // A replay in a window of a recording made without one: the button must not find the
    // window's mouse (which would hover it at (0, 0) or wherever the pointer is).
    std::vector<std::uint8_t> bytes;
    {
        Application headless(nullptr, Application::Display::Headless);
        ButtonScene scene(headless);
        scene.button->setPosition(0, 0);
        ReplayRecorder recorder(ReplayHeader{});
        headless.addRecorder(&recorder);
        for (int tick = 0; tick < 5; ++tick) {
            EXPECT_EQ(scene.tick().state, ButtonNode::Default);
        }
        headless.finishRecorder(recorder);
        headless.removeRecorder(&recorder);
        bytes = recorder.bytes();
    }
    ReplayPlayer replay;
    ASSERT_TRUE(replay.loadBytes(bytes, "headless")) << replay.error();
    Application windowed;
    windowed.input.liveMouse = [] { return WindowMouse{{10, 10}, 1}; };
    ButtonScene scene(windowed);
    scene.button->setPosition(0, 0);
    windowed.startReplay(&replay);
    while (!replay.finished() && !replay.failed()) {
        EXPECT_EQ(scene.tick().state, ButtonNode::Default);
    }
    EXPECT_FALSE(replay.failed()) << replay.error();
    windowed.stopReplay();
}

} // namespace
