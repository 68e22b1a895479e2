/*
 * Keeps one number in memory and mirrors it to a file. load has to come before record, since
 * record compares with the value in memory and would otherwise replace a higher score on disk.
 * Content that load can't use goes through keepAside, which either frees the file's name or sets
 * the flag that stops save.
 */
#include "game/BestScore.h"

#include "engine/core/files/UserFile.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/FileCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <sys/stat.h>
#include <utility>

namespace zeph::game {

namespace {

// The largest file that can hold a score: ten digits, a carriage return and a newline.
constexpr std::uintmax_t kMaxFileBytes = 12;

// Trailing line ends are dropped, then one to ten digits must remain. Ten digits fit easily in 64
// bits, so the range test comes after the loop: 4294967295 is accepted and 4294967296 is not.
std::optional<std::uint32_t> parseScore(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) {
        --end;
    }
    if (end == 0 || end > 10) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (number > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

// lstat doesn't follow links, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

// The path is built from the member, which is declared first and already set; the parameter has
// been moved from by then.
BestScore::BestScore(std::string folderPath)
    : folder(std::move(folderPath)), path(folder.empty() ? "" : folder + "/" + kFileName) {}

void BestScore::load() {
    value = 0;
    if (path.empty() || !exists(path)) {
        return;
    }
    RegularFile file;
    int error = 0;
    if (!file.open(path, error)) {
        keepAside(error == EINVAL || error == EISDIR
                      ? "is not a regular file"
                      : std::string("could not be read (") + std::strerror(error) + ")");
        return;
    }
    std::string text;
    if (!file.read(text, kMaxFileBytes + 1, error)) {
        keepAside(std::string("could not be read (") + std::strerror(error) + ")");
        return;
    }
    if (const std::optional<std::uint32_t> score = parseScore(text)) {
        value = *score;
        return;
    }
    keepAside("does not hold a score");
}

void BestScore::keepAside(const std::string& why) {
    // The first free name of the form best-score.bad, best-score.bad-2, ...
    std::string aside = path + ".bad";
    // The last name tried is ".bad-999". The test after the loop is needed because rename would
    // replace a file already there.
    for (int n = 2; exists(aside) && n < 1000; ++n) {
        aside = path + ".bad-" + std::to_string(n);
    }
    if (!exists(aside) && std::rename(path.c_str(), aside.c_str()) == 0) {
        diagnostics() << "Best score file '" << path << "' " << why << "; kept as '" << aside
                      << "', starting with no best score" << std::endl;
        return;
    }
    blocked = true;
    diagnostics() << "Best score file '" << path << "' " << why << " and could not be moved aside ("
                  << std::strerror(errno) << "); it is left alone and no best score is kept"
                  << std::endl;
}

bool BestScore::record(std::uint32_t score) {
    // An equal score is no new best, so a game ending with 0 never writes the file.
    if (score <= value) {
        return false;
    }
    // Set before save, which writes this field. The result of save is ignored, so the new best
    // holds in memory even when it can't be written.
    value = score;
    save();
    return true;
}

bool BestScore::save() {
    if (path.empty() || blocked) {
        return false;
    }
    // A number alone is a JSON document: the file holds the digits and a newline.
    return saveUserFile("Best score", folder, path, Json::Value(Json::UInt(value)));
}

} // namespace zeph::game
