#pragma once

#include "engine/nodes/SharedFont.h"

#include <SFML/Graphics/Texture.hpp>
#include <json/value.h>
#include <map>
#include <memory>
#include <string>

namespace sf {
class SoundBuffer;
}

// Process-wide cache of what nodes load from files: textures, sprite sheets and fonts. Each
// file name is loaded once and shared; a name that fails is reported once and remembered. A
// texture that fails maps to a generated magenta-and-black checkerboard, so a scene with a
// missing image still runs and shows where the image is missing. Not thread-safe: resources
// are requested while nodes load, on the logic thread.
class ResourceManager {
public:
    ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    virtual ~ResourceManager();

    // The texture for `fileName` (compared byte by byte, no path normalisation); never null.
    sf::Texture* getTexture(const std::string& fileName);
    // The parsed sprite sheet in `fileName` (any JSON value), or a null value when the file
    // could not be read; the reasons and "Loading spritesheet json failed." are printed once.
    const Json::Value& getSheet(const std::string& fileName);
    // The font in `fileName`; never null. A font that cannot be loaded is reported once and
    // maps to `missingFont`, which draws nothing.
    SharedFont* getFont(const std::string& fileName);

    // Loaded textures by file name; values point at owned textures, or at `missingTexture`
    // for names that failed to load. Logic thread only.
    std::map<std::string, sf::Texture*> textures;
    // Sound buffers by file name, owned; nothing fills it yet.
    std::map<std::string, sf::SoundBuffer*> soundBuffers;
    // Checkerboard handed out for images that failed; built in the constructor.
    sf::Texture missingTexture;
    // Parsed sprite sheets by file name (a null value for files that failed); logic thread
    // only. Map nodes stay put, so references handed out stay valid.
    std::map<std::string, Json::Value> sheets;
    // Loaded fonts by file name, owned; null for files that failed. Logic thread only.
    std::map<std::string, std::unique_ptr<SharedFont>> fonts;
    // Empty font handed out for fonts that failed.
    SharedFont missingFont;
};

// The single manager of the run; null until the first texture request.
extern ResourceManager* resourceManager;

// Returns `resourceManager`, creating it on first use. It is never destroyed.
ResourceManager* getResourceManager();
