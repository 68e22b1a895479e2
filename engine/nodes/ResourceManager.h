#pragma once

#include "engine/nodes/SharedFont.h"
#include "engine/nodes/SharedTexture.h"

#include <SFML/Graphics/Shader.hpp>
#include <cstdint>
#include <json/value.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sf {
class SoundBuffer;
}

namespace zeph {

class FileStream;

// Process-wide cache of what nodes load from files: textures, sprite sheets, fonts and shaders.
// Each file name is loaded once and shared; a name that fails is reported once and remembered. A
// texture that fails maps to a generated magenta-and-black checkerboard, so a scene with a
// missing image still runs and shows where the image is missing. Not thread-safe: resources
// are requested while nodes load, on the logic thread.
//
// Loading makes no graphics resource: images are decoded into memory and become graphics
// textures at their first draw (see SharedTexture), and fonts render their glyphs when a text
// is first laid out, so a scene loads without a display. Shaders are the exception: getShader
// builds the program at once, and is called only where a window exists.
class ResourceManager {
public:
    ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    virtual ~ResourceManager();

    // The picture in `fileName` (compared byte by byte, no path normalisation), decoded; never
    // null. A file that cannot be decoded, or whose picture is larger than
    // maximumTextureSize (when known), maps to the checkerboard; a picture whose header
    // declares a larger size is refused before it is decoded.
    zeph::SharedTexture* getTexture(const std::string& fileName);
    // The parsed sprite sheet in `fileName` (any JSON value), or a null value when the file
    // could not be read; the reasons and "Loading spritesheet json failed." are printed once.
    const Json::Value& getSheet(const std::string& fileName);
    // The font in `fileName`; never null. A font that cannot be loaded is reported once and
    // maps to `missingFont`, which draws nothing.
    SharedFont* getFont(const std::string& fileName);
    // The shader program built from a vertex and a fragment shader's source texts, or null when
    // they do not compile (the graphics library prints why, once). Programs are shared and kept
    // for as long as the manager lives: deleting a program on the logic thread while the render
    // thread draws crashes some OpenGL drivers, and every World would otherwise build and delete
    // its own. Keyed by the texts, so edited shader files build a new program.
    sf::Shader* getShader(const std::string& vertexSource, const std::string& fragmentSource);
    // The sound decoded from `fileName`, or null (silence) when the file is missing, not a
    // regular file, empty, larger than kMaxSoundFileBytes, longer than kMaxSoundBufferSeconds,
    // not a sound it can decode, or when its header claims a format no one plays (see
    // openSoundFile: checked before the decoder sees the file): each such file is reported in
    // one line, once. The buffers live as long as the manager, so every sound playing one
    // stops before it goes. Long sounds (music) are streamed from their file instead of cached.
    const sf::SoundBuffer* getSoundBuffer(const std::string& fileName);
    // Destroys every sound buffer (stopping whatever still plays one) and forgets the failed
    // names. For the end of a run: once no sound object is left, the audio library closes
    // its device cleanly. Buffers requested later are decoded again.
    void releaseSoundBuffers();
    // Makes the next request for `fileName` read the file again: its texture, sprite sheet and
    // font entries (and a remembered failure) leave the caches. For tools that show a scene
    // while its files are edited (zeph-view); the game never calls it, so its caches keep their
    // rules. What was handed out before stays valid until the manager is destroyed, since a
    // scene still on screen may draw with it. Logic thread only.
    void forgetFile(const std::string& fileName);

    // Largest sound file decoded into a buffer, in bytes, and longest sound kept, in seconds.
    static constexpr std::uintmax_t kMaxSoundFileBytes = 16u << 20;
    static constexpr float kMaxSoundBufferSeconds = 60;

    // Loaded textures by file name; values point at owned textures, or at `missingTexture`
    // for names that failed to load. Logic thread only.
    std::map<std::string, zeph::SharedTexture*> textures;
    // Decoded sounds by file name, owned; null for files that failed. Logic thread only.
    std::map<std::string, sf::SoundBuffer*> soundBuffers;
    // Checkerboard handed out for images that failed, and drawn for pictures the graphics
    // driver refuses at their first draw; built in the constructor. When the checkerboard
    // itself cannot be made into a graphics texture (at its first draw), "Couldn't
    // loadFromImage missing texture" is written once and they are drawn without a texture.
    zeph::SharedTexture missingTexture;
    // The graphics driver's largest texture side in pixels, or 0 while unknown. The application
    // sets it when it opens its window; getTexture then refuses larger pictures at once. Unknown
    // (headless), such a picture is refused at its first draw instead.
    unsigned maximumTextureSize = 0;
    // Parsed sprite sheets by file name (a null value for files that failed); logic thread
    // only. Map nodes stay put, so references handed out stay valid.
    std::map<std::string, Json::Value> sheets;
    // Loaded fonts by file name, owned; null for files that failed. Logic thread only.
    std::map<std::string, std::unique_ptr<SharedFont>> fonts;
    // Empty font handed out for fonts that failed.
    SharedFont missingFont;
    // Built shader programs by their (vertex, fragment) source texts, owned; null for sources
    // that failed. Logic thread only.
    std::map<std::pair<std::string, std::string>, std::unique_ptr<sf::Shader>> shaders;

    // Largest picture side decoded while the driver's limit is unknown: no graphics driver
    // takes larger textures, and larger pictures would need gigabytes to decode.
    static constexpr unsigned kMaxPictureSide = 32768;

private:
    // Whether the picture `file` declares in its header can become a texture (no larger
    // than maximumTextureSize, or kMaxPictureSide while that is unknown); false as well when
    // a known image format's header is damaged.
    bool declaredSizeFits(FileStream& file) const;
    // Whether a decoded picture can become a graphics texture, as far as is known now.
    bool fits(const sf::Image& image) const;

    // What forgetFile took out of the caches, kept alive for whoever still holds it.
    std::vector<std::unique_ptr<zeph::SharedTexture>> forgottenTextures;
    std::vector<decltype(sheets)::node_type> forgottenSheets;
    std::vector<std::unique_ptr<SharedFont>> forgottenFonts;
};

// The single manager of the run; null until the first texture request.
extern ResourceManager* resourceManager;

// Returns `resourceManager`, creating it on first use. It is never destroyed.
ResourceManager* getResourceManager();

} // namespace zeph
