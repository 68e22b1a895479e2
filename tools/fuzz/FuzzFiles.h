#pragma once

// Scratch files for the libFuzzer targets: each process works in its own temporary directory,
// and one input can describe several files, separated by lines "//--".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzfiles {

// Makes a scratch directory for `target` in the temporary directory and enters it; silences
// standard output and error unless ZEPH_FUZZ_VERBOSE is set (every loading problem prints a
// line and nobody reads them while fuzzing).
void enterScratchDirectory(const char* target);

// Keeps one graphics context alive for the whole run. Without it, every World makes and
// destroys the shared context again with its render textures, which takes most of a second.
void keepGraphicsContext();

// Splits `data` at the lines "//--" into at most `count` parts; the last part keeps any
// further separators. Missing parts are empty.
std::vector<std::string> splitInput(const std::uint8_t* data, std::size_t size, std::size_t count);

// Writes `content` to `name` in the working directory, replacing it.
void writeFile(const char* name, const std::string& content);

// Writes the parts to a.json, b.json, c.json, ... in order.
void writeParts(const std::vector<std::string>& parts);

} // namespace fuzzfiles
