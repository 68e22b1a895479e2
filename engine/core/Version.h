#pragma once

namespace zeph {

// The engine's version ("0.1.0"), the game's and the tools' as well: the project's version in
// the top CMakeLists.txt, the one place it is written.
const char* engineVersion();

} // namespace zeph
