#pragma once

#include "engine/nodes/Animation.h"
#include "engine/scene/Node.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <array>
#include <map>
#include <optional>
#include <string>

namespace sf {
class Texture;
}

// A textured quad the size of the node. The picture is a whole image, a rectangle of it, or a
// cell of a sprite sheet, and named frame animations over the sheet's cells are stepped while
// the sprite draws.
//
// Sprite description ("sprite" object of the node's description):
//   "texture" + optional "rect"           an image file, or part of it
//   "sheet" (file name or inline object)  a sprite sheet {"texture": file, "sprites": [rects]}
//   "index", "animations", "animation"    the cell shown, the animations, the one started
// Rectangles are [left, top, width, height] or {"left", "top", "width", "height"}.
//
// Threads: the animation state, `textureRect`, `size` and the quad are guarded by
// `transformMutex`, which drawSelf holds while it steps the animation.
class SpriteNode : public Node {
public:
    explicit SpriteNode(World* world);
    ~SpriteNode() override;

    bool load(Json::Value& json) override;
    NodeType getType() const override;
    void setSize(float width, float height) override;
    void setFlipped(bool flipped) override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;
    virtual void setFlippedVertically(bool flippedVertically);

    // Takes the texture from the resource manager, switches repetition on, then setTexture.
    void setTextureFile(const std::string& fileName, std::optional<sf::IntRect> rect = {});
    // Shows `rect` of `texture` (the whole texture when absent). A node whose size is exactly
    // 0 by 0 takes the rectangle's size.
    void setTexture(sf::Texture* texture, std::optional<sf::IntRect> rect = {});
    // Restarts the named animation from its first frame; `next` starts once it has run out
    // (only for a non-looping animation). An unknown name changes nothing.
    void playAnimation(const std::string& name, const std::string& next = "");

    // Not owned; textures live in the resource manager for the whole run.
    sf::Texture* texture = nullptr;
    // Top-left, bottom-left, top-right, bottom-right; drawn as a triangle strip.
    std::array<sf::Vertex, 4> vertices;
    sf::IntRect textureRect;
    std::map<std::string, Animation> animations;
    std::string currentAnimation = "default";
    bool animated = false;
    std::string nextAnimation;
    bool flippedVertically = false;

private:
    // Recomputes the quad corners from `size` and the texture coordinates from `textureRect`
    // and the two flip flags. Callers hold transformMutex.
    void updateVertices();
    void loadSheet(const Json::Value& sprite, const Json::Value& sheet);
    void loadAnimations(const Json::Value& animationList, const Json::Value& sprites);
};
