/*
 * Drives an object placer with mouse buttons and keys and checks the nodes it holds, the nodes it
 * commits and the out.json it writes. A right click commits the held object and holds a new one,
 * so a test that wants an object in the saved document clicks right at least twice. Most tests
 * call the placer directly through the fixture's helpers; the last one sends window events through
 * an application instead. Nodes that are dropped or swapped out are only marked dead at first and
 * leave the scene in a later world update, which is why some checks follow a tick.
 */
#include "engine/editor/ObjectPlacer.h"
#include "editor/PlacerTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/core/files/FileReplace.h"
#include "engine/scene/NodeFactory.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <box2d/box2d.h>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace zeph;

namespace {

using Key = sf::Keyboard::Key;
namespace fs = std::filesystem;

// What a save writes when nothing is committed. The text ends in two line breaks because the save
// adds one after the styled document.
const char* const emptyDocumentText = "{\n   \"children\" : []\n}\n\n";

// Runs in a scratch working directory holding copies of the object files, with a World
// (without application) whose placer is made through the factory like any scene node.
class ObjectPlacerTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the scratch folder already exists when the
    // copies are made.
    ObjectPlacerTest() {
        scratch.copyFixtures(
            {"crate.json", "ball.json", "a.json", "b.json", "c.json", "fleeting.json"});
    }

    // Splices `objects` into the description as raw JSON, so a caller can close the list and add
    // further keys after it. A second call adds another placer to the same world and points
    // `placer` at the new one; the helpers below then reach only that one, and its document starts
    // empty.
    ObjectPlacer& makePlacer(const std::string& objects) {
        Json::Value description =
            parseJson(R"({"type": "objectPlacer", "objects": )" + objects + "}");
        Node* node = createNode(&world, description);
        placer = dynamic_cast<ObjectPlacer*>(node);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_NE(placer, nullptr);
        world.addChild(node);
        return *placer;
    }

    void click(sf::Mouse::Button button, float x, float y) { placer->pressButton(button, {x, y}); }
    // The mouse is at (0, 0) for these presses. That matters when Add or Subtract is pressed with
    // nothing held, since the new object is then placed at the mouse.
    void press(Key key) { placer->pressKey(key, {0, 0}); }
    void press(const std::vector<Key>& keys) {
        for (Key key : keys) {
            press(key);
        }
    }
    // Presses S and returns what was printed on standard output.
    std::string pressSave() {
        // GoogleTest allows one capture of standard output at a time, so this must not be called
        // while another is running.
        testing::internal::CaptureStdout();
        press(Key::S);
        return testing::internal::GetCapturedStdout();
    }
    void tick() { world.update(sf::seconds(1.0f / 60)); }

    static std::string expected(const std::string& name) {
        return fileContent(ScratchFolder::placerFixture(name));
    }
    // The relative name resolves inside the scratch folder. A missing file reads as "", so a save
    // that never happened shows up as a text mismatch.
    static std::string outJson() { return fileContent("out.json"); }

    ScratchFolder scratch;
    // Needs the scratch folder's path, so it must stay declared after `scratch`. In reverse order
    // of destruction, the old working directory is back before the folder is deleted.
    WorkingDirectory workingDirectory{scratch.path()};
    // Destroyed first, while the scratch folder is still the working directory.
    World world{nullptr};
    // The placer made last. The world it was added to takes it down, so nothing here deletes it.
    ObjectPlacer* placer = nullptr;
};

