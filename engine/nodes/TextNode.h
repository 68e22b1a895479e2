#pragma once

#include "engine/scene/Node.h"

#include <SFML/Graphics/Text.hpp>
#include <cstdint>
#include <mutex>
#include <string>

namespace zeph {

struct SharedFont;

// One line of text in a font shared through the resource manager, aligned left, centred or
// right about the node's position. Description: a "text" object with "font", "size", "color"
// [r, g, b, a], "align", "bold", "italic", "underlined", "strikethrough" and "text".
//
// Laying a line out renders its glyphs into the font's texture, which needs a graphics
// context: setText only records the string, and the alignment is applied to the line's bounds
// when it is next drawn (or laid out through layOut), so that loading and ticking a scene
// touch no graphics resource.
//
// Threads: setText runs on the logic thread and holds childrenMutex, which the render thread
// holds while it draws the node. Laying out and drawing also hold the shared font's mutex,
// since other text nodes use the same font at the same time.
class TextNode : public Node {
public:
    // Which end of the line, or its middle, sits at the node's position.
    enum Alignment : std::uint8_t { Left = 0, Center = 1, Right = 2 };

    // Largest character size, in pixels, a description may ask for; a size outside 0 to this
    // is reported and replaced by kDefaultCharacterSize.
    static constexpr int kMaxCharacterSize = 1000;
    // Character size, in pixels, of a description without "size".
    static constexpr int kDefaultCharacterSize = 30;

    // A text showing nothing in `world`; load reads its description. Logic thread.
    explicit TextNode(World* world);
    ~TextNode() override;

    bool load(Json::Value& json) override;
    NodeType getType() const override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;

    // Shows `string` and re-applies the alignment to the new bounds. A string of more than
    // 10000 characters (bytes) is cut there, with one line on the diagnostics stream.
    void setText(const std::string& string);
    // Applies the alignment to the current line's bounds now, if the line changed since it was
    // last laid out. Needs a graphics context; drawSelf calls it. Holds childrenMutex.
    void layOut();

    // Font named by the description, owned by the resource manager and shared with every text
    // node naming the same file; null until load. Set on the logic thread.
    SharedFont* font = nullptr;
    // The drawable line in `font`; laid out on the logic thread, drawn on the render thread.
    sf::Text text;
    // Left, Center or Right; set by load on the logic thread.
    std::uint8_t alignment = Left;
    // The line or its alignment changed since it was last laid out; under childrenMutex.
    bool layoutPending = false;

private:
    void applyAlignment();
    // Holds the font's mutex while a text in it is laid out or drawn; holds nothing without one.
    std::unique_lock<std::mutex> lockFont();
};

} // namespace zeph
