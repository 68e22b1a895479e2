#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Vector2.hpp>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace sf {
class Texture;
}

namespace zeph {

// A picture shared by every sprite that names its file. The file is decoded into memory when it
// is loaded, which needs no graphics context; the graphics texture is made from that image the
// first time something draws with it (render thread). A scene that is loaded and ticked but
// never drawn therefore never touches the graphics driver, and runs without a display.
//
// Threads: size, repetition and smoothing may be read and set on the logic thread at any time;
// texture() runs on the thread that draws and holds `mutex` while it makes or updates the
// graphics texture. The decoded image is kept after the upload (it is read back by
// copyToImage, and pictures of a 2D scene are small).
class SharedTexture {
public:
    // `image` as decoded from a file (or drawn); neither repeated nor smooth.
    explicit SharedTexture(const sf::Image& image);
    SharedTexture(const SharedTexture&) = delete;
    SharedTexture& operator=(const SharedTexture&) = delete;
    ~SharedTexture();

    // Size of the picture in pixels.
    sf::Vector2u getSize() const { return size; }
    // The picture, as decoded.
    const sf::Image& copyToImage() const { return image; }
    // Repetition and smoothing as the graphics texture applies them; a change reaches the
    // graphics texture at its next texture() call.
    void setRepeated(bool repeated);
    // Whether the picture repeats beyond its edges.
    bool isRepeated() const { return repeated; }
    // Smooths the picture when it is scaled (at the graphics texture's next texture() call).
    void setSmooth(bool smooth);
    // Whether the picture is smoothed when scaled.
    bool isSmooth() const { return smooth; }
    // Drawn in place of this picture when the graphics driver cannot hold it (larger than its
    // maximum texture size); not owned. Set by the texture cache before the picture is shared.
    void setFallback(SharedTexture* texture) { fallback = texture; }

    // The graphics texture, made from the image on the first call; needs a graphics context
    // (the drawing thread's). When it cannot be made, one line says so (`failureLine`, or one
    // naming `name`) and the fallback's texture is returned from then on (null without a
    // fallback).
    const sf::Texture* texture();
    // The graphics texture has been made (or failed); for tests of the deferral.
    bool uploaded() const { return ready.load(); }

    // Name used in the one line when the upload fails (the file name).
    std::string name;
    // The line written when the upload fails, when it should not name `name` as a file (the
    // texture cache's fallback says so in a line of its own). Set before the first texture().
    std::string failureLine;

    // What makes the graphics texture from the picture. Tests put one in that fails, as a
    // driver that cannot hold the picture does. Set before the first texture().
    using Upload = bool (*)(sf::Texture& texture, const sf::Image& image);
    void setUpload(Upload function) { upload = function; }

private:
    const sf::Texture* makeTexture();
    static bool loadFromImage(sf::Texture& texture, const sf::Image& image);

    sf::Image image;
    sf::Vector2u size;
    SharedTexture* fallback = nullptr;
    Upload upload = &loadFromImage;
    std::atomic<bool> repeated{false};
    std::atomic<bool> smooth{false};
    // Guards `gpu` while it is made or its settings change.
    std::mutex mutex;
    std::unique_ptr<sf::Texture> gpu;
    // What texture() hands out once `ready`: `gpu`, or the fallback's texture.
    std::atomic<const sf::Texture*> shown{nullptr};
    std::atomic<bool> ready{false};
    // The settings `gpu` was last given; written under `mutex`.
    std::atomic<bool> appliedRepeated{false};
    std::atomic<bool> appliedSmooth{false};
};

} // namespace zeph
