/*
 * Turns a node's sprite description into a textured quad and keeps its four corners ready to draw.
 * Loading chooses a whole image, part of one or a sheet cell, and each route to a picture ends in
 * setTexture. Drawing steps the current animation, which replaces only the texture rectangle, and
 * then passes the corners to the target or a batch. Two threads share this state, so code that
 * changes the rectangle, size or flips holds transformMutex and calls updateVertices before
 * releasing it.
 */
#include "engine/nodes/SpriteNode.h"

#include "engine/nodes/ResourceManager.h"
#include "engine/nodes/SharedTexture.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"

#include <json/value.h>
#include <json/writer.h>
#include <limits>
#include <ostream>

namespace zeph {

namespace {

// A value as one line of JSON text, for messages.
std::string compactText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

} // namespace

SpriteNode::SpriteNode(World* world) : Node(world) {}

SpriteNode::~SpriteNode() = default;

NodeType SpriteNode::getType() const {
    return NodeType::Sprite;
}

// Only a failure of Node::load gives false: a malformed sprite is at most reported, and the node
// still counts as loaded. A "texture" key wins over "sheet": once it is present, even with the
// wrong type, the sheet and its animations are not read.
bool SpriteNode::load(Json::Value& json) {
    if (!Node::load(json)) {
        return false;
    }
    const Json::Value* spriteValue = jsonread::member(json, "sprite");
    if (spriteValue == nullptr) {
        return true;
    }
    if (!spriteValue->isObject()) {
        jsonread::reportWrongType("sprite", "an object");
        return true;
    }
    const Json::Value sprite = *spriteValue;

    if (const Json::Value* textureName = jsonread::member(sprite, "texture")) {
        if (!textureName->isString()) {
            jsonread::reportWrongType("texture", "a string");
            return true;
        }
        std::optional<sf::IntRect> rect;
        if (const Json::Value* rectValue = jsonread::member(sprite, "rect")) {
            sf::IntRect read;
            if (jsonread::readRect(*rectValue, read)) {
                rect = read;
            } else {
                diagnostics() << "Sprite rect " << compactText(*rectValue)
                              << " should hold whole numbers, showing the whole image" << std::endl;
            }
        }
        setTextureFile(textureName->asString(), rect);
        return true;
    }

    const Json::Value* sheetValue = jsonread::member(sprite, "sheet");
    if (sheetValue == nullptr) {
        return true;
    }
    static const Json::Value noSheet;
    const Json::Value* sheetPointer = &noSheet;
    if (sheetValue->isString()) {
        // Sheet files are parsed once and shared, as textures are.
        sheetPointer = &getResourceManager()->getSheet(sheetValue->asString());
    } else if (sheetValue->isObject()) {
        sheetPointer = sheetValue;
    }
    const Json::Value& sheet = *sheetPointer;
    if (sheet.isNull() || sheet.empty()) {
        return true;
    }
    if (!sheet.isObject()) {
        diagnostics() << "Sprite sheet should be a JSON object, not " << compactText(sheet)
                      << std::endl;
        return true;
    }
    loadSheet(sprite, sheet);
    return true;
}

// Shows the chosen cell, then loads the animations and starts one. A bad index sets no picture,
// but the animations are still read. Starting comes last because playAnimation finds only names
// that loadAnimations has stored.
void SpriteNode::loadSheet(const Json::Value& sprite, const Json::Value& sheet) {
    static const Json::Value noSprites;
    const Json::Value* spritesValue = jsonread::member(sheet, "sprites");
    const Json::Value& sprites = spritesValue != nullptr ? *spritesValue : noSprites;

    const Json::Value* indexValue = jsonread::member(sprite, "index");
    const Json::Value index = indexValue != nullptr ? *indexValue : Json::Value(0);
    const Json::Value* cell = jsonread::cellAt(sprites, index);
    if (cell == nullptr || jsonread::isEmptyCell(*cell)) {
        // The index is followed by an empty line, as this message has always been written.
        diagnostics() << "Empty/Nonexistant sprite index " << compactText(index) << "\n"
                      << std::endl;
    } else {
        sf::IntRect rect;
        if (jsonread::readRect(*cell, rect)) {
            std::string textureName;
            if (const Json::Value* name = jsonread::member(sheet, "texture")) {
                textureName = jsonread::asString(*name, "texture", "");
            }
            setTextureFile(textureName, rect);
        } else {
            diagnostics() << "Sprite sheet cell " << compactText(index)
                          << " is not a rectangle of numbers" << std::endl;
        }
    }

    if (const Json::Value* animationList = jsonread::member(sprite, "animations")) {
        if (animationList->isObject()) {
            loadAnimations(*animationList, sprites);
        }
    }
    if (const Json::Value* start = jsonread::member(sprite, "animation")) {
        if (start->isString()) {
            playAnimation(start->asString(), "");
        }
    }
}

// Builds one Animation per member of the list from the sheet rectangles its frames select. A frame
// that cannot be resolved is reported and left out, not replaced: with three cells, frames 0, 7, 2
// give an animation of two frames.
void SpriteNode::loadAnimations(const Json::Value& animationList, const Json::Value& sprites) {
    for (const std::string& name : animationList.getMemberNames()) {
        const Json::Value& description = animationList[name];
        const Json::Value* frameList = jsonread::member(description, "frames");
        if (frameList == nullptr || !frameList->isArray()) {
            diagnostics() << "Couldnt load animation, no frames" << std::endl;
            continue;
        }
        Animation animation;
        animation.speed = jsonread::readFloat(description, "speed", 1.f);
        animation.loop = jsonread::readBool(description, "loop", true);
        for (Json::ArrayIndex i = 0; i < frameList->size(); ++i) {
            const Json::Value& frameValue = (*frameList)[i];
            const Json::Value* cell = jsonread::cellAt(sprites, frameValue);
            if (cell == nullptr || cell->isNull()) {
                const std::string shown = frameValue.isNumeric()
                                              ? std::to_string(jsonread::asInt(frameValue, "", 0))
                                              : compactText(frameValue);
                diagnostics() << "Frame " << i << "is invalid. Frame " << shown << " doesnt exist."
                              << std::endl;
                continue;
            }
            sf::IntRect rect;
            if (!jsonread::readRect(*cell, rect)) {
                diagnostics() << "Frame " << i << "is invalid. Sprite sheet cell "
                              << compactText(frameValue) << " is not a rectangle of numbers"
                              << std::endl;
                continue;
            }
            animation.frames.push_back(rect);
        }
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        // An entry that already exists is kept by emplace, so loading the same name again does not
        // replace the first animation.
        animations.emplace(name, std::move(animation));
        // From here on drawing looks up currentAnimation, which begins as "default", so an
        // animation of that name runs even if none was started.
        animated = true;
    }
}

void SpriteNode::setTextureFile(const std::string& fileName, std::optional<sf::IntRect> rect) {
    zeph::SharedTexture* loaded = getResourceManager()->getTexture(fileName);
    // Coordinates beyond the image now wrap around, so a rectangle larger than the picture tiles
    // it. The setting applies to every sprite sharing this texture.
    loaded->setRepeated(true);
    setTexture(loaded, rect);
}

void SpriteNode::setTexture(zeph::SharedTexture* newTexture, std::optional<sf::IntRect> rect) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    texture = newTexture;
    if (rect) {
        textureRect = *rect;
    } else if (texture != nullptr) {
        const sf::Vector2u textureSize = texture->getSize();
        textureRect =
            sf::IntRect(0, 0, static_cast<int>(textureSize.x), static_cast<int>(textureSize.y));
    } else {
        textureRect = sf::IntRect();
    }
    // Only a node still at 0 by 0 takes the picture's size: a 32 by 16 cell makes it 32 by 16,
    // while 0 by 50 is kept. A later texture is stretched to the size taken here.
    if (size.x == 0 && size.y == 0) {
        size = sf::Vector2f(static_cast<float>(textureRect.width),
                            static_cast<float>(textureRect.height));
    }
    updateVertices();
}

