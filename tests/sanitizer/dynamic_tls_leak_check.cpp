// LeakSanitizer's check at exit with many threads that each hold a block of a dlopen'd
// library's thread-local storage. With this compiler's runtime, such blocks of 8 bytes land
// 16 bytes past a 4096-byte boundary, which the runtime's __tls_get_addr interception takes for
// an old C library's header (support/SanitizerOptions.cpp): the leak check's tracer then dies
// on every run. With the test programs' settings the program exits 0, and a leak it is asked
// to plant ("--leak") is still reported.
//
//     dynamic_tls_leak_check LIBRARY [--leak]
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int threadCount = 64;
char* (*touchThreadLocalBlock)() = nullptr;
pthread_barrier_t allTouched;

// A block nothing points at once this returns.
__attribute__((noinline)) void plantLeak() {
    volatile char* planted = new char[4242];
    planted[0] = 1;
}

void* holdThreadLocalBlock(void*) {
    touchThreadLocalBlock();
    pthread_barrier_wait(&allTouched);
    pause(); // alive, with its block, when the process exits
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dynamic_tls_leak_check LIBRARY [--leak]\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    touchThreadLocalBlock = reinterpret_cast<char* (*)()>(dlsym(library, "touchThreadLocalBlock"));
    if (touchThreadLocalBlock == nullptr) {
        std::fprintf(stderr, "touchThreadLocalBlock not found\n");
        return 2;
    }
    pthread_barrier_init(&allTouched, nullptr, threadCount + 1);
    for (int i = 0; i < threadCount; ++i) {
        pthread_t thread;
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 1 << 16);
        if (pthread_create(&thread, &attributes, holdThreadLocalBlock, nullptr) != 0) {
            std::fprintf(stderr, "could not start a thread\n");
            return 2;
        }
        pthread_attr_destroy(&attributes);
    }
    pthread_barrier_wait(&allTouched);
    if (argc > 2 && std::strcmp(argv[2], "--leak") == 0)
        plantLeak();
    return 0;
}
