/*
 * Loads scene files through both forms of loadScene, with an application argument (null here) and
 * without one. A table of small files checks whether a scene comes back, how many children it has
 * and what is written to stderr. A second test then ticks a scene that has no application and
 * expects its body to fall.
 */
#include "engine/core/LoadScene.h"
#include "engine/core/World.h"
#include "nodes/NodeTestFiles.h"
#include "support/TestSupport.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace zeph;

namespace {

// A root whose load fails when its description asks it to.
class PickyWorld : public World {
public:
    explicit PickyWorld(Application* application) : World(application) {}
    // The base load runs first, so a refused description has already been applied to the world;
    // only the result turns false.
    bool load(Json::Value& json) override { return World::load(json) && !json.isMember("refuse"); }
};

TEST(LoadSceneTest, EachStepGivesItsMessageAndResult) {
    struct Case {
        const char* name;
        const char* text; // null: no file
        bool built;
        std::size_t children;
        const char* message; // "" for none; otherwise a part of the output
    };
    // In "not an object" the 1 and the "x" are dropped with one message each and the object
    // between them is kept, hence one child and a scene that still loads. "refused" fails without
    // a message, although its children are valid.
    const Case cases[] = {
        {"missing", nullptr, false, 0, "missing.json"},
        {"unparsable", "{ \"children\": [", false, 0, "Couldn't parse config"},
        {"refused", R"({"refuse": true, "children": [{}]})", false, 0, ""},
        {"plain", R"({"children": [{}, {"identifier": "b"}]})", true, 2, ""},
        {"not an array", R"({"children": {"identifier": "a"}})", true, 0, ""},
        {"not an object", R"({"children": [1, {"identifier": "a"}, "x"]})", true, 1,
         "Child has to be object\nChild has to be object\n"},
        {"no children", R"({"gravity": [0, 1]})", true, 0, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".json";
        const std::string path = c.text != nullptr ? dir.write(file, c.text) : dir.file(file);
        // Made anew for each case, so output from one case cannot satisfy or spoil the next.
        StderrCapture capture;
        std::unique_ptr<PickyWorld> scene = zeph::loadScene<PickyWorld>(nullptr, path);
        EXPECT_EQ(scene != nullptr, c.built);
        // An empty string is found in any text, so the search below would pass whatever was
        // printed; silence needs an exact comparison.
        if (std::string(c.message).empty()) {
            EXPECT_EQ(capture.text(), "");
        } else {
            EXPECT_NE(capture.text().find(c.message), std::string::npos) << capture.text();
        }
        if (scene) {
            EXPECT_EQ(scene->children.size(), c.children);
            EXPECT_EQ(scene->sourceFile, path);
            EXPECT_EQ(scene->application, nullptr);
        }
    }
}

TEST(LoadSceneTest, TheFormWithoutAnApplicationBuildsAWorldRunWithoutOne) {
    TempDir dir;
    const std::string path = dir.write("scene.json", R"({"gravity": [0, 10], "children": [
        {"identifier": "box", "body": {"type": "dynamic",
         "shapes": [{"type": "box", "width": 10, "height": 10, "density": 1}]}}]})");
    std::unique_ptr<World> scene = zeph::loadScene<World>(path);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->application, nullptr);
    // With no application to ask, the size is zero, the view is empty and keys read as not held.
    EXPECT_EQ(scene->sceneSize(), sf::Vector2u(0, 0));
    EXPECT_FALSE(scene->logicView().has_value());
    EXPECT_FALSE(scene->keyHeld(sf::Keyboard::Up));
    Node* box = scene->findChild("box");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->body, nullptr);
    // Sixty ticks of 1/60 s make one second. Box2D updates velocity before position, so sixty such
    // steps give 10 x 1830 / 3600, about 5.08 m; the bound of 1 only asks for a clear fall.
    for (int i = 0; i < 60; ++i) {
        scene->update(sf::seconds(1.f / 60));
    }
    EXPECT_GT(box->body->GetPosition().y, 1.f) << "a second of gravity 10 moves it 5 m";
}

} // namespace
