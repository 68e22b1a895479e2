#pragma once

#include <iosfwd>

namespace zeph {

// The one stream every engine and game message goes to: one line per problem, ended with
// std::endl. It writes to standard error through its own buffer pointer, so tests can capture
// it with rdbuf() without touching diagnostics(). Written from the logic thread (loading, game
// rules) and, for resources first used while drawing, the render thread.
std::ostream& diagnostics();

} // namespace zeph
