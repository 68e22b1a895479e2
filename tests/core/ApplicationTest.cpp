/*
 * Drives an application's logic loop, scene changes and event handling on a single thread, with a
 * fake clock in place of real time. Timing tests run logicLoop until the tick hook stops it, while
 * scene tests step runTick and renderFrame by hand, so that the time between retiring a scene and
 * deleting it can be observed. Scenes write their drawing and destruction to a shared journal,
 * whose order is then compared. Other tests pass made-up events to handleEvent or follow a chosen
 * view size to the window, the view and the world.
 */
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "support/RecordingNode.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zeph;

namespace {

// An application whose ticks a test can watch, stop, and make "slow".
class TestApplication : public Application {
public:
    explicit TestApplication(TickClock* clock) : Application(clock) {}
    using Application::logicLoop;
    // The count goes up before the hook runs, so work sees 1 in the first tick. Clearing running
    // does not cut the tick short: the loop still paces it, so 60 ticks can give 60 sleeps.
    void onTick() override {
        ++ticks;
        if (work) {
            work(ticks);
        }
        if (ticks >= stopAfter) {
            running = false;
        }
    }
    int ticks = 0;
    int stopAfter = 1;
    std::function<void(int)> work;
};

class ApplicationTest : public ::testing::Test {
protected:
    // Declared before the application, which is given its address, so that it is built first and
    // destroyed later.
    FakeTickClock clock;
    TestApplication app{&clock};
    Journal journal;
};

// Counts its updates and the step they were given.
class TickCounter : public Node {
public:
    TickCounter() : Node(nullptr) {}
    void updateSelf(sf::Time dt) override {
        ++updates;
        total += dt;
    }
    int updates = 0;
    sf::Time total;
};

TEST_F(ApplicationTest, StartsAsTheWindowTheGameExpects) {
    EXPECT_EQ(app.window.getSize(), sf::Vector2u(1024, 576));
    EXPECT_EQ(app.root.load(), nullptr);
    EXPECT_TRUE(app.running);
    EXPECT_TRUE(app.focused);
    EXPECT_EQ(app.clearColor, sf::Color::White);
    EXPECT_EQ(Application::step, sf::microseconds(16666));
}

// The pace follows sixtieths of a whole second instead of adding up the rounded step: 59 ticks end
// at 983333 microseconds and 60 at exactly one second, while the scene's 60 steps of 16666 add up
// to 999960.
TEST_F(ApplicationTest, IdleTicksArePacedToSixtyPerRealSecondAndTheTitleShowsTheRates) {
    TickCounter scene;
    app.root = &scene;
    app.title = "Zeph - Title tbd";
    // logicLoop alone draws nothing, so the frame count for the title is set by hand.
    app.frameCount = 60;
    app.stopAfter = 60;
    std::string titleBeforeLastTick = "unset";
    sf::Time timeBeforeLastTick;
    // The hook runs before the tick's own sleep, so in tick 60 the clock stands at the end of the
    // 59th sleep.
    app.work = [&](int tick) {
        if (tick == 60) {
            titleBeforeLastTick = app.shownTitle();
            timeBeforeLastTick = clock.current;
        }
    };
    app.logicLoop();
    EXPECT_EQ(titleBeforeLastTick, "") << "no title before a whole second has passed";
    EXPECT_EQ(timeBeforeLastTick, sf::microseconds(983333));
    EXPECT_EQ(clock.current, sf::seconds(1));
    EXPECT_EQ(clock.sleepCount, 60);
    EXPECT_EQ(app.shownTitle(), "Zeph - Title tbd   60 FPS 60 TPS");
    EXPECT_EQ(app.tickCount, 0);
    EXPECT_EQ(app.frameCount, 0);
    EXPECT_EQ(scene.updates, 60);
    EXPECT_EQ(scene.total, Application::step * sf::Int64(60));
}

// The sleep shrinks by the work done: the third tick starts at 33333, works until 37333 and sleeps
// 12667 microseconds to reach 50000.
TEST_F(ApplicationTest, EveryTickSleepsWhatIsLeftOfItsSixtiethOfASecond) {
    app.stopAfter = 3;
    app.work = [&](int) { clock.advance(sf::milliseconds(4)); };
    app.logicLoop();
    EXPECT_EQ(clock.sleepCount, 3);
    EXPECT_EQ(clock.current, sf::microseconds(50000));
    EXPECT_EQ(clock.lastSleep, sf::microseconds(50000 - 33333 - 4000));
}

TEST_F(ApplicationTest, ASlowTickIsFollowedAtOnceWithoutCatchingUp) {
    TickCounter scene;
    app.root = &scene;
    app.stopAfter = 5;
    app.work = [&](int tick) {
        if (tick == 2) {
            clock.advance(sf::milliseconds(50));
        }
    };
    app.logicLoop();
    // Tick 1 sleeps, tick 2 overruns and does not sleep, ticks 3 to 5 each take a full
    // sixtieth again instead of hurrying to make up for the lost time.
    EXPECT_EQ(clock.sleepCount, 4);
    // Tick 1 ends at 16666, tick 2 adds its 50000 of work, and three full sixtieths add another
    // 50000, which makes 116666.
    EXPECT_EQ(clock.current, sf::microseconds(16666 + 50000 + 50000));
    EXPECT_EQ(scene.updates, 5);
    EXPECT_EQ(scene.total, Application::step * sf::Int64(5));
}

// Ten ticks of 100 ms fill one second without a sleep, so the title reads 10 TPS. No frame was
// rendered, hence 0 FPS.
TEST_F(ApplicationTest, TitleCountsCoverOneSecondAfterSlowTicks) {
    app.title = "T";
    app.stopAfter = 10;
    app.work = [&](int) { clock.advance(sf::milliseconds(100)); };
    app.logicLoop();
    EXPECT_EQ(app.shownTitle(), "T   0 FPS 10 TPS");
    EXPECT_EQ(clock.sleepCount, 0);
}

// With no scene on show there is none that a frame could still be drawing, so no blank frame is
// needed. The test deletes the installed scene itself.
TEST_F(ApplicationTest, SetSceneWithoutRootInstallsAtOnce) {
    auto* scene = new RecordingNode(nullptr, "scene", &journal);
    app.setScene(scene);
    EXPECT_EQ(app.root.load(), scene);
    delete scene;
}

// The switch takes three steps: setScene makes the transition the root, renderFrame marks it as
// drawn, and the next runTick installs the new scene and deletes the old one. Deleting earlier
// could free nodes that a frame in progress still uses.
TEST_F(ApplicationTest, SetSceneShowsOneBlankFrameThenSwapsAndDeletesTheOldScene) {
    auto* oldScene = new RecordingNode(nullptr, "old", &journal);
    auto* newScene = new RecordingNode(nullptr, "new", &journal);
    app.root = oldScene;
    app.setScene(newScene);
    EXPECT_EQ(app.root.load(), &app.transition);

    // Until the transition has been drawn, the old scene lives on.
    app.runTick();
    EXPECT_EQ(app.root.load(), &app.transition);
    EXPECT_TRUE(journal.lines.empty());

    // renderFrame runs on the test's own thread here, which needs the window's OpenGL context to
    // be current before it draws.
    ASSERT_TRUE(app.window.setActive(true));
    sf::Clock frameClock;
    app.renderFrame(frameClock);
    EXPECT_TRUE(app.transition.drawn);
    EXPECT_TRUE(journal.lines.empty()) << "the blank frame draws neither scene";

    app.runTick();
    EXPECT_EQ(app.root.load(), newScene);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"~old"});
    app.renderFrame(frameClock);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"~old", "draw new", "after new"}));
    delete newScene;
}

