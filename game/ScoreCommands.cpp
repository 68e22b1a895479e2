/*
 * Prints the score tables kept in a folder, and checks their entries by playing each one's replay
 * again. Both commands walk the kinds found there and load one ScoreTable per kind. Verification
 * also runs checkEntry on every entry, which stores its result in the table through setCheck; the
 * result is then read back for the report and the totals, and the table is saved.
 */
#include "game/ScoreCommands.h"

#include "engine/core/replay/ReplayPlayer.h"
#include "game/ReplayCommand.h"
#include "game/ScoreTable.h"

#include <cstdio>

namespace zeph::game {

namespace {

constexpr int kExitMarked = 3;

// "m:ss" of a number of ticks (60 a second).
std::string playLength(std::uint64_t ticks) {
    // Whole-number division drops the part of a second left over: 7530 ticks are 125 seconds,
    // shown as "2:05".
    const std::uint64_t seconds = ticks / 60;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llu:%02llu",
                  static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
    return buffer;
}

// "2026-12-18 07:55:08 UTC" of a table's date.
std::string readableDate(const std::string& date) {
    // Cuts by position and skips the separator at index 10. The date needs at least 11 characters,
    // because substr throws when its start lies past the end.
    return date.substr(0, 10) + " " + date.substr(11, 8) + " UTC";
}

std::string checkText(const ScoreEntry& entry) {
    switch (entry.check) {
    case ScoreEntry::Check::Verified:
        return "verified";
    case ScoreEntry::Check::Marked:
        return "MARKED: " + entry.checkNote;
    case ScoreEntry::Check::Unverifiable:
        return "not verifiable: " + entry.checkNote;
    case ScoreEntry::Check::Unchecked:
        break;
    }
    // An unchecked entry has no text, and printEntry then leaves the column out.
    return "";
}

void printEntry(std::ostream& out, std::size_t place, const ScoreEntry& entry) {
    char line[96];
    std::snprintf(line, sizeof line, "%4zu. %10u  %s  %6s", place, entry.score,
                  readableDate(entry.date).c_str(), playLength(entry.ticks).c_str());
    // The replay name goes straight to the stream, so the size of the line buffer cannot cut it
    // short.
    out << line << "  " << entry.replay;
    const std::string check = checkText(entry);
    if (!check.empty()) {
        out << "  " << check;
    }
    out << '\n';
}

// Plays an entry's replay and says what it reached.
void checkEntry(ScoreTable& table, std::size_t index) {
    const ScoreEntry& entry = table.entries()[index];
    ReplayPlayer replay;
    replay.verify = true;
    if (!replay.load(table.replayPath(entry))) {
        table.setCheck(index, ScoreEntry::Check::Marked, replay.error());
        return;
    }
    const HeadlessReplay played = replayHeadless(replay);
    // Tested first because diverged and score keep their defaults when nothing was played: an
    // entry of 900 would otherwise be marked for reaching 0.
    if (!played.played) {
        table.setCheck(index, ScoreEntry::Check::Unverifiable, played.problem);
    } else if (played.diverged) {
        table.setCheck(index, ScoreEntry::Check::Marked,
                       "its replay does not follow the game it recorded (" + played.problem + ")");
    } else if (played.score != entry.score) {
        table.setCheck(index, ScoreEntry::Check::Marked,
                       "its replay reaches " + std::to_string(played.score) + ", not " +
                           std::to_string(entry.score));
    } else {
        table.setCheck(index, ScoreEntry::Check::Verified, "");
    }
}

} // namespace

int printScoreTables(const std::string& folder, std::ostream& out) {
    bool any = false;
    for (const std::string& kind : ScoreTable::kindsIn(folder)) {
        ScoreTable table(folder, kind);
        table.load();
        // Set for a table without entries too, so "no games" and "No score tables yet" stay
        // separate cases.
        any = true;
        out << kind << " (" << table.filePath() << "):\n";
        if (table.entries().empty()) {
            out << "   no games\n";
        }
        for (std::size_t i = 0; i < table.entries().size(); ++i) {
            printEntry(out, i + 1, table.entries()[i]);
        }
    }
    if (!any) {
        out << "No score tables yet (they are kept in '" << folder << "')\n";
    }
    out.flush();
    return 0;
}

int verifyScoreTables(const std::string& folder, std::ostream& out) {
    std::size_t verified = 0;
    std::size_t marked = 0;
    std::size_t unverifiable = 0;
    for (const std::string& kind : ScoreTable::kindsIn(folder)) {
        ScoreTable table(folder, kind);
        table.load();
        for (std::size_t i = 0; i < table.entries().size(); ++i) {
            checkEntry(table, i);
            const ScoreEntry& entry = table.entries()[i];
            out << kind << " #" << i + 1 << " (score " << entry.score << ", " << entry.replay
                << "): " << checkText(entry) << '\n';
            // checkEntry ends in one of these three states for every entry, so the counters add up
            // to the number of games: 5, 1 and 2 are reported as 8 checked.
            verified += entry.check == ScoreEntry::Check::Verified ? 1 : 0;
            marked += entry.check == ScoreEntry::Check::Marked ? 1 : 0;
            unverifiable += entry.check == ScoreEntry::Check::Unverifiable ? 1 : 0;
        }
        // Saved once, after the whole table is checked; a table without entries is not written.
        if (!table.entries().empty()) {
            table.save();
        }
    }
    out << verified + marked + unverifiable << " games checked: " << verified << " verified, "
        << marked << " marked, " << unverifiable << " not verifiable\n";
    out.flush();
    // Only marked games change the exit code; games that cannot be verified still give 0.
    return marked > 0 ? kExitMarked : 0;
}

} // namespace zeph::game