TEST_F(ObjectPlacerTest, FactoryMakesAPlacerThatReadsOnlyObjects) {
    // The string closes the list early and adds a position, a rotation and an identifier, which
    // the checks below expect to be ignored. The empty name in the list is dropped as well.
    ObjectPlacer& made = makePlacer(R"(["a.json", "", "b.json"], "position": [5, 6],
                                       "rotation": 30, "identifier": "placer")");
    EXPECT_EQ(made.objectFiles, (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_EQ(made.selected, 0);
    EXPECT_EQ(made.getPosition(), sf::Vector2f(0, 0));
    EXPECT_EQ(made.getRotation(), 0.f);
    EXPECT_EQ(made.identifier, "");
    EXPECT_EQ(made.held, nullptr);
    EXPECT_EQ(made.getType(), NodeType::Node);
}

TEST_F(ObjectPlacerTest, ObjectsThatAreNotAListOfNamesGiveNoFiles) {
    const struct {
        const char* objects;
        std::vector<std::string> files;
        // The whole text expected on standard error. The last case has two unusable elements, 3
        // and null, but expects one line in total.
        const char* message;
    } cases[] = {
        {R"("a.json")", {}, "Key 'objects' should be an array of file names, using the default\n"},
        {"null", {}, "Key 'objects' should be an array of file names, using the default\n"},
        {R"([3, "c.json", null])",
         {"c.json"},
         "Key 'objects' should be a string, using the default\n"},
    };
    for (const auto& test : cases) {
        // Made anew in each round, so the exact comparison sees the messages of one placer only.
        StderrCapture stderrCapture;
        ObjectPlacer& made = makePlacer(test.objects);
        EXPECT_EQ(made.objectFiles, test.files) << test.objects;
        EXPECT_EQ(stderrCapture.text(), test.message) << test.objects;
    }
}

TEST_F(ObjectPlacerTest, RightClickTwiceCommitsTheFirstObjectAndHoldsTheSecond) {
    makePlacer(R"(["crate.json"])");
    click(sf::Mouse::Right, 100.2f, 49.7f);
    Node* first = placer->held;
    ASSERT_NE(first, nullptr);
    click(sf::Mouse::Right, 300, 200);
    Node* second = placer->held;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The order counts: the committed object comes before the held one.
    EXPECT_EQ(placer->children, (std::list<Node*>{first, second}))
        << "the committed object stays in the scene";
    EXPECT_EQ(first->getPosition(), sf::Vector2f(100, 50));
    EXPECT_EQ(second->getPosition(), sf::Vector2f(300, 200));
    EXPECT_EQ(second->sourceFile, "crate.json");
    EXPECT_EQ(first->parent, placer);

    EXPECT_EQ(pressSave(), "Successfully saved to out.json\n");
    // Only the first object is in the expected document; the second is still held and therefore
    // not saved.
    EXPECT_EQ(outJson(), expected("two_clicks.expected.json"));
}

struct RotationCase {
    const char* file;
    std::vector<Key> keys;
    // Pasted directly after the position entry, so it starts with the comma that separates the
    // two.
    const char* rotationLine; // "" when the entry has no "rotation"
};

// A plain node's angle wraps into 0 to 360, so one Divide gives 0 - 15 = 345. A node with a body
// keeps the signed angle, so the same key gives about -15. Comma sets the angle back to 0, and an
// angle of 0 is left out of the saved entry.
TEST_F(ObjectPlacerTest, RotationKeysTurnTheHeldObjectOrItsBody) {
    const RotationCase cases[] = {
        {"crate.json", {Key::Multiply}, ",\n         \"rotation\" : 15"},
        {"crate.json", {Key::Divide}, ",\n         \"rotation\" : 345"},
        {"crate.json", {Key::Divide, Key::Divide, Key::Comma}, ""},
        {"crate.json", {Key::Multiply, Key::Divide}, ""},
        // Through radians and back in single precision.
        {"ball.json", {Key::Multiply}, ",\n         \"rotation\" : 14.999999046325684"},
        {"ball.json", {Key::Divide}, ",\n         \"rotation\" : -14.999999046325684"},
        {"ball.json", {Key::Multiply, Key::Comma}, ""},
    };
    for (const RotationCase& test : cases) {
        makePlacer(std::string("[\"") + test.file + "\"]");
        click(sf::Mouse::Right, 100, 50);
        press(test.keys);
        // Commits the turned object so that the save includes it. The new object held at (0, 0)
        // stays out of the file.
        click(sf::Mouse::Right, 0, 0);
        pressSave();
        const std::string expectedText = std::string("{\n   \"children\" : [\n      {\n") +
                                         "         \"childData\" : \"" + test.file + "\",\n" +
                                         "         \"position\" : [ 100, 50 ]" + test.rotationLine +
                                         "\n      }\n   ]\n}\n\n";
        EXPECT_EQ(outJson(), expectedText) << test.file << ", " << test.keys.size() << " keys";
    }
}

TEST_F(ObjectPlacerTest, ARotatedBodyKeepsItsPositionAndTheNodeFollowsIt) {
    makePlacer(R"(["ball.json"])");
    click(sf::Mouse::Right, 100, 50);
    Node* ball = placer->held;
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->body, nullptr);
    press({Key::Multiply, Key::Multiply});
    // One Box2D unit is 80 pixels: 100 / 80 = 1.25 and 50 / 80 = 0.625. Both are exact in binary,
    // so plain equality works, and no tick has run yet that could let the body move.
    EXPECT_EQ(ball->body->GetPosition(), b2Vec2(1.25f, 0.625f));
    EXPECT_NEAR(ball->body->GetAngle(), 30 * b2_pi / 180, 1e-6);
    // The key turns the body; the node's own `bodyRotation`, in degrees, is checked once the world
    // has updated.
    tick();
    EXPECT_NEAR(ball->bodyRotation, 30, 1e-4);
}

TEST_F(ObjectPlacerTest, ArrowKeysMoveTheHeldObjectByOnePixel) {
    // Adds up to one pixel left and one down, as y grows downwards: x is 1 - 2 = -1 and y is 2 - 1
    // = 1, so (100, 50) becomes (99, 51).
    const std::vector<Key> keys = {Key::Down, Key::Down, Key::Right, Key::Up, Key::Left, Key::Left};
    makePlacer(R"(["crate.json", "ball.json"])");
    click(sf::Mouse::Right, 100, 50);
    press(keys);
    EXPECT_EQ(placer->held->getPosition(), sf::Vector2f(99, 51));

    press(Key::Add);
    Node* ball = placer->held;
    ASSERT_NE(ball->body, nullptr);
    EXPECT_EQ(ball->getWorldPosition(), sf::Vector2f(99, 51)) << "swapped in place";
    press(keys);
    // Compared with a small tolerance because a body's position is kept in units of 80 pixels, and
    // 98 / 80 = 1.225 has no exact float value.
    EXPECT_FLOAT_EQ(ball->getWorldPosition().x, 98);
    EXPECT_FLOAT_EQ(ball->getWorldPosition().y, 52);
}

TEST_F(ObjectPlacerTest, KeysWithNothingHeldOnlySaveOrCycle) {
    makePlacer(R"(["crate.json"])");
    // Add and Subtract are left out on purpose: with nothing held they would place an object.
    press({Key::Down, Key::Multiply, Key::Comma, Key::Left});
    EXPECT_TRUE(placer->children.empty());
    EXPECT_EQ(pressSave(), "Successfully saved to out.json\n");
    EXPECT_EQ(outJson(), emptyDocumentText);
}

TEST_F(ObjectPlacerTest, CyclingWrapsBothWaysAndSwapsTheHeldObjectInPlace) {
    makePlacer(R"(["a.json", "b.json", "c.json"])");
    click(sf::Mouse::Right, 10, 20);
    Node* first = placer->held;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->identifier, "a");

    press(Key::Subtract); // 0 -> 2
    EXPECT_EQ(placer->selected, 2);
    // The node can still be read here because no update has run since it was marked dead; after a
    // tick this pointer must not be used.
    EXPECT_TRUE(first->dead) << "the swapped-out object is removed, not committed";
    ASSERT_NE(placer->held, nullptr);
    EXPECT_EQ(placer->held->sourceFile, "c.json");
    EXPECT_EQ(placer->held->getPosition(), sf::Vector2f(10, 20));

    press(Key::Add); // 2 -> 0
    EXPECT_EQ(placer->selected, 0);
    EXPECT_EQ(placer->held->sourceFile, "a.json");
    press(Key::Add); // 0 -> 1
    EXPECT_EQ(placer->held->sourceFile, "b.json");
    press(Key::Add); // 1 -> 2
    EXPECT_EQ(placer->held->sourceFile, "c.json");

    click(sf::Mouse::Right, 30, 40); // commits c at (10, 20), holds c
    press(Key::Add);                 // 2 -> 0: a at (30, 40)
    click(sf::Mouse::Right, 50, 60); // commits a at (30, 40)
    tick();
    // Left are c at (10, 20), a at (30, 40) and the a still held at (50, 60).
    EXPECT_EQ(placer->children.size(), 3u) << "the swapped-out objects are gone after a tick";

    pressSave();
    EXPECT_EQ(outJson(), expected("wrapped.expected.json"));
}

