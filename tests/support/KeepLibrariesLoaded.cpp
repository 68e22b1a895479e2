// The test programs keep every library they open at run time loaded until the process ends.
// The GL stack opens Mesa's software renderer with the first window, render texture or context
// and closes it with the last, when SFML drops its shared context and the X display; on some
// processors the renderer has by then allocated a few blocks that only its own globals point
// to. Once it is unmapped, LeakSanitizer's check at exit finds those blocks unreachable and
// reports a leak from "<unknown module>", on machines where the driver allocates them and not
// on others. So the test programs define dlclose themselves, as one that unmaps nothing: a
// caller's dlclose only says it is done with the library, and a C library may keep it (musl's
// dlclose never unmaps). It acts at the driver's first unloading, where pinning after a test
// would come too late (the test's last window has taken the driver with it); the driver's
// globals stay mapped and keep its blocks reachable, while a block our code loses is reported
// as before. It does not pin libraries by opening them again with RTLD_NODELETE from here:
// libraries' destructors still call dlclose at exit, and opening a library whose destructors
// have run, even with RTLD_NOLOAD, runs its constructors again (the sanitizer runtime's among
// them, which then aborts). The definition is exported from the test programs alone
// (--export-dynamic-symbol, tests/CMakeLists.txt), so that, unlike LD_PRELOAD, it reaches no
// process they start. tests/sanitizer/unloaded_library_leak_check.cpp shows the report without
// it.
#include <dlfcn.h>

extern "C" __attribute__((visibility("default"))) int dlclose(void*) noexcept {
    return 0;
}
