#pragma once

namespace hello {

// Registers the game's node types with the engine, with the keys each reads: the game, its
// hello-check and its hello-view call it before anything is loaded.
void registerHelloTypes();

} // namespace hello
