#pragma once

#include <string>

namespace zeph {

// One spelling of a file's path: absolute, with links, "." and ".." resolved as far as the
// path exists, so that a file reached by two names is known as one (an include cycle, a file
// read once). A path the file system cannot resolve is returned as it is.
std::string normalisedPath(const std::string& path);

} // namespace zeph
