/*
 * Configures one line of text from its description and draws it with a font shared between nodes.
 * Changing the string only marks the layout as pending; the next draw measures the line and moves
 * its origin to match the alignment. Code that needs both mutexes takes childrenMutex first and
 * the font's mutex second, an order to keep because the logic and render threads both pass through
 * here.
 */
#include "engine/nodes/TextNode.h"

#include "engine/nodes/ResourceManager.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/JsonRead.h"

#include <json/value.h>
#include <ostream>

namespace zeph {

namespace {
constexpr int defaultCharacterSize = TextNode::kDefaultCharacterSize;
constexpr int maxCharacterSize = TextNode::kMaxCharacterSize;
// One line of text: far longer strings only cost memory and layout time (every character
// becomes vertices), so they are cut.
constexpr std::size_t maxTextLength = 10000;
// Channels a "color" array leaves out: black, fully opaque.
const sf::Color missingColorChannels(0, 0, 0, 255);

// Glyphs are rendered at the character size: far beyond any screen, the font library aborts or
// runs out of memory.
unsigned readCharacterSize(const Json::Value& description) {
    const int characterSize = jsonread::readInt(description, "size", defaultCharacterSize);
    // Checked while still signed, since -1 cast to unsigned would become an enormous size. Both 0
    // and the maximum itself are accepted.
    if (characterSize >= 0 && characterSize <= maxCharacterSize) {
        return static_cast<unsigned>(characterSize);
    }
    diagnostics() << "Text size " << characterSize << " is outside 0 to " << maxCharacterSize
                  << ", using " << defaultCharacterSize << std::endl;
    return defaultCharacterSize;
}

// "align": "left", "center" or "right"; anything else keeps `current`.
std::uint8_t readAlignment(const Json::Value& description, std::uint8_t current) {
    const Json::Value* align = jsonread::member(description, "align");
    if (align == nullptr || !align->isString()) {
        return current;
    }
    const std::string name = align->asString();
    if (name == "left") {
        return TextNode::Left;
    }
    if (name == "center") {
        return TextNode::Center;
    }
    if (name == "right") {
        return TextNode::Right;
    }
    return current;
}

// Each style is a separate bit, so they combine: bold and italic together give 1 | 2 = 3.
sf::Uint32 readStyle(const Json::Value& description) {
    sf::Uint32 style = sf::Text::Regular;
    if (jsonread::readBool(description, "bold", false)) {
        style |= sf::Text::Bold;
    }
    if (jsonread::readBool(description, "italic", false)) {
        style |= sf::Text::Italic;
    }
    if (jsonread::readBool(description, "underlined", false)) {
        style |= sf::Text::Underlined;
    }
    if (jsonread::readBool(description, "strikethrough", false)) {
        style |= sf::Text::StrikeThrough;
    }
    return style;
}
} // namespace

TextNode::TextNode(World* world) : Node(world) {}

TextNode::~TextNode() = default;

NodeType TextNode::getType() const {
    return NodeType::Text;
}

bool TextNode::load(Json::Value& json) {
    using namespace jsonread;
    if (!Node::load(json)) {
        return false;
    }
    const Json::Value* textValue = member(json, "text");
    if (textValue == nullptr || !textValue->isObject()) {
        return true;
    }
    const Json::Value description = *textValue;

    // A font that cannot be read is reported once; the text then draws nothing.
    font = getResourceManager()->getFont(readString(description, "font", ""));
    // sf::Text keeps a pointer to the font, not a copy, so the shared font must outlive this text.
    text.setFont(font->font);

    text.setCharacterSize(readCharacterSize(description));

    // A colour that is not an array is ignored without a message, and the text keeps the fill
    // colour it has.
    if (const Json::Value* color = member(description, "color")) {
        if (color->isArray()) {
            text.setFillColor(readColor(*color, "color", missingColorChannels));
        }
    }

    alignment = readAlignment(description, alignment);

    text.setStyle(readStyle(description));

    // Comes last, so that the line is marked for layout once the size and style that decide its
    // width are set.
    setText(readString(description, "text", ""));
    return true;
}

void TextNode::setText(const std::string& string) {
    std::lock_guard<std::recursive_mutex> lock(childrenMutex);
    const std::unique_lock<std::mutex> fontLock = lockFont();
    if (string.size() > maxTextLength) {
        diagnostics() << "Text of " << string.size() << " characters is longer than "
                      << maxTextLength << ", showing the first " << maxTextLength << std::endl;
        text.setString(string.substr(0, maxTextLength));
    } else {
        text.setString(string);
    }
    layoutPending = true;
}

void TextNode::layOut() {
    std::lock_guard<std::recursive_mutex> lock(childrenMutex);
    const std::unique_lock<std::mutex> fontLock = lockFont();
    if (layoutPending) {
        applyAlignment();
        layoutPending = false;
    }
}

std::unique_lock<std::mutex> TextNode::lockFont() {
    return font ? std::unique_lock<std::mutex>(font->mutex) : std::unique_lock<std::mutex>();
}

void TextNode::applyAlignment() {
    const float width = text.getGlobalBounds().width;
    switch (alignment) {
    case Center:
        text.setOrigin(width * 0.5f, 0);
        break;
    case Right:
        text.setOrigin(width, 0);
        break;
    default:
        text.setOrigin(0, 0);
        break;
    }
}

void TextNode::drawSelf(sf::RenderTarget& target, sf::RenderStates states, float) {
    // Must run before the lock below is taken: layOut locks the font's mutex itself, and a
    // std::mutex cannot be locked twice by one thread.
    layOut();
    const std::unique_lock<std::mutex> fontLock = lockFont();
    target.draw(text, states);
}

} // namespace zeph
