// AddressSanitizer's settings for the test programs, read before the environment's ASAN_OPTIONS
// (which may add to them or override them).
//
// intercept_tls_get_addr=0: this compiler's runtime, when it sees a block of a library's
// thread-local storage (the graphics driver has several) start 16 bytes past a 4096-byte
// boundary, takes the two words before it for an old C library's header and records their
// values as that block's place and size. A block from malloc lands there now and then by
// chance; LeakSanitizer then scans the made-up range at exit and its tracer dies ("Tracer
// caught signal 11"). Without the interception those blocks are ordinary heap blocks the
// dynamic linker allocated, which LeakSanitizer already treats as reachable and scans.
// tests/sanitizer/dynamic_tls_leak_check.cpp shows the crash and that this setting avoids it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
