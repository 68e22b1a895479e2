// ListenerRegistration keeps a key or mouse listener in an application's list while it lives:
// presses handed to a headless application reach the listeners registered at the time, in
// list order with the ones added by hand, and none after its registration is gone, moved
// away or reset, even when that happens during the dispatch.
#include "engine/core/input/ListenerRegistration.h"
#include "engine/core/Application.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace zeph;

namespace {

using Log = std::vector<std::string>;

class Named : public KeyListener, public MouseListener {
public:
    Named(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void keyPressed(const sf::Event::KeyEvent&) override { log.push_back(name + " key"); }
    void mouseButtonPressed(const sf::Event::MouseButtonEvent&) override {
        log.push_back(name + " mouse");
    }

private:
    Log& log;
    std::string name;
};

sf::Event keyPress() {
    sf::Event event;
    event.type = sf::Event::KeyPressed;
    event.key = {sf::Keyboard::Space, false, false, false, false};
    return event;
}

sf::Event mousePress() {
    sf::Event event;
    event.type = sf::Event::MouseButtonPressed;
    event.mouseButton = {sf::Mouse::Left, 10, 10};
    return event;
}

class ListenerRegistrationTest : public ::testing::Test {
protected:
    Log pressBoth() {
        log.clear();
        app.handleEvent(keyPress());
        app.handleEvent(mousePress());
        return log;
    }

    Application app{nullptr, Application::Display::Headless};
    Log log;
};

TEST_F(ListenerRegistrationTest, EachListJoinsInOrderAndIsLeftWhenTheRegistrationGoes) {
    Named byHand(log, "hand");
    Named registered(log, "reg");
    app.keyListeners.push_back(&byHand);
    app.mouseListeners.push_back(&byHand);
    {
        ListenerRegistration key(app, static_cast<KeyListener&>(registered));
        ListenerRegistration mouse(app, static_cast<MouseListener&>(registered));
        EXPECT_TRUE(key.registered());
        EXPECT_EQ(pressBoth(), (Log{"hand key", "reg key", "hand mouse", "reg mouse"}));
    }
    EXPECT_EQ(pressBoth(), (Log{"hand key", "hand mouse"}));
    EXPECT_EQ(app.keyListeners.size(), 1u);
    EXPECT_EQ(app.mouseListeners.size(), 1u);
    app.keyListeners.remove(&byHand);
    app.mouseListeners.remove(&byHand);
}

TEST_F(ListenerRegistrationTest, AMovedRegistrationKeepsOneEntryAndResetTakesItOut) {
    Named first(log, "first");
    Named second(log, "second");
    ListenerRegistration moved(app, static_cast<KeyListener&>(first));
    ListenerRegistration target(std::move(moved));
    EXPECT_FALSE(moved.registered());
    EXPECT_TRUE(target.registered());
    EXPECT_EQ(pressBoth(), (Log{"first key"}));

    // Assigning drops the registration held before.
    target = ListenerRegistration(app, static_cast<KeyListener&>(second));
    EXPECT_EQ(pressBoth(), (Log{"second key"}));
    target.reset();
    target.reset();
    EXPECT_FALSE(target.registered());
    EXPECT_TRUE(pressBoth().empty());
    EXPECT_TRUE(app.keyListeners.empty());
}

// A listener that, on its first press, drops another listener's registration.
class Dropper : public KeyListener {
public:
    explicit Dropper(std::unique_ptr<ListenerRegistration>& victim) : victim(victim) {}
    void keyPressed(const sf::Event::KeyEvent&) override { victim.reset(); }

private:
    std::unique_ptr<ListenerRegistration>& victim;
};

TEST_F(ListenerRegistrationTest, ARegistrationDroppedDuringADispatchIsNotCalledAfterwards) {
    Named later(log, "later");
    std::unique_ptr<ListenerRegistration> laterRegistration;
    Dropper dropper(laterRegistration);
    ListenerRegistration first(app, dropper);
    laterRegistration =
        std::make_unique<ListenerRegistration>(app, static_cast<KeyListener&>(later));
    EXPECT_TRUE(pressBoth().empty());
    EXPECT_EQ(app.keyListeners.size(), 1u);
}

} // namespace
