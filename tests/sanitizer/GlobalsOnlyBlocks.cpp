// A library opened with dlopen that keeps a few heap blocks for good, reachable only from its
// own globals, as the graphics driver does on some processors: a table grown with realloc whose
// entries come from calloc (tests/sanitizer/unloaded_library_leak_check.cpp).
#include <cstdlib>

namespace {

constexpr int tableSize = 16; // a 128-byte table
constexpr std::size_t entrySize = 56;
// volatile: the stores must stay although nothing here reads the table again.
void** volatile table = nullptr;

} // namespace

extern "C" __attribute__((visibility("default"))) void allocateBlocksHeldByGlobals() {
    table = static_cast<void**>(std::malloc(tableSize / 2 * sizeof(void*)));
    table = static_cast<void**>(std::realloc(table, tableSize * sizeof(void*)));
    for (int i = 0; i < tableSize; ++i)
        table[i] = i < 2 ? std::calloc(1, entrySize) : nullptr;
}
