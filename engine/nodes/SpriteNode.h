#pragma once

#include "engine/nodes/Animation.h"
#include "engine/scene/Node.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <array>
#include <map>
#include <optional>
#include <string>

namespace zeph {

class SharedTexture;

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
    // A sprite without a picture in `world`; load reads its description. Logic thread.
    explicit SpriteNode(World* world);
    ~SpriteNode() override;

    // ----- Node operations

    // After the common keys, reads the "sprite" object (see above). Logic thread.
    bool load(Json::Value& json) override;
    NodeType getType() const override;
    // Resizes the quad as well. Logic thread.
    void setSize(float width, float height) override;
    // Mirrors the picture left to right. Logic thread.
    void setFlipped(bool flipped) override;
    // Steps the running animation by `frameTime` and draws the quad. Render thread.
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;
    // A sprite without children adds its quad to the parent's batch. Render thread.
    bool drawInto(SpriteBatch& batch, sf::RenderTarget& target, const sf::RenderStates& states,
                  float frameTime) override;
    // Mirrors the picture top to bottom. Logic thread.
    virtual void setFlippedVertically(bool flippedVertically);

    // ----- Picture and animations (each holds transformMutex)

    // Takes the picture from the resource manager, switches repetition on, then setTexture.
    // Logic thread, like the resource manager.
    void setTextureFile(const std::string& fileName, std::optional<sf::IntRect> rect = {});
    // Shows `rect` of `texture` (the whole texture when absent). A node whose size is exactly
    // 0 by 0 takes the rectangle's size. Logic thread.
    void setTexture(zeph::SharedTexture* texture, std::optional<sf::IntRect> rect = {});
    // Restarts the named animation from its first frame; `next` starts once it has run out
    // (only for a non-looping animation). An unknown name changes nothing. Logic thread, or the
    // render thread when drawSelf starts the next animation.
    void playAnimation(const std::string& name, const std::string& next = "");

    // ----- State, guarded by transformMutex

    // The picture; not owned, pictures live in the resource manager for the whole run. Its
    // graphics texture is made at the first draw. Null draws an untextured quad. Logic thread.
    zeph::SharedTexture* texture = nullptr;
    // Quad corners in pixels of node space with their texture coordinates, top-left,
    // bottom-left, top-right, bottom-right; drawn as a triangle strip. Written by both threads
    // (the render thread while an animation steps).
    std::array<sf::Vertex, 4> vertices;
    // Part of the texture shown, in texture pixels. Logic thread, and the render thread while
    // an animation steps.
    sf::IntRect textureRect;
    // Animations by name, from the sheet's "animations". Logic thread; their frame clocks
    // advance on the render thread.
    std::map<std::string, Animation> animations;
    // Name of the animation that runs while `animated`. Written by playAnimation, on either
    // thread.
    std::string currentAnimation = "default";
    // True once animations were loaded: drawSelf then steps `currentAnimation`. Logic thread.
    bool animated = false;
    // Animation started when the current one has run out, "" for none. Written by
    // playAnimation, on either thread.
    std::string nextAnimation;
    // Vertical mirroring of the picture. Logic thread.
    bool flippedVertically = false;

protected:
    // Whether the sprite draws nothing but its quad, so that drawInto may batch it. A subclass
    // that overrides drawSelf or drawAfterChildren returns false.
    virtual bool drawsOnlyItsQuad() const { return true; }

private:
    // Steps the running animation by `frameTime` and copies the quad to draw. Callers hold
    // transformMutex.
    void advanceAnimation(float frameTime);
    // Recomputes the quad corners from `size` and the texture coordinates from `textureRect`
    // and the two flip flags. Callers hold transformMutex.
    void updateVertices();
    void loadSheet(const Json::Value& sprite, const Json::Value& sheet);
    void loadAnimations(const Json::Value& animationList, const Json::Value& sprites);
};

} // namespace zeph
