#pragma once

namespace zeph {

// zeph-view's command line: shows the scene file named in `argv` in a window and reloads it
// whenever it or one of the files it includes changes. Knows the engine's node types and those
// registered before the call. Returns the exit code.
int runViewTool(int argc, char** argv);

} // namespace zeph
