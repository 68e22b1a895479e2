#pragma once

namespace zeph {

// zeph-check's command line: checks the scene files named in `argv` (or writes the format
// reference and schema with --write-docs DIR) against the engine's node types and those
// registered before the call. Returns the exit code: 0 clean, 1 problems found, 2 bad usage.
int runCheckTool(int argc, char** argv);

} // namespace zeph
