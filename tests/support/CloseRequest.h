#pragma once

#include <SFML/Window/WindowHandle.hpp>

// Sends `window` the close request a window manager sends when the user closes a window.
// Returns false when the display cannot be reached.
bool sendCloseRequest(sf::WindowHandle window);
