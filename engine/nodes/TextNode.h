#pragma once

#include "engine/scene/Node.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>
#include <cstdint>
#include <string>

// One line of text in a font of its own, aligned left, centred or right about the node's
// position. Description: a "text" object with "font", "size", "color" [r, g, b, a], "align",
// "bold", "italic", "underlined", "strikethrough" and "text".
//
// Threads: setText runs on the logic thread and holds childrenMutex, which the render thread
// holds while it draws the node.
class TextNode : public Node {
public:
    enum Alignment : std::uint8_t { Left = 0, Center = 1, Right = 2 };

    explicit TextNode(World* world);
    ~TextNode() override;

    bool load(Json::Value& json) override;
    NodeType getType() const override;
    void drawSelf(sf::RenderTarget& target, sf::RenderStates states, float frameTime) override;

    // Shows `string` and re-applies the alignment to the new bounds.
    void setText(const std::string& string);

    sf::Font font;
    sf::Text text;
    std::uint8_t alignment = Left;

private:
    void applyAlignment();
};