// A second request changes just the scene to come; the one on show stays the old scene. The first
// replacement, never shown, is deleted after the old scene once the blank frame is out.
TEST_F(ApplicationTest, SetSceneWhileASwitchIsPendingReplacesTheSceneNotYetShown) {
    auto* current = new RecordingNode(nullptr, "current", &journal);
    auto* first = new RecordingNode(nullptr, "first", &journal);
    auto* second = new RecordingNode(nullptr, "second", &journal);
    app.root = current;
    app.setScene(first);
    app.setScene(second);
    EXPECT_TRUE(journal.lines.empty()) << "nothing is deleted before the blank frame";
    EXPECT_EQ(app.transition.oldScene, current);
    EXPECT_EQ(app.transition.newScene, second);
    app.transition.drawn = true;
    app.runTick();
    EXPECT_EQ(app.root.load(), second);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"~current", "~first"}));
    delete second;
}

// A dead root goes through the same transition as a replaced scene but has no successor, so the
// root ends up null. One runTick retires the scene, and another after the blank frame deletes it.
TEST_F(ApplicationTest, ADeadRootIsRetiredAfterABlankFrameAndLeavesNoRoot) {
    auto* scene = new RecordingNode(nullptr, "scene", &journal);
    app.root = scene;
    scene->dead = true;
    app.runTick();
    EXPECT_EQ(app.root.load(), &app.transition);
    EXPECT_TRUE(journal.lines.empty()) << "not deleted while it may still be drawn";
    app.transition.drawn = true;
    app.runTick();
    EXPECT_EQ(app.root.load(), nullptr);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"~scene"});
}

TEST_F(ApplicationTest, WithoutRootFramesAreStillCounted) {
    ASSERT_TRUE(app.window.setActive(true));
    sf::Clock frameClock;
    app.renderFrame(frameClock);
    app.renderFrame(frameClock);
    EXPECT_EQ(app.frameCount, 2);
}

