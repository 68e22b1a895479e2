/*
 * Screens a sound file with cheap tests, size before content, and returns the first problem found
 * as text.
 */
#include "engine/nodes/SoundFileCheck.h"

#include "engine/scene/FileCheck.h"

#include <cstring>

namespace zeph {

namespace {

// The length test comes first because compare() throws when `at` lies past the end of a short
// text.
bool startsWith(const std::string& text, std::size_t at, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    return text.size() >= at + length && text.compare(at, length, prefix) == 0;
}

bool looksLikeSound(const std::string& head) {
    return (startsWith(head, 0, "RIFF") && startsWith(head, 8, "WAVE")) ||
           startsWith(head, 0, "OggS") || startsWith(head, 0, "fLaC");
}

} // namespace

std::string soundFileProblem(const std::string& fileName, std::uintmax_t maxBytes) {
    RegularFile file;
    int error = 0;
    if (!file.open(fileName, error)) {
        return std::strerror(error);
    }
    if (file.size() == 0) {
        return "the file is empty";
    }
    if (file.size() > maxBytes) {
        // The shift rounds down to whole units of 1048576 bytes: 16777216 prints as 16, and a
        // limit below 1048576 as 0.
        return "the file is larger than " + std::to_string(maxBytes >> 20) + " MB";
    }
    std::string head;
    if (!file.read(head, 12, error)) {
        return std::strerror(error);
    }
    if (!looksLikeSound(head)) {
        return "not a WAV, OGG or FLAC file";
    }
    return "";
}

} // namespace zeph
