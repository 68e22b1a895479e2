#pragma once

#include "engine/core/ContactHandlers.h"
#include "engine/core/ContactListener.h"
#include "engine/core/ContactRegistration.h"
#include "engine/core/PreSolveHandlerList.h"
#include "engine/core/input/MouseReading.h"
#include "engine/scene/Node.h"
#include "engine/scene/UniformRandom.h"
#include "engine/scene/Units.h"

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class b2World;
namespace sf {
class RenderTexture;
class RenderWindow;
} // namespace sf

namespace zeph {

class Application;
class Mixer;
class DebugDraw;
class LightingPass;

// Root of a scene: owns the physics world the bodies below it live in, the pixel/metre scale,
// and forwards physics contacts to registered handlers. Over its children it lays, in this
// order, the physics debug layer, the light map and the "ui" overlay.
//
// A tick (logic thread): physics step, deferred changes, debug layer redraw, light map marked
// for rebuilding, overlay update; then the children. A frame (render thread): the children,
// then the debug layer, the light map and the overlay.
//
// A World is the one doorway from the nodes to the application that shows it: the window's
// size, view and mouse, the keyboard and the render thread are reached through the members
// below, which answer sensibly without an application (a World run headless). This header
// includes nothing of the nodes' presentation or of the application.
class World : public Node {
public:
    // An empty World shown by `application` (null for one run without a window); load reads
    // its settings. Makes no graphics resource until it is drawn.
    explicit World(Application* application);
    ~World() override;

    // Reads "size", "gravity", "pixelToMeter", "debug", "light" and the "ui" overlay's
    // children; always succeeds.
    bool load(Json::Value& json) override;
    NodeType getType() const override;
    void updateSelf(sf::Time dt) override;
    void drawAfterChildren(sf::RenderTarget& target, sf::RenderStates states,
                           float frameTime) override;

    // Runs `change` once the current physics step has returned, still within this tick, or at
    // once when no step is running. Contact handlers use it for what the physics library
    // refuses during a step: creating, destroying, enabling, disabling or moving bodies.
    void afterStep(std::function<void()> change);

    // The view the scene is shown through: the application window's, or, for a world drawn
    // without an application, `target`'s own.
    const sf::View& sceneView(const sf::RenderTarget& target) const;
    // That view's top-left corner, in pixels of the scene.
    sf::Vector2f viewTopLeft(const sf::RenderTarget& target) const;

    // --- The application, seen from the nodes
    // The size in pixels of the view the scene is shown through (the application's view size,
    // whatever the window's size); (0, 0) without an application. Logic thread.
    sf::Vector2u sceneSize() const;
    // That view as the logic thread holds it (the window's own belongs to the render thread);
    // empty without an application. Logic thread.
    std::optional<sf::View> logicView() const;
    // A window pixel in scene pixels, through the letterboxed view; the pixel as it is without
    // an application. Logic thread.
    sf::Vector2f mapPixelToScene(sf::Vector2i pixel) const;
    // The application's sound mixer, or null without an application.
    Mixer* mixer() const;
    // The application window (its mouse and view), or null without an application, with a
    // headless one (which also has no mixer), or before the application has made its window.
    sf::RenderWindow* window() const;
    // Whether `key` is held, as the application's logic sees it in this tick (see
    // LogicInput::keyHeld: recorded, or replayed); false without an application. Logic
    // thread.
    bool keyHeld(sf::Keyboard::Key key) const;
    // The mouse as the application's logic sees it in this tick, in scene pixels (see
    // LogicInput::mouse: recorded, or replayed); nullopt without an application or without a
    // mouse (a headless one). Logic thread.
    std::optional<SceneMouse> mouse() const;
    // A seed for a new random source: the application's (recorded, or replayed), or the
    // random device's without an application. Logic thread.
    std::uint64_t drawSeed() const;
    // Draws from `own` when set (a test's fixed seeds; it must outlive the result), else from
    // this world's drawSeed.
    SeedSource seeds(const SeedSource& own) const;
    // Destroys `texture` on the application's render thread (see
    // Application::releaseOnRenderThread), or at once without an application. Any thread.
    void releaseOnRenderThread(std::unique_ptr<sf::RenderTexture> texture) const;

    // --- Scene and physics
    // The application showing this world; not owned, may be null. Set at construction.
    Application* application;
    // The physics world (metres, seconds); owned; logic thread. Null while ~World deletes nodes.
    std::unique_ptr<b2World> physics;
    // Pixels per metre. Set by load (logic thread) before the scene runs.
    float pixelToMeter = kDefaultPixelToMeter;

    // --- Physics debug layer
    // Draws the fixtures into an off-screen layer; owned. Redrawn by the logic thread and
    // composited by the render thread under debugMutex.
    std::unique_ptr<DebugDraw> debugDraw;
    // Guards debugDraw's layer between the logic and the render thread.
    std::recursive_mutex debugMutex;

    // --- Light map
    // Lights, light map and blur; owned. Marked dirty by the logic thread, drawn by the render
    // thread.
    std::unique_ptr<LightingPass> lighting;
    // The debug layer is redrawn and shown. Set by load ("debug") before the scene runs.
    bool debug = false;

    // --- Overlay
    // Overlay fixed to the screen, drawn above everything else of the world; owned. Not a
    // child: its parent is null and the world updates, draws and deletes it (logic thread, under
    // childrenMutex).
    Node* ui = nullptr;

    // --- Contacts (logic thread, inside the physics step)
    // Forwards the physics world's contact callbacks to the lists below.
    ContactListener contactListener;
    // Told of the pre-solves they want (see PreSolveHandlerList); not owned, in registration
    // order.
    PreSolveHandlerList preSolveHandlers;
    // Told of every contact begin and end; not owned.
    std::list<ContactHandler*> contactHandlers;
    // Told of every post-solve; not owned.
    std::list<PostSolveHandler*> postSolveHandlers;

private:
    friend class ParticleSystem;

    // While a particle system builds a particle: the number of particle systems around the
    // particle being built (its children load with the world as their context, so they cannot
    // find those systems among their parents). 0 otherwise. Logic thread; the particle
    // systems' own business.
    int particleSystemNesting = 0;

    void runDeferredChanges();
    void redrawDebugLayer();
    void drawDebugLayer(sf::RenderTarget& target, sf::RenderStates states);
    void updateOverlay(sf::Time dt);
    void drawOverlay(sf::RenderTarget& target, sf::RenderStates states, float frameTime);

    std::vector<std::function<void()>> deferredChanges;
};

} // namespace zeph
