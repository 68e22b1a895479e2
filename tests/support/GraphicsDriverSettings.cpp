// Mesa's software renderer starts threads of its own: rasteriser threads and a shader cache
// thread. The test programs have it draw on the calling thread and keep no shader cache, so a
// test's process holds only the threads the test starts: LeakSanitizer's check at exit stops
// and scans fewer threads, and tests running side by side on two processors compete less.
// (The crashes of LeakSanitizer's tracer that were first put down to these threads came from
// the runtime's handling of thread-local storage: support/SanitizerOptions.cpp.) This runs
// before main, so before the first OpenGL context is made; a value already in the environment
// is kept (DriverThreadsTest then tells whether the driver still starts threads).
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
