#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/nodes/LightingPass.h"
#include "engine/scene/NodeFactory.h"
#include "support/CloseRequest.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <atomic>
#include <box2d/box2d.h>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zeph;

namespace {

// Counts its updates (logic thread) and draws (render thread).
class CountingNode : public Node {
public:
    CountingNode(World* world, std::atomic<int>* destroyed) : Node(world), destroyed(destroyed) {}
    ~CountingNode() override { ++*destroyed; }
    void updateSelf(sf::Time) override { ++updates; }
    void drawSelf(sf::RenderTarget&, sf::RenderStates, float) override { ++draws; }
    std::atomic<int> updates{0};
    std::atomic<int> draws{0};
    std::atomic<int>* destroyed;
};

TEST(ApplicationRunTest, BothThreadsRunTheTreeUntilTheWindowIsClosed) {
    std::atomic<int> destroyed{0};
    Application app;
    app.title = "Zeph - Title tbd";
    auto* world = new World(&app);
    world->physics->SetGravity({0, 10});
    auto* parent = new CountingNode(world, &destroyed);
    world->addChild(parent);
    auto* falling = new CountingNode(world, &destroyed);
    parent->addChild(falling);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.userData.pointer = reinterpret_cast<uintptr_t>(falling);
    falling->body = world->physics->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    falling->body->CreateFixture(&circle, 1.f);
    // A node that removes itself while both threads run.
    auto* shortLived = new CountingNode(world, &destroyed);
    shortLived->lifetime = 0.05f;
    world->addChild(shortLived);
    app.root = world;

    const sf::WindowHandle handle = app.window.getSystemHandle();
    bool closeRequested = false;
    auto watch = [&] {
        ASSERT_TRUE(waitFor([&] { return falling->draws > 10 && falling->updates > 10; }));
        ASSERT_TRUE(waitFor([&] { return destroyed == 1; }));
        closeRequested = sendCloseRequest(handle);
        EXPECT_TRUE(closeRequested);
    };
    std::thread user([&] {
        watch();
        // A failed step returns early: stop the run so that the failure is reported.
        if (!closeRequested) {
            app.running = false;
        }
    });
    app.run();
    user.join();

    EXPECT_FALSE(app.running);
    EXPECT_FALSE(app.window.isOpen());
    EXPECT_EQ(app.root.load(), world) << "the application does not delete its scene";
    EXPECT_GT(falling->bodyPosition.y, 0.f);
    EXPECT_EQ(parent->updates.load(), falling->updates.load());
    delete world;
    EXPECT_EQ(destroyed, 3);
}

// Swaps in a fresh scene every few ticks while the render thread keeps drawing. Each scene also
// draws a sprite, a light and its blurred light map, so every scene owns graphics resources of
// its own that go when it is deleted on the logic thread.
class SceneSwappingApplication : public Application {
public:
    explicit SceneSwappingApplication(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    void onTick() override {
        if (++ticks % 5 == 0 && swaps < 6) {
            ++swaps;
            latest = makeScene();
            setScene(latest);
        }
        // Stop once the last scene is installed and its short-lived node has gone, however many
        // ticks the blank frame took to be drawn.
        if (swaps == 6 && root.load() == latest && latest->children.size() == 3) {
            running = false;
        }
    }
    World* makeScene() {
        auto* world = new World(this);
        auto* node = new CountingNode(world, destroyed);
        node->lifetime = 0.02f;
        world->addChild(node);
        world->addChild(new CountingNode(world, destroyed));
        Json::Value drawn = parseJson(R"([
            {"type": "sprite", "position": [300, 200],
             "sprite": {"texture": "assets/images/background.png"}},
            {"type": "light", "position": [300, 200], "radius": 150}
        ])");
        EXPECT_TRUE(loadChildren(drawn, world));
        return world;
    }
    std::atomic<int>* destroyed;
    World* latest = nullptr;
    int ticks = 0;
    int swaps = 0;
};

TEST(ApplicationRunTest, ScenesSwappedWhileRenderingAreDeletedOnlyAfterTheBlankFrame) {
    WorkingDirectory sources(ZEPH_SOURCE_DIR);
    std::atomic<int> destroyed{0};
    SceneSwappingApplication app(&destroyed);
    app.root = app.makeScene();
    ASSERT_TRUE(static_cast<World*>(app.root.load())->lighting->blurReady) << "shaders not found";
    app.run();
    EXPECT_EQ(app.swaps, 6);
    // Six old scenes went, each with its two nodes; the last scene is still the root and has
    // lost its short-lived node.
    EXPECT_EQ(destroyed, 13);
    ASSERT_NE(app.root.load(), nullptr);
    delete app.root.load();
    EXPECT_EQ(destroyed, 14);
}

} // namespace

// Records the thread that destroys it.
class RecordingTexture : public sf::RenderTexture {
public:
    explicit RecordingTexture(std::atomic<std::thread::id>* destroyedOn)
        : destroyedOn(destroyedOn) {}
    ~RecordingTexture() override { *destroyedOn = std::this_thread::get_id(); }
    std::atomic<std::thread::id>* destroyedOn;
};

// Hands a render texture in from the logic thread once the render thread has drawn a frame
// (on a busy machine it may start well after the first ticks), and stops once the texture has
// been destroyed, or after a minute.
class ReleasingApplication : public Application {
public:
    void onTick() override {
        ++ticks;
        if (!handedOver && frameCount.load() > 0) {
            handedOver = true;
            releaseOnRenderThread(std::make_unique<RecordingTexture>(&destroyedOn));
        }
        if (destroyedOn.load() != std::thread::id() || ticks > 3600) {
            running = false;
        }
    }
    std::atomic<std::thread::id> destroyedOn{};
    bool handedOver = false;
    int ticks = 0;
};

TEST(ApplicationRunTest, RenderTexturesAreReleasedOnTheRenderThreadWhileItRuns) {
    ReleasingApplication app;
    app.run();
    EXPECT_NE(app.destroyedOn.load(), std::thread::id()) << "never destroyed";
    EXPECT_NE(app.destroyedOn.load(), std::this_thread::get_id())
        << "destroyed on the logic thread";

    // Without a render thread there is no other place to go: destroyed at once.
    std::atomic<std::thread::id> destroyedOn{};
    app.releaseOnRenderThread(std::make_unique<RecordingTexture>(&destroyedOn));
    EXPECT_EQ(destroyedOn.load(), std::this_thread::get_id());
}