// One lock spans the new size and the corners built from it, so the render thread cannot draw with
// one changed and the other not.
void SpriteNode::setSize(float width, float height) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    Node::setSize(width, height);
    updateVertices();
}

void SpriteNode::setFlipped(bool newFlipped) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    Node::setFlipped(newFlipped);
    updateVertices();
}

void SpriteNode::setFlippedVertically(bool newFlippedVertically) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    flippedVertically = newFlippedVertically;
    updateVertices();
}

// Flips leave the positions alone and swap texture edges instead. For the rectangle [10, 20, 30,
// 40] the left corners get x 10 and the right ones 40; flipped, they get 40 and 10. The vertical
// flip swaps y 20 and 60 likewise.
void SpriteNode::updateVertices() {
    const float w = size.x;
    const float h = size.y;
    vertices[0].position = {0, 0};
    vertices[1].position = {0, h};
    vertices[2].position = {w, 0};
    vertices[3].position = {w, h};

    const float left = static_cast<float>(textureRect.left);
    const float top = static_cast<float>(textureRect.top);
    // Summed as floats: the integer sum can overflow for rectangles read from a description.
    const float right = left + static_cast<float>(textureRect.width);
    const float bottom = top + static_cast<float>(textureRect.height);
    const float nearX = flipped ? right : left;
    const float farX = flipped ? left : right;
    const float nearY = flippedVertically ? bottom : top;
    const float farY = flippedVertically ? top : bottom;
    vertices[0].texCoords = {nearX, nearY};
    vertices[1].texCoords = {nearX, farY};
    vertices[2].texCoords = {farX, nearY};
    vertices[3].texCoords = {farX, farY};
}

