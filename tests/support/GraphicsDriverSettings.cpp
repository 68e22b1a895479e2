// Mesa's software renderer starts threads of its own: rasteriser threads and a shader cache
// thread. LeakSanitizer stops every thread of the process at exit to look for leaks, and
// stopping those made it crash now and then. The test programs therefore have the renderer draw
// on the calling thread and keep no shader cache. This runs before main, so before the first
// OpenGL context is made; a value already in the environment is kept (DriverThreadsTest then
// tells whether the driver still starts threads).
#include <cstdlib>

namespace zeph {
namespace {

bool configureGraphicsDriver() {
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    return true;
}

[[maybe_unused]] const bool graphicsDriverConfigured = configureGraphicsDriver();

} // namespace
} // namespace zeph