TEST_F(ObjectPlacerTest, CyclingWithNothingHeldPlacesAtTheMouse) {
    makePlacer(R"(["a.json", "b.json"])");
    // Calls the placer directly because the `press` helper cannot pass a mouse position. From 0,
    // Subtract wraps to the last of the two files, and (7.5, -2.5) rounds to (8, -3).
    placer->pressKey(Key::Subtract, {7.5f, -2.5f});
    ASSERT_NE(placer->held, nullptr);
    EXPECT_EQ(placer->held->sourceFile, "b.json");
    EXPECT_EQ(placer->held->getPosition(), sf::Vector2f(8, -3));
}

// The half values tell rounding rules apart: rounding to even would turn 10.5 into 10, and adding
// a half and taking the floor would turn -3.5 into -3 instead of -4.
TEST_F(ObjectPlacerTest, MousePositionsAreRoundedHalvesAwayFromZero) {
    const struct {
        sf::Vector2f mouse;
        sf::Vector2f placed;
    } cases[] = {
        {{10.5f, -3.5f}, {11, -4}},
        {{-10.5f, 3.5f}, {-11, 4}},
        {{2.49f, -2.51f}, {2, -3}},
        {{0.4999f, 1e-3f}, {0, 0}},
    };
    makePlacer(R"(["crate.json", "ball.json"])");
    for (const auto& test : cases) {
        click(sf::Mouse::Right, test.mouse.x, test.mouse.y);
        EXPECT_EQ(placer->held->getPosition(), test.placed) << test.mouse.x << ", " << test.mouse.y;
        // Holds a fresh object far away, so that the left click has to move it for the next check
        // to pass.
        click(sf::Mouse::Right, 500, 500);
        click(sf::Mouse::Left, test.mouse.x, test.mouse.y);
        EXPECT_EQ(placer->held->getPosition(), test.placed) << test.mouse.x << ", " << test.mouse.y;
    }

    // A new placer, because the document of the one above already holds the objects committed in
    // the loop.
    makePlacer(R"(["crate.json"])");
    click(sf::Mouse::Right, 10.5f, -3.5f);
    click(sf::Mouse::Right, 0, 0);
    pressSave();
    EXPECT_EQ(outJson(), expected("rounded.expected.json"));
}