// Notes the keys it receives and, with leaveOnCall, takes itself off the application's list from
// within the call, so the dispatch has to cope with losing the entry it is visiting.
struct RecordingKeyListener : KeyListener {
    explicit RecordingKeyListener(Application& app, bool leaveOnCall = false)
        : app(app), leaveOnCall(leaveOnCall) {}
    void keyPressed(const sf::Event::KeyEvent& event) override {
        keys.push_back(event.code);
        if (leaveOnCall) {
            app.keyListeners.remove(this);
        }
    }
    Application& app;
    bool leaveOnCall;
    std::vector<sf::Keyboard::Key> keys;
};

struct RecordingMouseListener : MouseListener {
    void mouseButtonPressed(const sf::Event::MouseButtonEvent& event) override {
        buttons.push_back(event.button);
    }
    std::vector<sf::Mouse::Button> buttons;
};

sf::Event keyEvent(sf::Keyboard::Key code) {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = {code, false, false, false, false};
    return event;
}

// For events that carry no data, such as a change of focus: the event's other members stay unset
// and must not be read.
sf::Event simpleEvent(sf::Event::EventType type) {
    sf::Event event;
    event.type = type;
    return event;
}

// A listener that leaves during its call does not keep the next one from getting the same key.
// Keys that arrive without focus are dropped, not held back: Left is sent while focus is lost, so
// the staying listener ends with Right and Up.
TEST_F(ApplicationTest, KeysReachListenersInOrderOnlyWhileFocused) {
    RecordingKeyListener leaving(app, true);
    RecordingKeyListener staying(app);
    app.keyListeners = {&leaving, &staying};

    app.handleEvent(keyEvent(sf::Keyboard::Right));
    EXPECT_EQ(leaving.keys, std::vector<sf::Keyboard::Key>{sf::Keyboard::Right});
    EXPECT_EQ(staying.keys, std::vector<sf::Keyboard::Key>{sf::Keyboard::Right});
    EXPECT_EQ(app.keyListeners, std::list<KeyListener*>{&staying});

    app.handleEvent(simpleEvent(sf::Event::LostFocus));
    app.handleEvent(keyEvent(sf::Keyboard::Left));
    EXPECT_EQ(staying.keys.size(), 1u);

    app.handleEvent(simpleEvent(sf::Event::GainedFocus));
    app.handleEvent(keyEvent(sf::Keyboard::Up));
    EXPECT_EQ(staying.keys,
              (std::vector<sf::Keyboard::Key>{sf::Keyboard::Right, sf::Keyboard::Up}));
}

// The listeners of one event are those registered when it arrives: one added during the
// dispatch is first called for the next event, one removed before its turn is not called (it
// may already be gone), and the others keep their order.
TEST_F(ApplicationTest, ListenersAddedOrRemovedDuringADispatchTakeEffectFromTheNextEvent) {
    struct Changing : KeyListener {
        std::vector<std::string>* calls = nullptr;
        std::string name;
        std::function<void()> onCall;
        void keyPressed(const sf::Event::KeyEvent&) override {
            calls->push_back(name);
            if (onCall) {
                onCall();
            }
        }
    };
    std::vector<std::string> calls;
    Changing first, second, third, added, addedAgain;
    for (auto* entry : {&first, &second, &third, &added, &addedAgain}) {
        entry->calls = &calls;
    }
    first.name = "first";
    second.name = "second";
    third.name = "third";
    added.name = "added";
    addedAgain.name = "addedAgain";
    // The first adds a listener and removes the third; the added one adds another in turn,
    // as a listener registering a copy of itself on every call would.
    bool firstCalled = false;
    first.onCall = [&] {
        // The first listener is called again for the second event; without this flag it would
        // register the added listener twice and the final list would be longer.
        if (!firstCalled) {
            firstCalled = true;
            app.keyListeners.push_back(&added);
            app.keyListeners.remove(&third);
        }
    };
    added.onCall = [&] { app.keyListeners.push_back(&addedAgain); };
    app.keyListeners = {&first, &second, &third};

    app.handleEvent(keyEvent(sf::Keyboard::A));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(app.keyListeners, (std::list<KeyListener*>{&first, &second, &added}));

    calls.clear();
    app.handleEvent(keyEvent(sf::Keyboard::B));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
    EXPECT_EQ(app.keyListeners, (std::list<KeyListener*>{&first, &second, &added, &addedAgain}));
    // The listeners are locals and go before the fixture's application does, so their pointers are
    // taken out of its list.
    app.keyListeners.clear();
}

