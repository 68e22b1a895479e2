#pragma once

#include <ostream>
#include <string>

namespace zeph::game {

// `zeph --scores`: prints every score table in `folder` (the game's "scores" folder) on `out`,
// the normal game's first, then the daily runs, newest first. Exit code 0.
int printScoreTables(const std::string& folder, std::ostream& out);

// `zeph --verify-scores`: replays every game of every table headless and compares the score
// its replay reaches with the one the table holds. A game whose replay does not reach its
// score, or does not follow the game it recorded, is marked; one whose replay this program
// cannot play (another version) is said to be unverifiable. The marks are written into the
// tables. One line per game and a summary on `out`; exit code 0 when none is marked, 3 when
// one is.
int verifyScoreTables(const std::string& folder, std::ostream& out);

} // namespace zeph::game
