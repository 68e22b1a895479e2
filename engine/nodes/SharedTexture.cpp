/*
 * Turns a picture decoded in memory into a graphics texture when something first draws with it.
 * The setters only store the wanted flags; texture() compares them with those last applied and
 * goes through the locked makeTexture() while the upload is due or a flag differs.
 */
#include "engine/nodes/SharedTexture.h"

#include "engine/scene/Diagnostics.h"

#include <SFML/Graphics/Texture.hpp>
#include <ostream>

namespace zeph {

SharedTexture::SharedTexture(const sf::Image& image) : image(image), size(image.getSize()) {}

SharedTexture::~SharedTexture() = default;

void SharedTexture::setRepeated(bool value) {
    repeated = value;
}

void SharedTexture::setSmooth(bool value) {
    smooth = value;
}

const sf::Texture* SharedTexture::texture() {
    if (ready.load(std::memory_order_acquire) && appliedRepeated == repeated &&
        appliedSmooth == smooth) {
        return shown.load(std::memory_order_acquire);
    }
    return makeTexture();
}

bool SharedTexture::loadFromImage(sf::Texture& texture, const sf::Image& image) {
    return texture.loadFromImage(image);
}

const sf::Texture* SharedTexture::makeTexture() {
    std::lock_guard<std::mutex> lock(mutex);
    // Tested again under the lock, since another caller may have finished the upload meanwhile. A
    // failed upload sets `ready` too, so it is tried and reported once.
    if (!ready) {
        auto made = std::make_unique<sf::Texture>();
        if (upload(*made, image)) {
            gpu = std::move(made);
            shown = gpu.get();
        } else {
            if (failureLine.empty()) {
                diagnostics() << "Could not load texture from file (" << name << ")" << std::endl;
            } else {
                diagnostics() << failureLine << std::endl;
            }
            // A fallback that is this object would lock the mutex already held here.
            shown = fallback != nullptr && fallback != this ? fallback->texture() : nullptr;
        }
        ready.store(true, std::memory_order_release);
    }
    if (gpu) {
        // Read once each, so the values recorded as applied are those `gpu` received, even if a
        // setter runs meanwhile.
        const bool wantRepeated = repeated;
        const bool wantSmooth = smooth;
        gpu->setRepeated(wantRepeated);
        gpu->setSmooth(wantSmooth);
        appliedRepeated = wantRepeated;
        appliedSmooth = wantSmooth;
    } else {
        // Nothing of our own to configure: the fallback keeps its own settings.
        appliedRepeated = repeated.load();
        appliedSmooth = smooth.load();
    }
    return shown.load();
}

} // namespace zeph
