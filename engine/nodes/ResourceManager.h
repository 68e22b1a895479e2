#pragma once

#include <SFML/Graphics/Texture.hpp>
#include <map>
#include <string>

namespace sf {
class SoundBuffer;
}

// Process-wide cache of textures loaded from image files. Each file name is loaded once; a
// name that fails to load maps to a generated magenta-and-black checkerboard, so a scene with
// a missing image still runs and shows where the image is missing. Not thread-safe: textures
// are requested while nodes load, on the logic thread.
class ResourceManager {
public:
    ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    virtual ~ResourceManager();

    // The texture for `fileName` (compared byte by byte, no path normalisation); never null.
    sf::Texture* getTexture(const std::string& fileName);

    // Values point at owned textures, or at `missingTexture` for names that failed to load.
    std::map<std::string, sf::Texture*> textures;
    std::map<std::string, sf::SoundBuffer*> soundBuffers;
    sf::Texture missingTexture;
};

// The single manager of the run; null until the first texture request.
extern ResourceManager* resourceManager;

// Returns `resourceManager`, creating it on first use. It is never destroyed.
ResourceManager* getResourceManager();
