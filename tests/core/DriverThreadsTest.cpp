// The test programs set the graphics driver to start no threads of its own
// (support/GraphicsDriverSettings.cpp), so that a test's process holds only its own threads.
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/scene/NodeFactory.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zeph {
namespace {

// The names of the threads this process has now.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    // Linux gives each live thread a directory here, and its comm file holds the thread's name. A
    // thread that ends before its file is opened still adds an empty name, so the size counts the
    // entries listed.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

TEST(DriverThreadsTest, AWindowLightsAndARenderTextureStartNoThreads) {
    const std::vector<std::string> before = threadNames();
    ASSERT_EQ(before.size(), 1u) << "the test starts with one thread";
    {
        WorkingDirectory sources(ZEPH_SOURCE_DIR);
        FakeTickClock clock;
        Application app{&clock};
        auto world = std::make_unique<World>(&app);
        Json::Value settings =
            parseJson(R"({"gravity": [0, 5], "light": {"ambient": [40, 40, 60]}})");
        ASSERT_TRUE(world->load(settings));
        // The box centre is about 63 from the light (20 across, 60 down), well inside the radius
        // of 150, so the light has a body within its reach.
        Json::Value children = parseJson(R"([
            {"type": "light", "position": [300, 200], "radius": 150},
            {"position": [320, 260], "body": {"type": "static",
                "shapes": [{"type": "box", "width": 40, "height": 40}]}}
        ])");
        ASSERT_TRUE(loadChildren(children, world.get()));
        app.root = world.get();
        ASSERT_TRUE(app.window.setActive(true));
        sf::Clock frameClock;
        for (int i = 0; i < 3; ++i) {
            app.runTick();
            app.renderFrame(frameClock);
        }
        sf::RenderTexture texture;
        ASSERT_TRUE(texture.create(64, 64));
        texture.clear(sf::Color::Red);
        texture.display();

        // Taken while the window and the texture are both alive, since threads tied to a graphics
        // context could be gone once it is destroyed.
        const std::vector<std::string> drawing = threadNames();
        EXPECT_EQ(drawing, before)
            << "the graphics driver started threads of its own; the tests need "
               "LP_NUM_THREADS=0 and MESA_SHADER_CACHE_DISABLE=true "
               "(support/GraphicsDriverSettings.cpp)";
        // The world is declared after the application and so destroyed before it; without this the
        // application would be torn down with a root pointing at a dead world.
        app.root = nullptr;
    }
    // By now the block has destroyed the texture, world and window, so a thread left behind by
    // their teardown would show here.
    EXPECT_EQ(threadNames(), before);
}

} // namespace
} // namespace zeph
