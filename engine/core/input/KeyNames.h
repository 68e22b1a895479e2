#pragma once

#include <SFML/Window/Keyboard.hpp>
#include <optional>
#include <string>

namespace zeph {

// Names of keyboard keys as settings files spell them: "A" to "Z", "Num0" to "Num9", "Up",
// "Down", "Left", "Right", "Escape", "Space", "F1" to "F15", ... (the names of sf::Keyboard's
// enumerators).
std::optional<sf::Keyboard::Key> keyFromName(const std::string& name);
// The name of `key`, or "" for a key without one.
std::string keyName(sf::Keyboard::Key key);

} // namespace zeph
