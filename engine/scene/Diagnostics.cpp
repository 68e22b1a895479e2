#include "engine/scene/Diagnostics.h"

#include <iostream>

namespace zeph {

namespace {
// Shares standard error's buffer until a caller swaps it; unit-buffered like std::cerr.
std::ostream* makeDiagnosticsStream() {
    auto* stream = new std::ostream(std::cerr.rdbuf());
    stream->setf(std::ios::unitbuf);
    return stream;
}
} // namespace

std::ostream& diagnostics() {
    // Never destroyed, so messages written from destructors of static objects still arrive.
    static std::ostream* const stream = makeDiagnosticsStream();
    return *stream;
}

} // namespace zeph