TEST_F(ObjectPlacerTest, LeftClickMovesAndWakesTheHeldBody) {
    makePlacer(R"(["ball.json"])");
    click(sf::Mouse::Left, 5, 5);
    EXPECT_TRUE(placer->children.empty()) << "nothing held, nothing moved";

    click(sf::Mouse::Right, 0, 0);
    b2Body* body = placer->held->body;
    ASSERT_NE(body, nullptr);
    // Put to sleep first, so that being awake afterwards can only come from the click.
    body->SetAwake(false);
    click(sf::Mouse::Left, 40.5f, -79.6f);
    EXPECT_TRUE(body->IsAwake());
    // The mouse position is rounded before it is scaled: 40.5 becomes 41 and -79.6 becomes -80,
    // which gives (0.5125, -1).
    EXPECT_EQ(body->GetPosition(), b2Vec2(41.f / 80, -80.f / 80));
}

TEST_F(ObjectPlacerTest, MiddleClickDeletesTheHeldObjectWithoutCommittingIt) {
    makePlacer(R"(["crate.json"])");
    click(sf::Mouse::Right, 1, 2);
    Node* dropped = placer->held;
    click(sf::Mouse::Middle, 0, 0);
    EXPECT_EQ(placer->held, nullptr);
    EXPECT_TRUE(dropped->dead);
    // The placer has stopped listening to the node it dropped, so the later deletion no longer
    // concerns it.
    EXPECT_TRUE(dropped->destroyListeners.empty());
    tick();
    EXPECT_TRUE(placer->children.empty());
    click(sf::Mouse::Middle, 0, 0); // nothing held: nothing happens
    pressSave();
    EXPECT_EQ(outJson(), emptyDocumentText);
}

TEST_F(ObjectPlacerTest, AHeldObjectThatRemovesItselfIsNoLongerHeld) {
    makePlacer(R"(["fleeting.json", "crate.json"])");
    click(sf::Mouse::Right, 1, 2);
    ASSERT_NE(placer->held, nullptr);
    tick(); // lifetime runs out: marked dead
    tick(); // deleted; the placer is told
    EXPECT_EQ(placer->held, nullptr);
    EXPECT_TRUE(placer->children.empty());
    // Holds another short-lived object. Had the placer kept the deleted one, this click would have
    // committed it and the saved list would not be empty.
    click(sf::Mouse::Right, 3, 4); // nothing to commit
    pressSave();
    EXPECT_EQ(outJson(), emptyDocumentText);
}

