// LeakSanitizer's check at exit after a library that holds heap blocks only through its own
// globals has been closed with dlclose, as the graphics driver is when the last window goes.
// Built without support/KeepLibrariesLoaded.cpp, the library is unmapped before the check,
// which then reports its blocks as a leak from "<unknown module>". Built with it, as the test
// programs are, the program exits 0, and a leak it is asked to plant ("--leak") is still
// reported.
//
//     unloaded_library_leak_check LIBRARY [--leak]
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

// A block nothing points at once this returns.
__attribute__((noinline)) void plantLeak() {
    volatile char* planted = new char[4242];
    planted[0] = 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: unloaded_library_leak_check LIBRARY [--leak]\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto allocate = reinterpret_cast<void (*)()>(dlsym(library, "allocateBlocksHeldByGlobals"));
    if (allocate == nullptr) {
        std::fprintf(stderr, "allocateBlocksHeldByGlobals not found\n");
        return 2;
    }
    allocate();
    if (dlclose(library) != 0) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (argc > 2 && std::strcmp(argv[2], "--leak") == 0)
        plantLeak();
    return 0;
}
