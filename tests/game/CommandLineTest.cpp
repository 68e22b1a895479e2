// The game's command line: the daily run's, the ghost's and the score tables' options and the
// combinations it refuses with one line and the usage.
#include "game/CommandLine.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace zeph::game;

namespace {

// Arguments without the program name, and the first line expected on the error stream.
struct Refused {
    std::vector<const char*> arguments;
    const char* line;
};

// Parses the arguments as main would pass them, with the program name put in front. The vector is
// taken by value, so the caller's list is not changed.
bool parse(CommandLine& commandLine, std::vector<const char*> arguments, std::ostream& out,
           std::ostream& err) {
    arguments.insert(arguments.begin(), "zeph");
    // No null pointer follows the last argument, so the count alone marks the end of the array.
    return commandLine.parse(static_cast<int>(arguments.size()), arguments.data(), out, err);
}

TEST(CommandLineTest, ReadsTheDailyRunGhostAndScoreOptions) {
    CommandLine commandLine;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_TRUE(parse(commandLine, {"--daily", "--date", "2026-12-18", "--ghost", "friend.replay"},
                      out, err))
        << err.str();
    EXPECT_TRUE(commandLine.daily);
    EXPECT_EQ(commandLine.date, "2026-12-18");
    EXPECT_EQ(commandLine.ghostFile, "friend.replay");

    // A second object, so that no option of the first parse is carried over. The streams are
    // shared, which is harmless while both parses succeed.
    CommandLine scores;
    ASSERT_TRUE(parse(scores, {"--verify-scores"}, out, err)) << err.str();
    EXPECT_TRUE(scores.verifyScores);
    EXPECT_FALSE(scores.printScores);
}

// The two bad dates fail for different reasons, one for its form and one because February has no
// 30th, yet share one message. The messages for '--scores' and '--verify-scores' name both options
// even when just one was given.
TEST(CommandLineTest, RefusesOptionsThatDoNotGoTogether) {
    const Refused cases[] = {
        {{"--date", "2026-12-18"}, "zeph: option '--date' goes with '--daily'"},
        {{"--daily", "--date", "18.12.2026"},
         "zeph: option '--date' wants a day as YYYY-MM-DD, not '18.12.2026'"},
        {{"--daily", "--date", "2026-02-30"},
         "zeph: option '--date' wants a day as YYYY-MM-DD, not '2026-02-30'"},
        {{"--scores", "--verify-scores"},
         "zeph: options '--scores' and '--verify-scores' cannot be used together"},
        {{"--scores", "--daily"}, "zeph: options '--scores' and '--verify-scores' go alone"},
        {{"--verify-scores", "--replay", "x.replay"},
         "zeph: options '--scores' and '--verify-scores' go alone"},
        {{"--replay", "x.replay", "--ghost", "y.replay"},
         "zeph: options '--daily' and '--ghost' cannot be used with '--replay'"},
    };
    for (const Refused& refused : cases) {
        CommandLine commandLine;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_FALSE(parse(commandLine, refused.arguments, out, err)) << refused.line;
        // Exit code 2 marks a refused command line.
        EXPECT_EQ(commandLine.exitCode(), 2) << refused.line;
        // Compares the first line only, since the usage follows it. Without a newline, find gives
        // npos and substr returns the whole text, so the comparison still works.
        EXPECT_EQ(err.str().substr(0, err.str().find('\n')), refused.line);
        EXPECT_EQ(out.str(), "");
    }
}

// Looks for fragments, so the wording around them can change freely; a failure prints the fragment
// that is gone.
TEST(CommandLineTest, HelpDescribesTheDailyRunTheGhostAndTheScoreTables) {
    CommandLine commandLine;
    const std::string usage = commandLine.usage();
    for (const char* text :
         {"--daily", "--date DATE", "--ghost FILE", "--scores", "--verify-scores",
          "Daily run:", "Ghost:", "Score tables:", "\"ghost\": false"}) {
        EXPECT_NE(usage.find(text), std::string::npos) << text;
    }
}

} // namespace
