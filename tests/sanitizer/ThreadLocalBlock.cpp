// A library opened with dlopen, so its thread-local block is allocated from the heap for each
// thread that touches it (tests/sanitizer/dynamic_tls_leak_check.cpp).
thread_local char threadLocalBlock[8];

extern "C" __attribute__((visibility("default"))) char* touchThreadLocalBlock() {
    threadLocalBlock[0] = 1;
    return threadLocalBlock;
}
