#pragma once

#include "support/TestSupport.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <json/reader.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace zeph {

// A fresh directory below the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path = std::filesystem::temp_directory_path() /
               ("zeph-nodes-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path / name).string(); }

    // Writes `text` to `name` and returns the file's path.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream out(file(name));
        out << text;
        return file(name);
    }

    std::filesystem::path path;
};

// A `width` x `height` image coloured by `colorAt(x, y)`, saved as PNG; returns the path.
template <typename ColorAt>
std::string saveImage(const TempDir& dir, const std::string& name, unsigned width, unsigned height,
                      ColorAt colorAt) {
    sf::Image image;
    image.create(width, height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            image.setPixel(x, y, colorAt(x, y));
        }
    }
    const std::string path = dir.file(name);
    image.saveToFile(path);
    return path;
}

// Four 10-pixel-wide cells side by side: red, green, blue, yellow (40 x 10).
inline const sf::Color cellColors[4] = {sf::Color::Red, sf::Color::Green, sf::Color::Blue,
                                        sf::Color::Yellow};
inline std::string saveCellStrip(const TempDir& dir, const std::string& name) {
    return saveImage(dir, name, 40, 10, [](unsigned x, unsigned) { return cellColors[x / 10]; });
}

// Quadrants: red top-left, green top-right, blue bottom-left, yellow bottom-right.
inline std::string saveQuadrants(const TempDir& dir, const std::string& name, unsigned side) {
    return saveImage(dir, name, side, side, [side](unsigned x, unsigned y) {
        return cellColors[(x < side / 2 ? 0 : 1) + (y < side / 2 ? 0 : 2)];
    });
}

// `text` with every "IMG" replaced by `path`.
inline std::string withImage(std::string text, const std::string& path) {
    for (std::size_t at = text.find("IMG"); at != std::string::npos;
         at = text.find("IMG", at + path.size())) {
        text.replace(at, 3, path);
    }
    return text;
}

// SFML closes its X display connection whenever its last graphics resource goes away; the
// virtual X server then resets and refuses new connections for a moment. Tests that free and
// create fonts or textures in turn call this first: it keeps one texture for the rest of the
// process.
inline void keepGraphicsOpen() {
    static const sf::Texture* const kept = new sf::Texture();
    (void)kept;
}

// What has been drawn into `target` so far.
inline sf::Image snapshot(sf::RenderTexture& target) {
    target.display();
    return target.getTexture().copyToImage();
}

} // namespace zeph