TEST_F(ApplicationTest, MouseButtonsReachListenersOnlyWhileFocused) {
    RecordingMouseListener listener;
    app.mouseListeners = {&listener};
    sf::Event press;
    press.type = sf::Event::MouseButtonPressed;
    press.mouseButton = {sf::Mouse::Right, 10, 20};
    app.handleEvent(press);
    app.handleEvent(simpleEvent(sf::Event::LostFocus));
    app.handleEvent(press);
    EXPECT_EQ(listener.buttons, std::vector<sf::Mouse::Button>{sf::Mouse::Right});
}

// A resize event leaves the view at 1024 by 576, so the scene keeps its extent whatever shape the
// window takes.
TEST_F(ApplicationTest, CloseRequestStopsTheLoopsAndResizingChangesNothing) {
    sf::Event resize;
    resize.type = sf::Event::Resized;
    resize.size = {500, 300};
    app.handleEvent(resize);
    EXPECT_TRUE(app.running);
    EXPECT_EQ(app.window.getView().getSize(), sf::Vector2f(1024, 576));
    app.handleEvent(simpleEvent(sf::Event::Closed));
    EXPECT_FALSE(app.running);
}

// The view keeps the chosen size, and its viewport is centred in the window with the shape
// preserved. For 800x600 in a 1600x600 window the height fits exactly, so the view takes half the
// width and leaves a quarter free on either side; 480x640 in 480x1280 does the same vertically.
TEST(ApplicationViewSizeTest, TheWindowTheViewAndTheNodesTakeTheChosenSize) {
    struct Case {
        sf::Vector2u size;
        // A window of the other shape, and the part of it the view then takes.
        sf::Vector2u resized;
        sf::FloatRect viewport;
    };
    const Case cases[] = {
        {{800, 600}, {1600, 600}, {0.25f, 0.f, 0.5f, 1.f}},
        {{480, 640}, {480, 1280}, {0.f, 0.25f, 1.f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y);
        const sf::Vector2f extent(c.size);
        FakeTickClock clock;
        Application app(c.size, &clock);
        EXPECT_EQ(app.viewSize(), c.size);
        EXPECT_EQ(app.window.getSize(), c.size);
        EXPECT_EQ(app.sceneView().getSize(), extent);
        EXPECT_EQ(app.window.getView().getSize(), extent);
        EXPECT_EQ(app.window.getView().getCenter(), extent / 2.f);
        World world(&app);
        EXPECT_EQ(world.sceneSize(), c.size);
        app.windowResized(c.resized);
        EXPECT_EQ(app.sceneView().getSize(), extent);
        EXPECT_EQ(app.sceneView().getViewport(), c.viewport);
    }
}

TEST(ApplicationViewSizeTest, TheGameAndApplicationsMadeWithoutOneShow1024By576) {
    FakeTickClock clock;
    Application app(&clock, Application::Display::Headless);
    EXPECT_EQ(Application::defaultViewSize, sf::Vector2u(1024, 576));
    EXPECT_EQ(app.viewSize(), Application::defaultViewSize);
    EXPECT_EQ(app.sceneView().getSize(), sf::Vector2f(1024, 576));
}

TEST(ApplicationViewSizeTest, AHeadlessApplicationReportsItsChosenView) {
    FakeTickClock clock;
    Application app(sf::Vector2u(800, 600), &clock, Application::Display::Headless);
    EXPECT_FALSE(app.window.exists());
    EXPECT_EQ(app.window.getView().getSize(), sf::Vector2f(800, 600));
    World world(&app);
    EXPECT_EQ(world.sceneSize(), sf::Vector2u(800, 600));
}

// A zero on either side is enough to refuse the size, and the default then replaces both sides:
// 800x0 becomes 1024x576, not 800x576.
TEST(ApplicationViewSizeTest, ASizeWithoutAreaIsRefusedWithOneLine) {
    const sf::Vector2u refused[] = {{0, 576}, {800, 0}, {0, 0}};
    for (const sf::Vector2u size : refused) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        // Opened before the application is built, so that the line written during construction is
        // caught. Comparing the whole text also rules out a second line.
        StderrCapture capture;
        FakeTickClock clock;
        Application app(size, &clock, Application::Display::Headless);
        EXPECT_EQ(app.viewSize(), Application::defaultViewSize);
        EXPECT_EQ(app.sceneView().getSize(), sf::Vector2f(1024, 576));
        EXPECT_EQ(capture.text(), "View size " + std::to_string(size.x) + "x" +
                                      std::to_string(size.y) + " has no area; using 1024x576\n");
    }
}

TEST(FunctionKeyListenerTest, ForwardsToItsFunction) {
    sf::Keyboard::Key seen = sf::Keyboard::Unknown;
    FunctionKeyListener listener([&](const sf::Event::KeyEvent& event) { seen = event.code; });
    // The listener is called directly, so neither an application nor its focus plays a part here.
    listener.keyPressed(keyEvent(sf::Keyboard::W).key);
    EXPECT_EQ(seen, sf::Keyboard::W);
}

} // namespace
