#include "engine/nodes/ResourceManager.h"

#include "engine/nodes/FileStream.h"
#include "engine/nodes/ImageHeader.h"
#include "engine/nodes/audio/SoundFileCheck.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/FileCheck.h"
#include "engine/scene/JsonFiles.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace zeph {

ResourceManager* resourceManager = nullptr;

ResourceManager* getResourceManager() {
    if (resourceManager == nullptr) {
        resourceManager = new ResourceManager();
    }
    return resourceManager;
}

namespace {
constexpr unsigned fallbackSize = 110;
constexpr unsigned fallbackBlock = 10;

sf::Image checkerboard() {
    sf::Image image;
    image.create(fallbackSize, fallbackSize, sf::Color(255, 0, 220, 255));
    for (unsigned y = 0; y < fallbackSize; ++y) {
        for (unsigned x = 0; x < fallbackSize; ++x) {
            if ((x / fallbackBlock + y / fallbackBlock) % 2 == 1) {
                image.setPixel(x, y, sf::Color(0, 0, 0, 255));
            }
        }
    }
    return image;
}
} // namespace

ResourceManager::ResourceManager() : missingTexture(checkerboard()) {
    missingTexture.name = "missing texture";
    missingTexture.failureLine = "Couldn't loadFromImage missing texture";
    missingTexture.setRepeated(true);
    missingTexture.setSmooth(false);
}

ResourceManager::~ResourceManager() {
    for (auto& entry : textures) {
        if (entry.second != &missingTexture) {
            delete entry.second;
        }
    }
    for (auto& entry : soundBuffers) {
        delete entry.second;
    }
}

zeph::SharedTexture* ResourceManager::getTexture(const std::string& fileName) {
    const auto found = textures.find(fileName);
    if (found != textures.end()) {
        return found->second;
    }
    sf::Image image;
    zeph::SharedTexture* result = nullptr;
    FileStream file;
    int error = 0;
    // Opened as a regular file (the image library would wait for ever on a named pipe), and
    // measured by its header before the picture is decoded: the decoder would allocate all
    // that the header claims.
    if (file.open(fileName, error) && declaredSizeFits(file) && image.loadFromStream(file) &&
        fits(image)) {
        result = new zeph::SharedTexture(image);
        result->name = fileName;
        result->setFallback(&missingTexture);
    } else {
        diagnostics() << "Could not load texture from file (" << fileName << ")" << std::endl;
        result = &missingTexture;
    }
    textures.emplace(fileName, result);
    return result;
}

bool ResourceManager::declaredSizeFits(FileStream& file) const {
    ImageSize size;
    switch (readImageSize(file, size)) {
    case ImageHeaderResult::Unreadable:
        return true; // nothing to decode: the loader refuses it with its own reason
    case ImageHeaderResult::Damaged:
        return false;
    case ImageHeaderResult::Sized:
        break;
    }
    const std::uint64_t limit = maximumTextureSize != 0 ? maximumTextureSize : kMaxPictureSide;
    return size.width <= limit && size.height <= limit;
}

bool ResourceManager::fits(const sf::Image& image) const {
    const sf::Vector2u size = image.getSize();
    if (size.x == 0 || size.y == 0) {
        return false;
    }
    return maximumTextureSize == 0 ||
           (size.x <= maximumTextureSize && size.y <= maximumTextureSize);
}

sf::Shader* ResourceManager::getShader(const std::string& vertexSource,
                                       const std::string& fragmentSource) {
    auto key = std::make_pair(vertexSource, fragmentSource);
    const auto found = shaders.find(key);
    if (found != shaders.end()) {
        return found->second.get();
    }
    auto shader = std::make_unique<sf::Shader>();
    if (!shader->loadFromMemory(vertexSource, fragmentSource)) {
        shader.reset();
    }
    return shaders.emplace(std::move(key), std::move(shader)).first->second.get();
}

const Json::Value& ResourceManager::getSheet(const std::string& fileName) {
    const auto found = sheets.find(fileName);
    if (found != sheets.end()) {
        return found->second;
    }
    Json::Value sheet;
    if (!loadJsonFile(fileName, sheet)) {
        diagnostics() << "Loading spritesheet json failed." << std::endl;
        sheet = Json::Value();
    }
    return sheets.emplace(fileName, std::move(sheet)).first->second;
}

