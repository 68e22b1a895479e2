#pragma once

#include <SFML/Window/WindowHandle.hpp>

namespace zeph {

// Sends `window` the close request a window manager sends when the user closes a window.
// Returns false when the display cannot be reached.
bool sendCloseRequest(sf::WindowHandle window);

} // namespace zeph