TEST_F(ObjectPlacerTest, EmptyFileNamesAreSkippedAndTheSelectionCountsTheOthers) {
    makePlacer(R"(["", "a.json", "", "b.json", ""])");
    EXPECT_EQ(placer->objectFiles, (std::vector<std::string>{"a.json", "b.json"}));
    // Holds a at (1, 1). Two presses of Add go to b and back to a, which the next right click
    // commits there. Subtract then swaps the a at (2, 2) for b, and the last click commits that b.
    click(sf::Mouse::Right, 1, 1);
    press(Key::Add);
    press(Key::Add);
    EXPECT_EQ(placer->selected, 0);
    click(sf::Mouse::Right, 2, 2);
    press(Key::Subtract);
    click(sf::Mouse::Right, 3, 3);
    pressSave();
    EXPECT_EQ(outJson(), expected("skipped.expected.json"));
}

TEST_F(ObjectPlacerTest, WithoutFileNamesPlacingAndCyclingCreateNothing) {
    const char* const message =
        "Object placer has no object files to place: \"objects\" names none\n";
    // An empty list, a list with nothing but an empty name, and a value that is no list at all.
    for (const char* objects : {"[]", R"([""])", "{}"}) {
        StderrCapture stderrCapture;
        makePlacer(objects);
        click(sf::Mouse::Right, 1, 1);
        press(Key::Add);
        press(Key::Subtract);
        EXPECT_TRUE(placer->children.empty()) << objects;
        EXPECT_EQ(placer->held, nullptr);
        EXPECT_EQ(placer->selected, 0);
        const std::string text = stderrCapture.text();
        // Each of the three actions prints the message once. Only the end of the text is compared,
        // because making the placer also runs under the capture and may complain about `objects`
        // first.
        EXPECT_EQ(text.substr(text.size() - 3 * std::strlen(message)),
                  std::string(message) + message + message)
            << objects;
    }
}

TEST_F(ObjectPlacerTest, AnObjectFileThatFailsHoldsNothing) {
    writeFile("broken.json", "{ \"type\": ");
    writeFile("unknown.json", R"({"type": "nosuchtype"})");
    writeFile("list.json", "[1, 2]");
    const struct {
        const char* file;
        const char* lastLine;
    } cases[] = {
        {"missing.json", "Could not open config file 'missing.json': No such file or directory\n"},
        {"broken.json", "{ \"type\": \n"},
        {"unknown.json", "Type 'nosuchtype' was not registered. Cant load child.\n"},
        {"list.json", "Object file 'list.json' does not hold an object\n"},
    };
    for (const auto& test : cases) {
        makePlacer(std::string(R"(["crate.json", ")") + test.file + "\"]");
        // Holds a crate first, so the check after Add also shows that the old object is not kept
        // when its replacement fails to load.
        click(sf::Mouse::Right, 1, 1);
        ASSERT_NE(placer->held, nullptr);
        StderrCapture stderrCapture;
        press(Key::Add);
        EXPECT_EQ(placer->held, nullptr) << test.file;
        const std::string text = stderrCapture.text();
        // Searches the whole text, since a failure may print more lines around the expected one.
        EXPECT_NE(text.find(test.lastLine), std::string::npos) << text;
    }
}

TEST_F(ObjectPlacerTest, AnEmptyDocumentSavesAsAnEmptyChildrenArray) {
    makePlacer(R"(["crate.json"])");
    EXPECT_EQ(pressSave(), "Successfully saved to out.json\n");
    EXPECT_EQ(outJson(), expected("empty.expected.json"));
    // Ties the fixture file to the constant that other tests compare with, so the two cannot drift
    // apart.
    EXPECT_EQ(outJson(), emptyDocumentText);
}

