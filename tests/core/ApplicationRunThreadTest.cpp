#include "engine/core/Application.h"
#include "engine/core/World.h"

#include <X11/Xlib.h>
#include <atomic>
#include <box2d/box2d.h>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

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

// Sends the window the close request a window manager sends when the user closes it.
void requestClose(sf::WindowHandle window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

bool waitFor(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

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
    std::thread user([&] {
        ASSERT_TRUE(waitFor([&] { return falling->draws > 10 && falling->updates > 10; }));
        ASSERT_TRUE(waitFor([&] { return destroyed == 1; }));
        requestClose(handle);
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

} // namespace
