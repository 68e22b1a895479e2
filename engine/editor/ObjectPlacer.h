#pragma once

#include "engine/core/input/InputListeners.h"
#include "engine/core/input/ListenerRegistration.h"
#include "engine/scene/Node.h"
#include "engine/scene/WatchedNode.h"

#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdint>
#include <json/value.h>
#include <string>
#include <vector>

namespace zeph {

class Application;

// An editing node for building levels inside the running game. A designer places objects made
// from a list of object description files with the mouse, moves, rotates, swaps and deletes
// the one being placed (the held object) with the keyboard, and saves the placed objects to
// "out.json" as a scene's "children" array, in the application's outputFolder (by default the
// working directory):
//
//     Right button    commit the held object where it stands; hold a new one at the mouse
//     Left button     move the held object to the mouse
//     Middle button   delete the held object
//     S               save
//     Numpad + / -    swap the held object for the next / previous file's, in place
//     Arrows          move the held object by one pixel
//     Numpad * / /    rotate it by +15 / -15 degrees
//     Comma           rotation back to 0
//
// Mouse positions are rounded to whole pixels of the scene. The placer draws nothing; the
// objects are its children and run like any other node. Everything here runs on the logic
// thread: the input arrives from the application's event dispatch, between ticks.
class ObjectPlacer : public Node {
public:
    // Registers the key and mouse listeners with the world's application, when it has one
    // (ListenerRegistration, which removes them again).
    explicit ObjectPlacer(World* world);
    // Removes the listeners and saves once more, unless nothing was ever committed (a placer
    // that placed nothing must not wipe an earlier out.json). The held object is deleted with
    // the other children.
    ~ObjectPlacer() override;

    // Reads "objects" only: the placer keeps the origin and the default properties. Always
    // true.
    bool load(Json::Value& json) override;

    // Commits the held object, then creates one from the selected file at (x, y), in pixels,
    // and holds it. Creates nothing when there is no file to select or the file fails, and
    // (with one line) when the file holds an object placer: a placed placer would hear the same
    // clicks and place again.
    void placeAt(float x, float y);
    // Removes the held object without committing it; nothing happens when none is held.
    void dropHeld();
    // Where save writes: "out.json", in the application's outputFolder when it has one.
    std::string outPath() const;
    // Writes `document` to outPath(), replacing the old file only once the new one is
    // complete. On failure one line on the diagnostics stream naming the step that failed
    // ("Could not open out file: ", "Could not write out file: " or "Could not rename the
    // written file to out.json: ", then the system's reason), and `document` stays for a later
    // save. True when saved.
    bool save();

    // What a press of `button` or `key` does, with the mouse at `mouse` (scene pixels, not yet
    // rounded). The listeners call these with the window's mouse position.
    void pressButton(sf::Mouse::Button button, sf::Vector2f mouse);
    void pressKey(sf::Keyboard::Key key, sf::Vector2f mouse);
    // The window's mouse position mapped through the window's current view, as the
    // application's input hands it to the logic (World::mouse); (0, 0) without an application.
    sf::Vector2f mousePosition() const;

    // Object description files that can be placed, in selection order ("objects" without its
    // empty entries). Set by load.
    std::vector<std::string> objectFiles;
    // Index into objectFiles of the file the next object is made from.
    std::int32_t selected = 0;
    // The committed objects: {"children": [{"childData", "position", "rotation"}, ...]}, what
    // save writes.
    Json::Value document;
    // The object being placed, a child of this placer, or null. Not owned; dropped when the
    // node is destroyed.
    WatchedNode held;

private:
    class MouseInput : public MouseListener {
    public:
        explicit MouseInput(ObjectPlacer* placer) : placer(placer) {}
        void mouseButtonPressed(const sf::Event::MouseButtonEvent& event) override;
        ObjectPlacer* placer;
    };
    class KeyInput : public KeyListener {
    public:
        explicit KeyInput(ObjectPlacer* placer) : placer(placer) {}
        void keyPressed(const sf::Event::KeyEvent& event) override;
        ObjectPlacer* placer;
    };

    void commitHeld();
    void cycleSelection(int direction, sf::Vector2f mouse);
    void adjustHeld(sf::Keyboard::Key key);
    void rotateHeld(float degrees);
    sf::Vector2f heldPosition() const;
    float heldRotation() const;
    bool hasCommittedObjects() const;

    MouseInput mouseInput{this};
    KeyInput keyInput{this};
    // The application the listeners are registered with, or null; not owned.
    Application* application = nullptr;
    // Keep the listeners in the application's lists while the placer lives.
    ListenerRegistration mouseRegistration;
    ListenerRegistration keyRegistration;
};

} // namespace zeph