void SpriteNode::playAnimation(const std::string& name, const std::string& next) {
    std::lock_guard<std::recursive_mutex> lock(transformMutex);
    const auto found = animations.find(name);
    if (found == animations.end()) {
        diagnostics() << "Animation '" << name << "'could not be found" << std::endl;
        return;
    }
    nextAnimation = next;
    found->second.restart();
    currentAnimation = name;
}

// Without an animation under the current name nothing changes, and the rectangle set at loading
// stays. When the animation has run out and a successor is set, this call only switches: the quad
// keeps its last rectangle for this draw, and the successor's frames show from the next call. The
// mutex must be recursive, since playAnimation locks it again.
void SpriteNode::advanceAnimation(float frameTime) {
    if (!animated) {
        return;
    }
    const auto found = animations.find(currentAnimation);
    if (found == animations.end()) {
        return;
    }
    Animation& animation = found->second;
    animation.step(frameTime);
    if (animation.overrun() && !nextAnimation.empty()) {
        // Copied first: playAnimation overwrites nextAnimation.
        const std::string next = nextAnimation;
        playAnimation(next, "");
    } else if (const sf::IntRect* rect = animation.currentFrame()) {
        textureRect = *rect;
        updateVertices();
    }
}

// Steps and copies under the lock, then draws the copy without it, so the logic thread need not
// wait for the graphics call.
void SpriteNode::drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) {
    std::array<sf::Vertex, 4> quad;
    {
        std::lock_guard<std::recursive_mutex> lock(transformMutex);
        advanceAnimation(frameTime);
        quad = vertices;
        states.texture = texture != nullptr ? texture->texture() : nullptr;
    }
    target.draw(quad.data(), quad.size(), sf::TriangleStrip, states);
}

// True tells the caller that nothing is left to draw, which includes an inactive or unrendered
// sprite; false leaves the sprite to the ordinary draw.
bool SpriteNode::drawInto(SpriteBatch& batch, sf::RenderTarget& target,
                          const sf::RenderStates& parentStates, float frameTime) {
    // The same steps as draw() for a node without children: body transform, own transform,
    // then the quad unless `render` is off.
    std::lock_guard<std::recursive_mutex> lock(childrenMutex);
    if (!active) {
        return true;
    }
    // Decided before the animation is stepped: a sprite that falls back to the ordinary draw would
    // otherwise advance twice in one frame.
    if (!children.empty() || !drawsOnlyItsQuad()) {
        return false;
    }
    sf::RenderStates states = parentStates;
    std::lock_guard<std::recursive_mutex> transformLock(transformMutex);
    // With a body, the states inherited from the parent are dropped, their transform included. The
    // body's transform is applied first, so that getTransform is read after it.
    if (body != nullptr) {
        applyBodyTransform();
        states = sf::RenderStates::Default;
    }
    states.transform *= getTransform();
    // The animation stands still while the sprite is not rendered, because this return comes
    // before the step.
    if (!render) {
        return true;
    }
    advanceAnimation(frameTime);
    states.texture = texture != nullptr ? texture->texture() : nullptr;
    batch.add(target, states, vertices.data());
    return true;
}

} // namespace zeph
