#pragma once

#include <cstdint>
#include <string>

namespace zeph {

// Why `fileName` cannot be played as sound, or "" when it may be: it must be a regular file
// (a named pipe or a device would block the decoder), hold at most `maxBytes` bytes, not be
// empty, and start like a WAV, OGG or FLAC file. Only the first bytes are read.
std::string soundFileProblem(const std::string& fileName, std::uintmax_t maxBytes);

} // namespace zeph
