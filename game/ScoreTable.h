#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeph::game {

// One game in a score table.
struct ScoreEntry {
    std::uint32_t score = 0;
    // When the game ended, in UTC: "YYYY-MM-DDTHH:MM:SSZ".
    std::string date;
    // Length of play: the ticks (1/60 s) from the start to the game over.
    std::uint64_t ticks = 0;
    // The game's recording: a file name in the table's folder.
    std::string replay;
    // What the last check of its replay found: Unchecked until `zeph --verify-scores` ran.
    enum class Check { Unchecked, Verified, Marked, Unverifiable };
    Check check = Check::Unchecked;
    // Why it is marked or could not be checked (one line); "" otherwise.
    std::string checkNote;
};

// The ten best games of one kind ("normal", or one day's "daily-YYYY-MM-DD"), each with its
// replay, in `<folder>/<kind>.json` beside the replay files:
//
//     { "kind" : "normal",
//       "games" : [ { "score" : 120, "date" : "2026-12-18T07:55:08Z", "ticks" : 3725,
//                     "replay" : "normal-20261218T075508Z.replay",
//                     "check" : "marked", "note" : "..." } ] }
//
// Ranked by score, the earlier game first among equal scores. The table and the replays are
// written through replaceFile, so a crash leaves the old table or the new one whole.
//
// Nothing read is ever lost: a table file that cannot be read as one is renamed aside
// (`<kind>.json.bad`) and the kind starts empty; a game that is damaged (a value missing or of
// the wrong kind), whose replay is missing or unreadable, or that is foreign (recorded on
// another level, or more games than a table holds) is reported in one line and written to a
// new file `<kind>.json.aside` (then `.aside-2`, ...) with the reason, and its replay file is
// left where it is. Logic thread only.
class ScoreTable {
public:
    static constexpr std::size_t kSize = 10;
    // The tables' folder below the game's data folder.
    static constexpr const char* kFolderName = "scores";

    // The table of `kind` in `folder`; an empty `folder` keeps it in memory only.
    ScoreTable(std::string folder, std::string kind);

    // Reads the table, setting aside what cannot be kept (see above). A missing file is an
    // empty table.
    void load();
    // Writes the table; false (one line) when it cannot.
    bool save();

    const std::string& kind() const { return tableKind; }
    const std::string& filePath() const { return path; }
    // Best first.
    const std::vector<ScoreEntry>& entries() const { return games; }
    // The place (1 to kSize) a game scoring `score` that ended now would take; 0 when it would
    // not be among the ten best.
    std::size_t rankFor(std::uint32_t score) const;
    // Adds a finished game with its recording: the replay is written beside the table, a game
    // pushed out of the ten best loses its replay file, and the table is saved. The game's
    // place, 0 when it is not among the ten best (nothing is written then).
    std::size_t add(ScoreEntry entry, const std::vector<std::uint8_t>& replayBytes);
    // Records what a check of game `index` found; save() writes it.
    void setCheck(std::size_t index, ScoreEntry::Check check, const std::string& note);
    // The path of an entry's replay file.
    std::string replayPath(const ScoreEntry& entry) const;

    // The kinds with a table file in `folder`: "normal" first, then the daily runs, newest
    // first.
    static std::vector<std::string> kindsIn(const std::string& folder);
    // Whether `kind` may name a table: "normal" or "daily-YYYY-MM-DD".
    static bool isKind(const std::string& kind);
    // The current time as a table's date.
    static std::string dateNow();

private:
    struct SetAside {
        std::size_t index;
        std::string why;
    };
    bool readFile(std::string& text);
    void keepFileAside(const std::string& why);
    void readGames(const std::string& text);
    std::string problemOf(const ScoreEntry& entry) const;
    void setAside(const std::vector<SetAside>& problems, const std::vector<ScoreEntry>& read);
    std::string freeName(const std::string& base) const;
    std::string newReplayName(const ScoreEntry& entry) const;

    std::string folder;
    std::string tableKind;
    std::string path;
    std::vector<ScoreEntry> games;
    // The file holds something that could not be read and could not be moved aside: the
    // table is kept in memory only.
    bool blocked = false;
};

} // namespace zeph::game
