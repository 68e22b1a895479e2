#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace Json {
class Value;
}

namespace zeph {
class LightNode;
class World;

// Darkens a World's scene everywhere but where its lights shine. The light map, a window-sized
// render texture, is cleared to the ambient colour; every registered light adds its fan; the map
// is blurred by a vertical and then a horizontal shader pass and multiplied onto the scene at
// the view's top-left. The map is rebuilt only on frames that follow a logic tick.
//
// Threads: update (logic thread) only sets the atomic `dirty` flag. draw (render thread) holds
// lightsMutex for its whole run; lights register and unregister under the same mutex. Lock
// order: any node's childrenMutex, then lightsMutex, then a light's transformMutex. The two
// render textures are made by the first draw and given back to the render thread to destroy:
// the graphics driver releases a render texture's memory only in the context that drew into it.
class LightingPass {
public:
    // Sets up the map and the blur for `world`'s application window. A world without an
    // application has no window to light: the pass then stays idle.
    explicit LightingPass(World* world);
    LightingPass(const LightingPass&) = delete;
    LightingPass& operator=(const LightingPass&) = delete;
    virtual ~LightingPass();

    // Marks the map for rebuilding at the next frame.
    virtual void update(sf::Time dt);
    // Rebuilds the map when a tick has passed, then multiplies it onto `target`.
    virtual void draw(sf::RenderTarget& target, sf::RenderStates states);

    // Reads the World's "light" object: "enabled" and "ambient". Logic thread, while loading.
    void readSettings(const Json::Value& light);

    // Adds `light` to the lights drawn into the map, under lightsMutex. Logic thread.
    void addLight(LightNode* light);
    // Removes `light`, under lightsMutex; once it returns, no draw uses the light. Logic thread.
    void removeLight(LightNode* light);

    // The blur's "offsetFactor" for a map of `size` pixels: first the vertical pass
    // (0, 2 / height), then the horizontal one (2 / width, 0).
    static std::pair<sf::Vector2f, sf::Vector2f> blurOffsets(sf::Vector2u size);

    // The blur's shader files, relative to the working directory.
    static constexpr const char* vertexShaderFile = "assets/shader/fullpass.vert";
    static constexpr const char* fragmentShaderFile = "assets/shader/blur.frag";

    // The owning World; not owned.
    World* world;
    // Size of both render textures: the window's when the pass was constructed.
    sf::Vector2u mapSize;
    // The light map; made by the first draw, render thread only. Null until then.
    std::unique_ptr<sf::RenderTexture> lightMap;
    // Target of the first (vertical) blur pass; made with the light map, render thread only.
    std::unique_ptr<sf::RenderTexture> blurTexture;
    // The blur program (assets/shader/fullpass.vert and blur.frag), shared through the resource
    // manager, which keeps it; null until built.
    sf::Shader* blurShader = nullptr;
    // Registered lights, not owned, in registration order; guarded by lightsMutex.
    std::list<LightNode*> lights;
    // Colour the map is cleared to. Written by the World's load (logic thread) before the scene
    // is shown.
    sf::Color ambient = sf::Color::White;
    // A logic tick has happened since the map was last rebuilt. Set by the logic thread, cleared
    // by the render thread.
    std::atomic<bool> dirty{true};
    // Lighting on or off; written by the World's load before the scene is shown.
    bool enabled = true;
    // The graphics system runs shaders; without them the pass does nothing. Set at construction.
    bool shaderUsable = false;
    // Guards `lights` and the light map.
    std::recursive_mutex lightsMutex;
    // The first draw has tried to make the render textures. Render thread.
    bool targetsTried = false;
    // Both render textures exist (there is a window, and making them worked). Set by the first
    // draw.
    bool mapReady = false;
    // The blur program was built. Without it the map is used unblurred. Set at construction.
    bool blurReady = false;

private:
    void readAmbient(const Json::Value& value);
    void loadBlurShader();
    // Reads a shader file's text, with one line naming the file when it cannot.
    static bool readShaderFile(const char* file, std::string& text);
    void createTargets();
    void rebuild(const sf::RenderStates& states);
    void blur();
    // Draws the blur program over the whole of `destination` as a full-screen quad.
    void runFullPass(sf::RenderTexture& destination);
    void composite(sf::RenderTarget& target, sf::RenderStates states);
};

} // namespace zeph
