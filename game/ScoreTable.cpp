/*
 * Keeps a ranked list of at most ten games in memory and mirrors it in a JSON file with the replay
 * files beside it. load() passes through readFile() and readGames(), which tests each game, sorts
 * the good ones and hands the rest to setAside(). add() ranks a new game, writes its replay,
 * inserts it and saves. Both share `blocked`: it is raised when something on disk could not be
 * preserved, and save() then refuses to write while the games live on in memory. Call load()
 * before add() or save(), since a save replaces the whole file.
 */
#include "game/ScoreTable.h"

#include "engine/core/files/FileReplace.h"
#include "engine/core/files/UserDirectories.h"
#include "engine/core/replay/ReplayPlayer.h"
#include "engine/scene/Diagnostics.h"
#include "engine/scene/FileCheck.h"
#include "game/DailyRun.h"
#include "game/Level.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <json/reader.h>
#include <json/writer.h>
#include <limits>
#include <ostream>
#include <sys/stat.h>
#include <utility>

namespace zeph::game {

namespace {

// Ten games take a kilobyte or two; anything far beyond is not a table of this program.
constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
constexpr const char* kTableExtension = ".json";
constexpr const char* kReplayExtension = ".replay";

// Uses lstat, which does not follow links, so a symbolic link whose target is gone still counts as
// existing and freeName() will not choose its name.
bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A replay's name as a table may hold it: a plain file name of letters, digits, '-', '_' and
// '.', not starting with a dot, ending in ".replay". Nothing else is ever opened or removed.
bool isReplayName(const std::string& name) {
    // No '/' is allowed and a leading dot is refused, so a name taken from the file cannot lead
    // out of the table's folder: "../a.replay" fails on its first character, "a/b.replay" on the
    // slash.
    if (name.empty() || name.size() > 200 || name[0] == '.' || !endsWith(name, kReplayExtension)) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
}

// "YYYY-MM-DDTHH:MM:SSZ".
bool isDate(const std::string& text) {
    // The length is tested first because the indexed reads need 20 characters. The fixed layout
    // also makes text order the same as time order, which ranksBefore() relies on.
    if (text.size() != 20 || !UtcDate::parse(text.substr(0, 10)) || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return false;
    }
    for (std::size_t i : {11u, 12u, 14u, 15u, 17u, 18u}) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

const char* checkName(ScoreEntry::Check check) {
    switch (check) {
    case ScoreEntry::Check::Verified:
        return "verified";
    case ScoreEntry::Check::Marked:
        return "marked";
    case ScoreEntry::Check::Unverifiable:
        return "unverifiable";
    case ScoreEntry::Check::Unchecked:
        break;
    }
    return "";
}

// Reads one game of the file; "" when it is whole, else what is wrong with it.
std::string readEntry(const Json::Value& game, ScoreEntry& entry) {
    if (!game.isObject()) {
        return "is not an object";
    }
    const Json::Value& score = game["score"];
    if (!score.isIntegral() || !score.isUInt()) {
        return "is damaged (its 'score' is not a whole number from 0 to 4294967295)";
    }
    entry.score = score.asUInt();
    if (!game["date"].isString() || !isDate(game["date"].asString())) {
        return "is damaged (its 'date' is not a date like 2026-12-18T07:55:08Z)";
    }
    entry.date = game["date"].asString();
    if (!game["ticks"].isIntegral() || !game["ticks"].isUInt64()) {
        return "is damaged (its 'ticks' is not a whole number)";
    }
    entry.ticks = game["ticks"].asUInt64();
    if (!game["replay"].isString() || !isReplayName(game["replay"].asString())) {
        return "is damaged (its 'replay' is not the name of a replay file in the table's folder)";
    }
    entry.replay = game["replay"].asString();
    // A check that is missing, not text or not one of the three names does not count as damage:
    // the game is kept as Unchecked and its note is ignored.
    const std::string check = game.get("check", "").isString() ? game["check"].asString() : "";
    for (auto kind : {ScoreEntry::Check::Verified, ScoreEntry::Check::Marked,
                      ScoreEntry::Check::Unverifiable}) {
        if (check == checkName(kind)) {
            entry.check = kind;
        }
    }
    if (entry.check != ScoreEntry::Check::Unchecked && game["note"].isString()) {
        entry.checkNote = game["note"].asString();
    }
    return "";
}

Json::Value entryJson(const ScoreEntry& entry) {
    Json::Value game(Json::objectValue);
    game["score"] = Json::UInt(entry.score);
    game["date"] = entry.date;
    game["ticks"] = Json::UInt64(entry.ticks);
    game["replay"] = entry.replay;
    if (entry.check != ScoreEntry::Check::Unchecked) {
        game["check"] = checkName(entry.check);
        if (!entry.checkNote.empty()) {
            game["note"] = entry.checkNote;
        }
    }
    return game;
}

// A strict order for sorting: 120 comes before 90, and of two games with 90 the one dated
// 2026-12-17 comes before the one dated 2026-12-18.
bool ranksBefore(const ScoreEntry& a, const ScoreEntry& b) {
    return a.score != b.score ? a.score > b.score : a.date < b.date;
}

} // namespace

// Members are initialised in the order the class declares them, so `path` must stay declared after
// `folder` and `tableKind`, from which it is built. An empty `path` tells load() and save() that
// the table lives in memory only.
ScoreTable::ScoreTable(std::string folderPath, std::string kind)
    : folder(std::move(folderPath)), tableKind(std::move(kind)),
      path(folder.empty() ? "" : folder + "/" + tableKind + kTableExtension) {}

bool ScoreTable::isKind(const std::string& kind) {
    return kind == kNormalKind || dateOfKind(kind).has_value();
}

std::string ScoreTable::dateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return buffer;
}

// Starts from an empty state, so a second load() drops unsaved changes and gives a blocked file
// another chance.
void ScoreTable::load() {
    games.clear();
    blocked = false;
    std::string text;
    if (path.empty() || !exists(path) || !readFile(text)) {
        return;
    }
    readGames(text);
}

bool ScoreTable::readFile(std::string& text) {
    RegularFile file;
    int error = 0;
    if (!file.open(path, error)) {
        keepFileAside(error == EINVAL || error == EISDIR
                          ? "is not a regular file"
                          : std::string("could not be read (") + std::strerror(error) + ")");
        return false;
    }
    if (file.size() > kMaxFileBytes) {
        keepFileAside("is too large to be a score table");
        return false;
    }
    if (!file.read(text, kMaxFileBytes + 1, error)) {
        keepFileAside(std::string("could not be read (") + std::strerror(error) + ")");
        return false;
    }
    return true;
}

// Renaming keeps the content and frees `path` for the next save(). The target has to be an unused
// name because rename() replaces an existing file. If the move fails, `blocked` keeps save() from
// overwriting what is there.
void ScoreTable::keepFileAside(const std::string& why) {
    const std::string aside = freeName(path + ".bad");
    if (!aside.empty() && std::rename(path.c_str(), aside.c_str()) == 0) {
        diagnostics() << "Score table '" << path << "' " << why << "; kept as '" << aside
                      << "', starting an empty table" << std::endl;
        return;
    }
    blocked = true;
    diagnostics() << "Score table '" << path << "' " << why << " and could not be moved aside ("
                  << std::strerror(errno) << "); it is left alone and nothing is kept in it"
                  << std::endl;
}

void ScoreTable::readGames(const std::string& text) {
    Json::Value document;
    Json::Reader reader;
    bool parsed = false;
    try {
        parsed = reader.parse(text, document, false);
    } catch (const Json::Exception&) {
        // The reader gives up on absurdly deep nesting by throwing.
        parsed = false;
    }
    if (!parsed) {
        keepFileAside("is not a score table (it is not JSON)");
        return;
    }
    // The object test must precede the lookups by name. The stored kind must match as well, so a
    // table copied to another kind's file name is moved aside instead of being taken for that
    // kind's games.
    if (!document.isObject() || document["kind"] != tableKind || !document["games"].isArray()) {
        keepFileAside("is not a score table of '" + tableKind + "'");
        return;
    }
    const Json::Value& list = document["games"];
    // `read` has one slot for each game in the file, good or bad, so an index means the same game
    // in `kept`, in `problems` and in the messages. Sorting moves only the indices.
    std::vector<ScoreEntry> read(list.size());
    std::vector<SetAside> problems;
    std::vector<std::size_t> kept;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        std::string why = readEntry(list[i], read[i]);
        if (why.empty()) {
            why = problemOf(read[i]);
        }
        if (why.empty()) {
            kept.push_back(i);
        } else {
            problems.push_back({i, why});
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [&read](std::size_t a, std::size_t b) {
        return ranksBefore(read[a], read[b]);
    });
    // Surplus games are known only after sorting. With 12 good games, positions 10 and 11 go to
    // `problems`, and the resize below leaves positions 0 to 9.
    for (std::size_t place = kSize; place < kept.size(); ++place) {
        problems.push_back({kept[place], "is beyond the ten best"});
    }
    kept.resize(std::min(kept.size(), kSize));
    for (std::size_t index : kept) {
        games.push_back(read[index]);
    }
    if (!problems.empty()) {
        setAside(problems, read);
    }
}

std::string ScoreTable::problemOf(const ScoreEntry& entry) const {
    const std::string file = replayPath(entry);
    if (!exists(file)) {
        return "has lost its replay '" + entry.replay + "'";
    }
    ReplayPlayer replay;
    if (!replay.load(file)) {
        return "has a replay that cannot be read: " + replay.error();
    }
    if (replay.header().levelFile != Level::kSceneFile) {
        return "is foreign: its replay was recorded on the level '" + replay.header().levelFile +
               "'";
    }
    return "";
}

// The rejected games go to their own file first, and only then is the table saved without them. In
// the other order, a crash between the two writes would leave them in neither file.
void ScoreTable::setAside(const std::vector<SetAside>& problems,
                          const std::vector<ScoreEntry>& read) {
    Json::Value document(Json::objectValue);
    document["kind"] = tableKind;
    document["games"] = Json::Value(Json::arrayValue);
    for (const SetAside& problem : problems) {
        Json::Value game = entryJson(read[problem.index]);
        game["problem"] = problem.why;
        document["games"].append(game);
    }
    // The games as the file held them when they could not even be read.
    const std::string aside = freeName(path + ".aside");
    FileReplaceResult result;
    // When freeName() finds no name, replaceFile() is skipped and this is the error the messages
    // report.
    result.error = ENOSPC;
    if (!aside.empty()) {
        result = replaceFile(aside, Json::StyledWriter().write(document));
    }
    for (const SetAside& problem : problems) {
        if (result.ok()) {
            diagnostics() << "Score table '" << path << "': game " << problem.index + 1 << " "
                          << problem.why << "; kept aside in '" << aside << "'" << std::endl;
        } else {
            diagnostics() << "Score table '" << path << "': game " << problem.index + 1 << " "
                          << problem.why << ", and it could not be kept aside ("
                          << std::strerror(result.error) << "); the table file is left alone"
                          << std::endl;
        }
    }
    if (!result.ok()) {
        // The table file still lists these games, so blocking stops any later save() from dropping
        // them. The games that passed stay usable in memory.
        blocked = true;
        return;
    }
    save();
}

// Tries the base, then "-2" to "-999": with normal.json.aside taken, the next is
// normal.json.aside-2. An empty result means all are taken, and the callers treat that as a
// failure.
std::string ScoreTable::freeName(const std::string& base) const {
    if (!exists(base)) {
        return base;
    }
    for (int n = 2; n < 1000; ++n) {
        const std::string name = base + "-" + std::to_string(n);
        if (!exists(name)) {
            return name;
        }
    }
    return "";
}

bool ScoreTable::save() {
    if (path.empty() || blocked) {
        return false;
    }
    int error = 0;
    if (!makeFolders(folder, error)) {
        diagnostics() << "Score table could not be saved: folder '" << folder
                      << "' could not be made (" << std::strerror(error) << ")" << std::endl;
        return false;
    }
    Json::Value document(Json::objectValue);
    document["kind"] = tableKind;
    document["games"] = Json::Value(Json::arrayValue);
    for (const ScoreEntry& entry : games) {
        document["games"].append(entryJson(entry));
    }
    const FileReplaceResult result = replaceFile(path, Json::StyledWriter().write(document));
    if (!result.ok()) {
        diagnostics() << "Score table could not be saved to '" << path << "' ("
                      << std::strerror(result.error) << ")" << std::endl;
        return false;
    }
    return true;
}

// Counts the games at or above `score`, so a tie goes behind the older games. With 120, 90, 90 and
// 50 in the table, a new 90 finds three and takes place 4. When ten games reach the score, place
// 11 becomes 0.
std::size_t ScoreTable::rankFor(std::uint32_t score) const {
    const auto better = std::count_if(games.begin(), games.end(), [score](const ScoreEntry& game) {
        return game.score >= score;
    });
    const std::size_t place = static_cast<std::size_t>(better) + 1;
    return place <= kSize ? place : 0;
}

// Places the game by score alone, taking it to be the newest. An entry dated before one it ties
// with would stay behind it until the next load() sorts by date.
std::size_t ScoreTable::add(ScoreEntry entry, const std::vector<std::uint8_t>& replayBytes) {
    const std::size_t place = rankFor(entry.score);
    if (place == 0) {
        return 0;
    }
    entry.check = ScoreEntry::Check::Unchecked;
    entry.checkNote.clear();
    if (!folder.empty() && !blocked) {
        int error = 0;
        makeFolders(folder, error);
        // The replay is written before the table, so a failure here returns with nothing inserted
        // and no table naming a recording that was never stored.
        entry.replay = newReplayName(entry);
        const FileReplaceResult result =
            replaceFile(folder + "/" + entry.replay, replayBytes.data(), replayBytes.size());
        if (!result.ok()) {
            diagnostics() << "Score table: the game's replay could not be saved to '"
                          << replayPath(entry) << "' (" << std::strerror(result.error)
                          << "); the game is not entered" << std::endl;
            return 0;
        }
    }
    // Place 4 is inserted before index 3, and a place one past the last game is the end. Since
    // `place` is at most 10, the eleventh game removed below is never the new one.
    games.insert(games.begin() + static_cast<std::ptrdiff_t>(place - 1), std::move(entry));
    std::string pushedOut;
    if (games.size() > kSize) {
        pushedOut = games.back().replay;
        games.pop_back();
    }
    // The old replay may go only once the table on disk has stopped naming it; after a failed save
    // the old table still needs that file.
    if (save() && !pushedOut.empty()) {
        std::remove((folder + "/" + pushedOut).c_str());
    }
    return place;
}

// Drops '-' and ':' from the date, so a normal game of 2026-12-18T07:55:08Z gives
// normal-20261218T075508Z.replay, and a second one in the same second gets "-2" before the
// extension. These characters must stay within what isReplayName() accepts, or load() would reject
// the game.
std::string ScoreTable::newReplayName(const ScoreEntry& entry) const {
    std::string stamp;
    for (char c : entry.date) {
        if (c != '-' && c != ':') {
            stamp += c;
        }
    }
    const std::string base = tableKind + "-" + stamp;
    std::string name = base + kReplayExtension;
    for (int n = 2; exists(folder + "/" + name) && n < 1000; ++n) {
        name = base + "-" + std::to_string(n) + kReplayExtension;
    }
    return name;
}

// `index` is a position in entries(), which add() can shift. An index past the end is ignored.
void ScoreTable::setCheck(std::size_t index, ScoreEntry::Check check, const std::string& note) {
    if (index < games.size()) {
        games[index].check = check;
        games[index].checkNote = note;
    }
}

std::string ScoreTable::replayPath(const ScoreEntry& entry) const {
    return (folder.empty() ? "." : folder) + "/" + entry.replay;
}

std::vector<std::string> ScoreTable::kindsIn(const std::string& folder) {
    std::vector<std::string> kinds;
    DIR* directory = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (directory == nullptr) {
        return kinds;
    }
    while (const dirent* item = ::readdir(directory)) {
        const std::string name = item->d_name;
        // The name must end in ".json", so normal.json.bad and normal.json.aside are passed over;
        // isKind() then drops unrelated JSON files.
        if (endsWith(name, kTableExtension)) {
            const std::string kind = name.substr(0, name.size() - std::strlen(kTableExtension));
            if (isKind(kind)) {
                kinds.push_back(kind);
            }
        }
    }
    ::closedir(directory);
    std::sort(kinds.begin(), kinds.end(), [](const std::string& a, const std::string& b) {
        // A mixed pair puts the normal kind first. Two daily kinds compare as descending text, and
        // with the year written first daily-2026-12-18 comes before daily-2026-12-17.
        if ((a == kNormalKind) != (b == kNormalKind)) {
            return a == kNormalKind;
        }
        return a > b;
    });
    return kinds;
}

} // namespace zeph::game
