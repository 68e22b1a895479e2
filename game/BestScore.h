#pragma once

#include <cstdint>
#include <string>

namespace zeph::game {

// The best score of all games played, kept in a small file of its own: the score in decimal
// and a newline. The file is replaced atomically, and only by a game that ended with a new
// best. A file that cannot be trusted (not a number, unreadable, not a regular file) is never
// written over: it is renamed aside, and the game starts with no best score. A file that
// cannot be written (read-only folder, full disk) costs one line on the diagnostics stream and
// nothing else.
//
// Logic thread only.
class BestScore {
public:
    static constexpr const char* kFileName = "best-score";

    // Keeps the best score in `folder` (made when it is missing). An empty `folder` keeps
    // it in memory only.
    explicit BestScore(std::string folder);

    // Reads the file; a missing file is no best score.
    void load();
    // The best score so far (0 when there is none).
    std::uint32_t best() const { return value; }
    // A game ended with `score`: a new best is kept and saved. True for a new best.
    bool record(std::uint32_t score);

    const std::string& filePath() const { return path; }

private:
    void keepAside(const std::string& why);
    bool save();

    std::string folder;
    std::string path;
    std::uint32_t value = 0;
    // The file holds something that could not be read and could not be moved aside: it is
    // left alone.
    bool blocked = false;
};

} // namespace zeph::game