SharedFont* ResourceManager::getFont(const std::string& fileName) {
    const auto found = fonts.find(fileName);
    if (found != fonts.end()) {
        return found->second ? found->second.get() : &missingFont;
    }
    auto loaded = std::make_unique<SharedFont>();
    int error = 0;
    if (!checkRegularFile(fileName, error)) {
        // The font library would wait for ever on a named pipe.
        diagnostics() << "Could not load font from file (" << fileName
                      << "): " << std::strerror(error) << std::endl;
        loaded.reset();
    } else if (!loaded->font.loadFromFile(fileName)) {
        // SFML has said why.
        loaded.reset();
    }
    SharedFont* result = loaded ? loaded.get() : &missingFont;
    fonts.emplace(fileName, std::move(loaded));
    return result;
}

namespace {

constexpr SoundLimits kDecodedSoundLimits{
    ResourceManager::kMaxSoundFileBytes, 2,
    static_cast<std::uint64_t>(ResourceManager::kMaxSoundBufferSeconds),
    "it lasts longer than 60 seconds (stream it instead)",
    "it cannot be decoded as mono or stereo sound"};

// Reads every sample of `input` into `samples`, a block at a time, so that memory follows the
// sound actually decoded and not what the file claims; false once there are more than
// `maxSamples`.
bool readSamples(sf::InputSoundFile& input, std::uint64_t maxSamples,
                 std::vector<sf::Int16>& samples) {
    std::vector<sf::Int16> block(16384);
    samples.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(input.getSampleCount(), maxSamples)));
    for (;;) {
        const sf::Uint64 count = input.read(block.data(), block.size());
        if (count == 0) {
            return true;
        }
        if (samples.size() + count > maxSamples) {
            return false;
        }
        samples.insert(samples.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(count));
    }
}

// Decodes `fileName` into a buffer, or says why it cannot. The file is checked before the
// decoder opens it, and what the decoder found is checked again before a sample is read.
std::unique_ptr<sf::SoundBuffer> decodeSound(const std::string& fileName, std::string& problem) {
    const SoundLimits& limits = kDecodedSoundLimits;
    FileStream file;
    problem = openSoundFile(fileName, limits, file);
    if (!problem.empty()) {
        return nullptr;
    }
    sf::InputSoundFile input;
    if (!input.openFromStream(file)) {
        problem = limits.undecodable;
        return nullptr;
    }
    const SoundFormat format = openedSoundFormat(input);
    problem = soundFormatProblem(format, limits);
    if (!problem.empty()) {
        return nullptr;
    }
    std::vector<sf::Int16> samples;
    if (!readSamples(input, limits.maxSeconds * format.sampleRate * format.channels, samples)) {
        problem = limits.tooLong;
        return nullptr;
    }
    // A file cut short may end inside a frame; the audio device takes whole frames only (and
    // keeps nothing of a buffer that is not).
    samples.resize(samples.size() / format.channels * format.channels);
    auto buffer = std::make_unique<sf::SoundBuffer>();
    if (samples.empty() ||
        !buffer->loadFromSamples(samples.data(), samples.size(), input.getChannelCount(),
                                 input.getSampleRate())) {
        problem = "it holds no sound";
        return nullptr;
    }
    return buffer;
}

} // namespace

const sf::SoundBuffer* ResourceManager::getSoundBuffer(const std::string& fileName) {
    const auto found = soundBuffers.find(fileName);
    if (found != soundBuffers.end()) {
        return found->second;
    }
    std::string problem;
    std::unique_ptr<sf::SoundBuffer> buffer = decodeSound(fileName, problem);
    if (buffer == nullptr) {
        diagnostics() << "Could not load sound from file (" << fileName << "): " << problem
                      << std::endl;
    }
    sf::SoundBuffer* result = buffer.release();
    soundBuffers.emplace(fileName, result);
    return result;
}

void ResourceManager::forgetFile(const std::string& fileName) {
    if (const auto texture = textures.find(fileName); texture != textures.end()) {
        if (texture->second != &missingTexture) {
            forgottenTextures.emplace_back(texture->second);
        }
        textures.erase(texture);
    }
    // Map nodes are moved out whole, so references to a sheet stay valid.
    if (auto sheet = sheets.extract(fileName)) {
        forgottenSheets.push_back(std::move(sheet));
    }
    if (const auto font = fonts.find(fileName); font != fonts.end()) {
        if (font->second) {
            forgottenFonts.push_back(std::move(font->second));
        }
        fonts.erase(font);
    }
}

void ResourceManager::releaseSoundBuffers() {
    for (auto& entry : soundBuffers) {
        delete entry.second;
    }
    soundBuffers.clear();
}

} // namespace zeph