// Saving replaces out.json as a whole, never rewriting the old file in place: another name for
// the old file still shows the old content, and a failed save leaves out.json as it was.
TEST_F(ObjectPlacerTest, SavingReplacesOutJsonWhole) {
    makePlacer(R"(["crate.json"])");
    click(sf::Mouse::Right, 100, 50);
    click(sf::Mouse::Right, 0, 0);
    writeFile("out.json", "old");
    // Both names now share one file. Writing into it in place would change old.json too, while
    // putting a new file under the name out.json leaves old.json with "old".
    fs::create_hard_link("out.json", "old.json");

    EXPECT_TRUE(placer->save());
    EXPECT_EQ(outJson(), expected("two_clicks.expected.json"));
    EXPECT_EQ(fileContent("old.json"), "old");
    EXPECT_EQ(namesIn("."),
              (std::vector<std::string>{"a.json", "b.json", "ball.json", "c.json", "crate.json",
                                        "fleeting.json", "old.json", "out.json"}))
        << "no temporary file left behind";
    // Looks at the owner's read bit alone; the other permission bits are not checked.
    EXPECT_EQ(fs::status("out.json").permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

// Tearing a scene down saves once more, but a placer with nothing committed leaves an earlier
// out.json alone.
TEST_F(ObjectPlacerTest, TearingDownSavesOnlyWhenSomethingWasCommitted) {
    const struct {
        const char* name;
        // As each right click commits the object held before it, n clicks commit n - 1 objects.
        std::vector<sf::Vector2f> rightClicks;
        bool replaced;
    } cases[] = {
        {"nothing placed", {}, false},
        {"one object placed, still held", {{100, 50}}, false},
        {"one object committed", {{100, 50}, {300, 200}}, true},
    };
    for (const auto& test : cases) {
        writeFile("out.json", "earlier work");
        std::string printed;
        {
            // A world of its own, because the fixture's world lives until after the test body. The
            // end of this block is the teardown under test.
            World scene(nullptr);
            Json::Value description = parseJson(R"({"type": "objectPlacer",
                                                    "objects": ["crate.json"]})");
            auto* scenePlacer = dynamic_cast<ObjectPlacer*>(createNode(&scene, description));
            ASSERT_NE(scenePlacer, nullptr);
            scene.addChild(scenePlacer);
            for (sf::Vector2f at : test.rightClicks) {
                scenePlacer->pressButton(sf::Mouse::Right, at);
            }
            // Starts as the last step of the block, so that the text holds just what the
            // destructors print. It has to be read after the block has ended.
            testing::internal::CaptureStdout();
        }
        printed = testing::internal::GetCapturedStdout();
        if (test.replaced) {
            EXPECT_EQ(printed, "Successfully saved to out.json\n") << test.name;
            EXPECT_EQ(outJson(), expected("two_clicks.expected.json")) << test.name;
        } else {
            EXPECT_EQ(printed, "") << test.name;
            EXPECT_EQ(outJson(), "earlier work") << test.name;
        }
    }
}

TEST_F(ObjectPlacerTest, ASavedEmptyDocumentIsStillWrittenOnRequest) {
    makePlacer(R"(["crate.json"])");
    writeFile("out.json", "earlier work");
    pressSave();
    EXPECT_EQ(outJson(), emptyDocumentText) << "S always saves; only the teardown holds back";
}

// With an application, the placer hears the window's events through the listener lists and
// leaves them when it goes.
TEST_F(ObjectPlacerTest, ListensToTheApplicationWhileItLives) {
    // Declared outside the block so that it outlives the scene and its listener lists can be
    // checked afterwards.
    Application application;
    {
        World scene(&application);
        Json::Value description =
            parseJson(R"({"type": "objectPlacer", "objects": ["crate.json"]})");
        auto* scenePlacer = dynamic_cast<ObjectPlacer*>(createNode(&scene, description));
        ASSERT_NE(scenePlacer, nullptr);
        scene.addChild(scenePlacer);
        EXPECT_EQ(application.keyListeners.size(), 1u);
        EXPECT_EQ(application.mouseListeners.size(), 1u);

        sf::Event event{};
        event.type = sf::Event::MouseButtonPressed;
        event.mouseButton.button = sf::Mouse::Right;
        application.handleEvent(event);
        ASSERT_NE(scenePlacer->held, nullptr);
        // The event carries no position of its own here; the expected place comes from the
        // placer's view of the mouse, rounded with halves away from zero.
        const sf::Vector2f mouse = scenePlacer->mousePosition();
        EXPECT_EQ(scenePlacer->held->getPosition(),
                  sf::Vector2f(std::roundf(mouse.x), std::roundf(mouse.y)));

        // The same event is reused. Its button and key data share storage in a union, so the key
        // code has to be set again along with the type.
        event.type = sf::Event::KeyPressed;
        event.key.code = sf::Keyboard::Multiply;
        application.handleEvent(event);
        EXPECT_EQ(scenePlacer->held->getRotation(), 15.f);

        event.key.code = sf::Keyboard::S;
        testing::internal::CaptureStdout();
        application.handleEvent(event);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Successfully saved to out.json\n");
        // The one object is still held, not committed, so the list is empty. For the same reason
        // the teardown below does not save again.
        EXPECT_EQ(outJson(), emptyDocumentText);
    }
    EXPECT_TRUE(application.keyListeners.empty());
    EXPECT_TRUE(application.mouseListeners.empty());
}

} // namespace
