/*
 * Turns mouse and key presses into edits of one held child node and a JSON document of the objects
 * already placed. A press reaches a listener, goes with the scene's mouse position to pressButton
 * or pressKey, and from there to the steps that create, move, swap or drop the held node. A held
 * object exists only as a live node; commitHeld copies its file name, position and rotation into
 * `document` and lets go of it. Saving writes `document` alone, so an object still held is not in
 * the file. The private helpers that read or turn the held node need `held` to be set; their
 * callers check it.
 */
#include "engine/editor/ObjectPlacer.h"

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/core/files/FileReplace.h"
#include "engine/editor/StyledJson.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonFiles.h"
#include "engine/scene/JsonRead.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/Units.h"

#include <box2d/box2d.h>
#include <cmath>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <vector>

namespace zeph {

namespace {

// saveFailure spells this name out in its rename message, so the two must change together.
const char* const outFile = "out.json";

// Steps of the keyboard controls: pixels for the arrows, degrees for numpad * and /.
constexpr float moveStep = 1.f;
// 24 steps make a full turn.
constexpr float rotationStep = 15.f;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
sf::Vector2f rounded(sf::Vector2f point) {
    return {std::roundf(point.x), std::roundf(point.y)};
}

// Whether `node` or a node below it is an object placer.
bool holdsPlacer(Node& node) {
    // A list of nodes still to visit replaces recursion, so a deep tree does not use up the call
    // stack.
    std::vector<Node*> pending{&node};
    while (!pending.empty()) {
        Node* next = pending.back();
        pending.pop_back();
        if (dynamic_cast<ObjectPlacer*>(next) != nullptr) {
            return true;
        }
        pending.insert(pending.end(), next->children.begin(), next->children.end());
    }
    return false;
}

// The array is there from the start, so saving with S before anything is committed still writes a
// "children" member.
Json::Value emptyDocument() {
    Json::Value document(Json::objectValue);
    document["children"] = Json::Value(Json::arrayValue);
    return document;
}

// The start of the line that tells which step of a save failed.
const char* saveFailure(FileReplaceStep step) {
    switch (step) {
    case FileReplaceStep::write:
        return "Could not write out file: ";
    case FileReplaceStep::rename:
        return "Could not rename the written file to out.json: ";
    default:
        return "Could not open out file: ";
    }
}

} // namespace

// Without an application no listener is registered, and the placer acts only when its methods are
// called directly.
ObjectPlacer::ObjectPlacer(World* world)
    : Node(world), document(emptyDocument()),
      application(world != nullptr ? world->application : nullptr) {
    if (application != nullptr) {
        mouseRegistration = ListenerRegistration(*application, mouseInput);
        keyRegistration = ListenerRegistration(*application, keyInput);
    }
}

// The held object is not committed first, so this last save holds only what was committed before.
// save reads the application's output folder, so the application must still exist here.
ObjectPlacer::~ObjectPlacer() {
    // No press reaches the placer while it saves and goes.
    mouseRegistration.reset();
    keyRegistration.reset();
    if (hasCommittedObjects()) {
        save();
    }
    // `held` stops watching as it goes, before Node's destructor deletes the held child.
}

// Appends to `objectFiles` and leaves `selected` alone, so a second load adds its names behind the
// first ones.
bool ObjectPlacer::load(Json::Value& json) {
    const Json::Value* objects = jsonread::member(json, "objects");
    if (objects == nullptr) {
        return true;
    }
    if (!objects->isArray()) {
        jsonread::reportWrongType("objects", "an array of file names");
        return true;
    }
    for (const Json::Value& entry : *objects) {
        // A null entry counts as missing: "", skipped like the empty names.
        std::string file = entry.isNull() ? "" : jsonread::asString(entry, "objects", "");
        if (!file.empty()) {
            objectFiles.push_back(std::move(file));
        }
    }
    return true;
}

// The commit comes before the checks: when the new object cannot be made, the previous one is
// still committed and nothing is held.
void ObjectPlacer::placeAt(float x, float y) {
    commitHeld();
    if (objectFiles.empty()) {
        diagnostics() << "Object placer has no object files to place: \"objects\" names none"
                      << std::endl;
        return;
    }
    // `selected` starts at 0 and cycleSelection wraps it, so the index fits a non-empty list as
    // long as no other code sets it out of range.
    const std::string& file = objectFiles[static_cast<std::size_t>(selected)];
    Json::Value description;
    if (!loadJsonObjectFile(file, "Object file", description)) {
        return;
    }
    // Indexing by name adds a null member when "position" is missing; that and other non-arrays
    // become an empty array, because JsonCpp accepts number indexes only on arrays or null. The
    // point is filled in before createNode, so the node is built from a description that already
    // has it.
    Json::Value& position = description["position"];
    if (!position.isArray()) {
        position = Json::Value(Json::arrayValue);
    }
    position[0] = x;
    position[1] = y;

    Node* node = createNode(this, description);
    if (node == nullptr) {
        return;
    }
    // A placed placer would listen to the same clicks and place again: placers that place
    // placers grow without bound, doubling with every click.
    if (holdsPlacer(*node)) {
        diagnostics() << "Object file '" << file
                      << "' holds an object placer; placers do not place placers" << std::endl;
        // The node has no parent yet, so it is deleted directly.
        delete node;
        return;
    }
    addChild(node);
    node->setSourceFile(file);
    node->setPosition(x, y);
    // Set last, so the early returns above leave nothing held.
    held = node;
}

// Records the object as it stands now, not where it was placed: one placed at (100, 50) whose body
// has since fallen to y = 80 is written with position [100, 80].
void ObjectPlacer::commitHeld() {
    if (held == nullptr) {
        return;
    }
    const sf::Vector2f position = heldPosition();
    const float rotation = heldRotation();
    Json::Value entry(Json::objectValue);
    entry["childData"] = held->sourceFile;
    entry["position"].append(position.x);
    entry["position"].append(position.y);
    if (rotation != 0) {
        entry["rotation"] = rotation;
    }
    document["children"].append(entry);
    // The node stays a child and goes on running, but its entry in `document` no longer follows
    // it.
    held = nullptr;
}

// Marks the node dead instead of deleting it, so it is still a child of the placer when this
// returns.
void ObjectPlacer::dropHeld() {
    if (held == nullptr) {
        return;
    }
    Node* dropped = held;
    held = nullptr;
    dropped->dead = true;
}

bool ObjectPlacer::hasCommittedObjects() const {
    const Json::Value* children = jsonread::member(document, "children");
    return children != nullptr && children->isArray() && !children->empty();
}

std::string ObjectPlacer::outPath() const {
    if (application == nullptr || application->outputFolder.empty()) {
        return outFile;
    }
    return application->outputFolder + "/" + outFile;
}

// `document` is kept after a success too, so each save writes all committed objects again, not
// just the new ones.
bool ObjectPlacer::save() {
    const std::string path = outPath();
    const FileReplaceResult result = replaceFile(path, styledJson(document) + "\n");
    if (!result.ok()) {
        diagnostics() << saveFailure(result.step) << std::strerror(result.error) << std::endl;
        return false;
    }
    std::cout << "Successfully saved to " << path << std::endl;
    return true;
}

void ObjectPlacer::pressButton(sf::Mouse::Button button, sf::Vector2f mouse) {
    switch (button) {
    case sf::Mouse::Left:
        if (held != nullptr) {
            held->setPosition(rounded(mouse));
            if (held->body != nullptr) {
                // Box2D does not simulate a sleeping body; waking it lets the object fall or
                // collide from its new place.
                held->body->SetAwake(true);
            }
        }
        break;
    case sf::Mouse::Right: {
        const sf::Vector2f at = rounded(mouse);
        placeAt(at.x, at.y);
        break;
    }
    case sf::Mouse::Middle:
        dropHeld();
        break;
    default:
        break;
    }
}

void ObjectPlacer::pressKey(sf::Keyboard::Key key, sf::Vector2f mouse) {
    switch (key) {
    case sf::Keyboard::S:
        save();
        break;
    case sf::Keyboard::Add:
        cycleSelection(+1, mouse);
        break;
    case sf::Keyboard::Subtract:
        cycleSelection(-1, mouse);
        break;
    default:
        // adjustHeld reads the held node before it looks at the key, so it must not be called with
        // nothing held.
        if (held != nullptr) {
            adjustHeld(key);
        }
        break;
    }
}

// The place is read before dropHeld clears `held`, and the drop comes before placeAt, which would
// otherwise commit the object being swapped out. The new object does not take over the old one's
// rotation. With nothing held, the selection still moves on and the new object appears at the
// mouse.
void ObjectPlacer::cycleSelection(int direction, sf::Vector2f mouse) {
    const sf::Vector2f at = rounded(held != nullptr ? held->getWorldPosition() : mouse);
    dropHeld();
    const auto count = static_cast<std::int32_t>(objectFiles.size());
    if (count > 0) {
        // The remainder of a negative number is negative in C++, hence the added count: with 3
        // files, going back from 0 gives (-1 + 3) % 3 = 2. The count is signed so that -1 is not
        // turned into a huge unsigned value.
        selected = ((selected + direction) % count + count) % count;
    }
    placeAt(at.x, at.y);
}

void ObjectPlacer::adjustHeld(sf::Keyboard::Key key) {
    const sf::Vector2f position = heldPosition();
    const float rotation = heldRotation();
    switch (key) {
    case sf::Keyboard::Down:
        // Scene y grows downwards, so Down adds and Up subtracts.
        held->setPosition(position.x, position.y + moveStep);
        break;
    case sf::Keyboard::Up:
        held->setPosition(position.x, position.y - moveStep);
        break;
    case sf::Keyboard::Left:
        held->setPosition(position.x - moveStep, position.y);
        break;
    case sf::Keyboard::Right:
        held->setPosition(position.x + moveStep, position.y);
        break;
    case sf::Keyboard::Multiply:
        rotateHeld(rotation + rotationStep);
        break;
    case sf::Keyboard::Divide:
        rotateHeld(rotation - rotationStep);
        break;
    case sf::Keyboard::Comma:
        rotateHeld(0);
        break;
    default:
        break;
    }
}

// For a node with a body the angle is set on the body, where heldRotation reads it back. Box2D
// does not wrap angles: 24 presses of + 15 degrees from 0 give about 360, not 0.
void ObjectPlacer::rotateHeld(float degrees) {
    if (held->body != nullptr) {
        held->body->SetTransform(held->body->GetPosition(), degreesToRadians(degrees));
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(held->transformMutex);
    held->setRotation(degrees);
}

sf::Vector2f ObjectPlacer::heldPosition() const {
    if (held->body != nullptr) {
        return metresToPixels(held->body->GetPosition(), held->world->pixelToMeter);
    }
    std::lock_guard<std::recursive_mutex> lock(held->transformMutex);
    return held->getPosition();
}

float ObjectPlacer::heldRotation() const {
    if (held->body != nullptr) {
        return radiansToDegrees(held->body->GetAngle());
    }
    std::lock_guard<std::recursive_mutex> lock(held->transformMutex);
    return held->getRotation();
}

sf::Vector2f ObjectPlacer::mousePosition() const {
    // Through the application's input, which records and replays it.
    const std::optional<SceneMouse> mouse = world != nullptr ? world->mouse() : std::nullopt;
    return mouse ? mouse->position : sf::Vector2f();
}

// The event's own coordinates are window pixels, so the position is asked from the world instead.
void ObjectPlacer::MouseInput::mouseButtonPressed(const sf::Event::MouseButtonEvent& event) {
    placer->pressButton(event.button, placer->mousePosition());
}

void ObjectPlacer::KeyInput::keyPressed(const sf::Event::KeyEvent& event) {
    placer->pressKey(event.code, placer->mousePosition());
}

} // namespace zeph
