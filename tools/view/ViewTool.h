#pragma once

#include <SFML/System/Vector2.hpp>
#include <optional>
#include <string>

namespace zeph {

// zeph-view's command line: shows the scene file named in `argv` in a window and reloads it
// whenever it or one of the files it includes changes. Knows the engine's node types and those
// registered before the call. The scene is shown through a view of `viewWidth` x `viewHeight`
// pixels, the view of the game the tool is built for (zeph_add_tools' VIEW_SIZE), unless
// `--view-size WxH` names another; without them, through the engine's default view. Returns
// the exit code.
int runViewTool(int argc, char** argv);
int runViewTool(int argc, char** argv, unsigned viewWidth, unsigned viewHeight);

// The largest side a view may have, in pixels: the view's light map and blur targets are
// textures of its size, which graphics drivers limit to about this.
constexpr unsigned kMaxViewSide = 16384;

// A view size written "WxH" (two whole numbers of pixels, each from 1 to kMaxViewSide, with a
// lower-case x between them and nothing else); nothing for any other text.
std::optional<sf::Vector2u> parseViewSize(const std::string& text);

} // namespace zeph
