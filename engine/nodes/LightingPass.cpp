/*
 * Light is summed into an off-screen map that is then multiplied over the scene: white map pixels
 * leave the scene unchanged and black ones hide it. The constructor decides whether shaders and
 * the blur can be used, and the first draw makes the textures. From then on a draw rebuilds the
 * map only if update has set the dirty flag, but composites it every time, so frames between ticks
 * reuse the last map.
 */
#include "engine/nodes/LightingPass.h"

#include "engine/core/World.h"
#include "engine/nodes/LightNode.h"
#include "engine/nodes/ResourceManager.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/FileCheck.h"
#include "engine/scene/JsonRead.h"

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <algorithm>
#include <json/value.h>
#include <ostream>

namespace zeph {

LightingPass::LightingPass(World* world) : world(world) {
    // Returning here leaves shaderUsable false, which makes draw return early, so a zero mapSize
    // never reaches createTargets.
    if (world == nullptr || world->window() == nullptr) {
        return;
    }
    // With a window there is a graphics context: the blur program is built at once.
    shaderUsable = sf::Shader::isAvailable();
    if (!shaderUsable) {
        return;
    }
    loadBlurShader();
    mapSize = world->sceneSize();
}

LightingPass::~LightingPass() {
    if (world != nullptr) {
        world->releaseOnRenderThread(std::move(lightMap));
        world->releaseOnRenderThread(std::move(blurTexture));
    }
}

void LightingPass::loadBlurShader() {
    std::string vertexSource;
    std::string fragmentSource;
    if (!readShaderFile(vertexShaderFile, vertexSource) ||
        !readShaderFile(fragmentShaderFile, fragmentSource)) {
        return;
    }
    blurShader = getResourceManager()->getShader(vertexSource, fragmentSource);
    blurReady = blurShader != nullptr;
    if (!blurReady) {
        diagnostics() << "Blur shader from '" << vertexShaderFile << "' and '" << fragmentShaderFile
                      << "' could not be built; lights are drawn without blur" << std::endl;
    }
}

bool LightingPass::readShaderFile(const char* file, std::string& text) {
    // Shader files are read whole: a pipe or device named there could block loading for ever.
    constexpr std::uintmax_t maxShaderBytes = 1 << 20;
    RegularFile source;
    int error = 0;
    if (!source.open(file, error)) {
        diagnostics() << "Shader file '" << file
                      << "' is missing or not a plain file; lights are drawn without blur"
                      << std::endl;
        return false;
    }
    // Asking for one byte beyond the limit tells a file of exactly 1048576 bytes, which is
    // accepted, from a longer one.
    if (!source.read(text, maxShaderBytes + 1, error) || text.size() > maxShaderBytes) {
        diagnostics() << "Shader file '" << file << "' could not be read whole (at most "
                      << maxShaderBytes << " bytes); lights are drawn without blur" << std::endl;
        return false;
    }
    return true;
}

void LightingPass::createTargets() {
    // Set before the attempt, so a failure is reported once and not retried on every frame.
    targetsTried = true;
    lightMap = std::make_unique<sf::RenderTexture>();
    blurTexture = std::make_unique<sf::RenderTexture>();
    mapReady = lightMap->create(mapSize.x, mapSize.y) && blurTexture->create(mapSize.x, mapSize.y);
    if (!mapReady) {
        diagnostics() << "Light map of " << mapSize.x << "x" << mapSize.y
                      << " pixels could not be created; lighting is off" << std::endl;
    }
}

void LightingPass::readSettings(const Json::Value& light) {
    // JsonCpp counts null, {} and [] as empty, so these keep the defaults without a report.
    if (light.empty()) {
        return;
    }
    if (!light.isObject()) {
        jsonread::reportWrongType("light", "an object");
        return;
    }
    enabled = jsonread::readBool(light, "enabled", true);
    if (const Json::Value* value = jsonread::member(light, "ambient")) {
        readAmbient(*value);
    }
}

void LightingPass::readAmbient(const Json::Value& value) {
    if (value.isArray()) {
        ambient = jsonread::readColor(value, "ambient", sf::Color::White);
    } else if (value.isNumeric()) {
        // A single number is a blue level with no alpha, not a grey.
        ambient = sf::Color(0, 0, jsonread::lowByte(value, "ambient", 0), 0);
    } else {
        jsonread::reportWrongType("ambient", "an array [r, g, b, a] or a whole number");
    }
}

void LightingPass::addLight(LightNode* light) {
    std::lock_guard<std::recursive_mutex> lock(lightsMutex);
    lights.push_back(light);
}

void LightingPass::removeLight(LightNode* light) {
    std::lock_guard<std::recursive_mutex> lock(lightsMutex);
    // Waits for a draw in progress to finish with the list; a pointer that is not registered
    // changes nothing.
    lights.remove(light);
}

std::pair<sf::Vector2f, sf::Vector2f> LightingPass::blurOffsets(sf::Vector2u size) {
    // Texture coordinates run from 0 to 1, so each step spans two pixels: an 800x600 map gives (0,
    // 0.0033) and (0.0025, 0).
    return {sf::Vector2f(0.f, 2.f / static_cast<float>(size.y)),
            sf::Vector2f(2.f / static_cast<float>(size.x), 0.f)};
}

void LightingPass::update(sf::Time) {
    dirty = true;
}

void LightingPass::draw(sf::RenderTarget& target, sf::RenderStates states) {
    if (!enabled || !shaderUsable) {
        return;
    }
    if (!targetsTried) {
        createTargets();
    }
    if (!mapReady) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(lightsMutex);
    // Reads and clears the flag in one step before rebuilding, so a tick that arrives during the
    // rebuild sets it again for the next draw.
    if (dirty.exchange(false)) {
        rebuild(states);
    }
    composite(target, states);
}

void LightingPass::rebuild(const sf::RenderStates& states) {
    lightMap->clear(ambient);
    sf::RenderStates additive = states;
    // Overlapping lights add up and saturate: opaque levels of 100 and 180 over an ambient 40 give
    // 255, whatever their order.
    additive.blendMode = sf::BlendAdd;
    for (LightNode* light : lights) {
        light->drawLight(*lightMap, additive);
    }
    // Finishes the texture; it must come before blur or composite samples it.
    lightMap->display();
    if (blurReady) {
        blur();
    }
}

void LightingPass::blur() {
    const auto [vertical, horizontal] = blurOffsets(lightMap->getSize());
    blurShader->setUniform("offsetFactor", vertical);
    blurShader->setUniform("source", lightMap->getTexture());
    runFullPass(*blurTexture);
    blurTexture->display();
    // The second pass reads the first one's result and writes back to lightMap, because a texture
    // cannot be sampled while it is being drawn into. Composite can therefore use lightMap whether
    // or not the blur ran.
    blurShader->setUniform("offsetFactor", horizontal);
    blurShader->setUniform("source", blurTexture->getTexture());
    runFullPass(*lightMap);
    lightMap->display();
}

void LightingPass::runFullPass(sf::RenderTexture& destination) {
    const sf::Vector2f size(destination.getSize());
    // Texture coordinates run upwards: a render texture's image is stored bottom row first.
    const sf::Vertex quad[4] = {
        sf::Vertex(sf::Vector2f(0, 0), sf::Vector2f(0, 1)),
        sf::Vertex(sf::Vector2f(size.x, 0), sf::Vector2f(1, 1)),
        sf::Vertex(sf::Vector2f(0, size.y), sf::Vector2f(0, 0)),
        sf::Vertex(sf::Vector2f(size.x, size.y), sf::Vector2f(1, 0)),
    };
    // BlendNone overwrites the old pixels, so the destination needs no clear. The image comes from
    // the shader's "source" uniform, not from the states' texture.
    const sf::RenderStates pass(sf::BlendNone, sf::Transform::Identity, nullptr, blurShader);
    destination.draw(quad, 4, sf::TriangleStrip, pass);
}

void LightingPass::composite(sf::RenderTarget& target, sf::RenderStates states) {
    const sf::Sprite map(lightMap->getTexture());
    states.transform.translate(world->viewTopLeft(target));
    // Scales each scene channel by the map's: 200 under a map level of 128 becomes about 100.
    states.blendMode = sf::BlendMultiply;
    target.draw(map, states);
}

} // namespace zeph
