#pragma once

#include <string>

namespace zeph {

// zeph-check's command line: checks the scene files named in `argv` (or writes the format
// reference and schema with --write-docs DIR) against the engine's node types and those
// registered before the call. Returns the exit code: 0 clean, 1 problems found, 2 bad usage.
int runCheckTool(int argc, char** argv);

// A paragraph for a tool's --help (and so its manual page) naming the node types it knows: the
// engine's, and those the game registered before the call, or that it knows the engine's only.
std::string knownNodeTypesHelp();

} // namespace zeph
