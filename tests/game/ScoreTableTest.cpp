// The score tables on a real file system: ranking, the safe writing of the table and its
// replays, files and games that cannot be trusted kept aside, and --verify-scores marking a
// game whose score was edited by hand.
#include "game/ScoreTable.h"
#include "HeadlessGame.h"
#include "game/GameNodeTypes.h"
#include "game/ScoreCommands.h"
#include "support/TestSupport.h"
#include "support/WorkingDirectory.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <unistd.h>

using namespace zeph;
using namespace zeph::game;

namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the whole text is on disk before the
// caller reads it. Binary mode matters because replay bytes pass through here too. An existing
// file is replaced, and the folder must already exist, since a failed open is not reported.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Leaves `replay` unset: the table names the file itself when the game is added. At 60 ticks a
// second, 3725 ticks are 62 whole seconds, the "1:02" that the printed tables show below.
ScoreEntry game(std::uint32_t score, const std::string& date) {
    ScoreEntry entry;
    entry.score = score;
    entry.date = date;
    entry.ticks = 3725;
    return entry;
}

// A replay of the shipped level: a few seconds of a game without steering, recorded once for
// all the tests.
const std::vector<std::uint8_t>& recordedGame() {
    // The lambda runs on the first call only; later calls return the same bytes, so tests can
    // compare a stored replay with them byte for byte.
    static const std::vector<std::uint8_t> bytes = [] {
        WorkingDirectory root{ZEPH_SOURCE_DIR};
        registerGameNodeTypes();
        std::ostringstream quiet;
        // The level's own output goes to `quiet` while it plays. The old buffer has to be put back
        // before `quiet` is destroyed, or std::cout would keep a dangling pointer.
        std::streambuf* previous = std::cout.rdbuf(quiet.rdbuf());
        std::uint64_t seed = 41;
        const HeadlessGame played =
            playHeadless(240, kNoSteering, [&seed](GameApplication& application) {
                // Fixed seeds, 41 for the first request, 42 for the next and so on, instead of
                // random ones.
                application.input.liveSeeds = [&seed] { return seed++; };
            });
        std::cout.rdbuf(previous);
        return played.recording;
    }();
    return bytes;
}

// Gives each test its own temporary root. SetUp only works out the paths below it: the table's
// folder does not exist until a test or the table creates it, so a test that puts files there
// first must create it.
class ScoreTableTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X in place, which is why this is a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/zeph-scores-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root / "zeph" / ScoreTable::kFolderName;
        file = folder / "normal.json";
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error, so a failed
        // removal cannot fail a test that passed.
        fs::remove_all(root, ignored);
    }
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no defined order; sorting lets tests compare the list with a
        // fixed one.
        std::sort(names.begin(), names.end());
        return names;
    }
    // A table file holding `games` (JSON text of each), with a real replay for each named one.
    void writeTable(const std::vector<std::string>& games) {
        // Joins the texts unchecked, so a caller can pass entries that are damaged on purpose.
        // Replays named in them are not written here; writeReplay does that.
        fs::create_directories(folder);
        std::string text = R"({ "kind" : "normal", "games" : [ )";
        for (std::size_t i = 0; i < games.size(); ++i) {
            text += (i > 0 ? ", " : "") + games[i];
        }
        writeFile(file, text + " ] }");
    }
    // Stores the one recorded game under the given name. It creates the folder itself, so it can
    // be called before writeTable.
    void writeReplay(const std::string& name) {
        fs::create_directories(folder);
        const std::vector<std::uint8_t>& bytes = recordedGame();
        writeFile(folder / name, std::string(bytes.begin(), bytes.end()));
    }

    WorkingDirectory sourceRoot{ZEPH_SOURCE_DIR};
    fs::path root;
    fs::path folder;
    fs::path file;
};

// Fills the table past its ten places, checking the place returned for each game, then loads the
// same folder into a second table to see what survives.
TEST_F(ScoreTableTest, RanksByScoreTheEarlierGameFirstAndKeepsTen) {
    ScoreTable table(folder.string(), kNormalKind);
    table.load();
    // Even a score of 0 takes a place while the table has room.
    EXPECT_EQ(table.rankFor(0), 1u);
    const std::vector<std::uint8_t> replay = {1, 2, 3};
    struct Step {
        std::uint32_t score;
        std::size_t place;
    };
    // Places count from 1, and 0 means not entered. The second 50 comes after 70 and the first 50,
    // so it is third; 80 arrives as the tenth game and goes behind 90; 5 then finds ten better
    // games and is turned away.
    const Step steps[] = {{50, 1}, {70, 1}, {50, 3}, {10, 4}, {90, 1}, {60, 3},
                          {20, 6}, {30, 6}, {40, 6}, {80, 2}, {5, 0}};
    // Counting from 10 keeps the seconds at two digits for all eleven steps (10 to 20), so every
    // date is well formed and later than the one before.
    int second = 10;
    for (const Step& step : steps) {
        const std::string date = "2026-12-18T08:00:" + std::to_string(second++) + "Z";
        EXPECT_EQ(table.add(game(step.score, date), replay), step.place) << step.score;
    }
    std::vector<std::uint32_t> scores;
    for (const ScoreEntry& entry : table.entries()) {
        scores.push_back(entry.score);
    }
    EXPECT_EQ(scores, (std::vector<std::uint32_t>{90, 80, 70, 60, 50, 50, 40, 30, 20, 10}));
    // Of the two fifties the earlier one ranks first.
    EXPECT_LT(table.entries()[4].date, table.entries()[5].date);
    // A game that ranks below all ten is not entered, and one that pushes the tenth out takes
    // its replay with it: ten replays and the table, nothing else.
    EXPECT_EQ(table.rankFor(10), 0u);
    // 11 beats the tenth score, 10, and would take its place. An equal score does not, because the
    // earlier game wins a tie.
    EXPECT_EQ(table.rankFor(11), 10u);
    // 15 goes in behind 20 and pushes out 10, whose replay must leave the folder: the count below
    // stays at ten replays plus normal.json.
    EXPECT_EQ(table.add(game(15, "2026-12-18T09:00:00Z"), replay), 10u);
    EXPECT_EQ(folderEntries().size(), 11u);
    for (const ScoreEntry& entry : table.entries()) {
        EXPECT_TRUE(fs::exists(folder / entry.replay)) << entry.replay;
    }

    ScoreTable again(folder.string(), kNormalKind);
    StderrCapture errors;
    // Puts a real recording over the three bytes of the top game, so that one entry passes the
    // load.
    writeReplay(table.entries()[0].replay);
    // The others hold three bytes, which are no replay: they are set aside at the next load.
    again.load();
    ASSERT_EQ(again.entries().size(), 1u);
    // The score stays 90 although the recorded game reaches 0: loading does not compare the score
    // with the replay. That comparison is the job of verifyScoreTables.
    EXPECT_EQ(again.entries()[0].score, 90u);
}

// Starts with a symbolic link at the table's name and checks that loading and adding a game leave
// the link's target untouched, then looks at what was written in its place.
TEST_F(ScoreTableTest, WritesTheTableAndReplaysByReplacementOnly) {
    fs::create_directories(folder);
    // Whatever a name held before is replaced, never written through: a link planted at the
    // table's name points elsewhere (read, it holds no table, and the link is renamed aside).
    const fs::path victim = root / "victim";
    writeFile(victim, "keep me");
    fs::create_symlink(victim, file);
    ScoreTable table(folder.string(), kNormalKind);
    StderrCapture errors;
    table.load();
    EXPECT_EQ(errors.text(), "Score table '" + file.string() +
                                 "' is not a score table (it is not JSON); kept as '" +
                                 file.string() + ".bad', starting an empty table\n");
    ASSERT_EQ(table.add(game(120, "2026-12-18T07:55:08Z"), recordedGame()), 1u);
    // A write that followed the link would have put the table's JSON here.
    EXPECT_EQ(readAll(victim), "keep me");
    // The link itself was renamed, not the file it points to, and the new table is a regular file
    // under the old name.
    EXPECT_TRUE(fs::is_symlink(folder / "normal.json.bad"));
    EXPECT_FALSE(fs::is_symlink(file));
    const Json::Value written = parseJson(readAll(file));
    EXPECT_EQ(written["kind"], "normal");
    ASSERT_EQ(written["games"].size(), 1u);
    EXPECT_EQ(written["games"][0]["score"], 120);
    EXPECT_EQ(written["games"][0]["date"], "2026-12-18T07:55:08Z");
    EXPECT_EQ(written["games"][0]["ticks"], 3725);
    const std::string replay = written["games"][0]["replay"].asString();
    // The name is made from the kind and the entry's date without its dashes and colons:
    // 2026-12-18T07:55:08Z becomes 20261218T075508Z.
    EXPECT_EQ(replay, "normal-20261218T075508Z.replay");
    const std::string bytes = readAll(folder / replay);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), recordedGame());
    // No temporary file is left behind.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"normal-20261218T075508Z.replay",
                                                         "normal.json", "normal.json.bad"}));
}

// `why` is compared as the start of the message after the game's number, so it may stop early, as
// the case of the cut replay does before the path.
struct DamagedCase {
    const char* name;
    const char* game; // its JSON text
    const char* why;  // what the line says of it
};

// Loads one good game followed by one entry for each kind of damage, then checks three results:
// the lines on stderr, the file of games set aside, and the table that remains.
TEST_F(ScoreTableTest, DamagedMissingAndForeignGamesAreKeptAsideWithOneLineEach) {
    writeReplay("good.replay");
    writeReplay("other.replay");
    // A replay of another level.
    ReplayHeader header;
    // The header carries the current program version and the recording is finished properly, so
    // the level is what sets this replay apart.
    header.programVersion = kProgramVersion;
    header.levelFile = "assets/scripts/other.json";
    ReplayRecorder foreign(header);
    foreign.endTick(std::nullopt);
    foreign.finish(0);
    writeFile(folder / "foreign.replay",
              std::string(foreign.bytes().begin(), foreign.bytes().end()));
    // The first 100 bytes of a good replay: it begins correctly and then breaks off.
    writeFile(folder / "cut.replay", readAll(folder / "good.replay").substr(0, 100));
    // The order counts: lines are expected in table order, and the checks on the set-aside file
    // pick a case by its index.
    const DamagedCase cases[] = {
        {"score not a number",
         R"({ "score" : "many", "date" : "2026-12-18T07:55:08Z", "ticks" : 1, "replay" : "other.replay" })",
         "is damaged (its 'score' is not a whole number from 0 to 4294967295)"},
        {"bad date",
         R"({ "score" : 5, "date" : "yesterday", "ticks" : 1, "replay" : "other.replay" })",
         "is damaged (its 'date' is not a date like 2026-12-18T07:55:08Z)"},
        {"replay outside the folder",
         R"({ "score" : 5, "date" : "2026-12-18T07:55:08Z", "ticks" : 1, "replay" : "../../etc.replay" })",
         "is damaged (its 'replay' is not the name of a replay file in the table's folder)"},
        {"replay missing",
         R"({ "score" : 5, "date" : "2026-12-18T07:55:08Z", "ticks" : 1, "replay" : "gone.replay" })",
         "has lost its replay 'gone.replay'"},
        {"replay cut short",
         R"({ "score" : 5, "date" : "2026-12-18T07:55:08Z", "ticks" : 1, "replay" : "cut.replay" })",
         "has a replay that cannot be read: The replay '"},
        {"foreign",
         R"({ "score" : 5, "date" : "2026-12-18T07:55:08Z", "ticks" : 1, "replay" : "foreign.replay" })",
         "is foreign: its replay was recorded on the level 'assets/scripts/other.json'"},
        {"not an object", "[ 5 ]", "is not an object"},
    };
    std::vector<std::string> games = {
        R"({ "score" : 7, "date" : "2026-12-18T07:55:08Z", "ticks" : 240, "replay" : "good.replay" })"};
    for (const DamagedCase& damaged : cases) {
        games.push_back(damaged.game);
    }
    writeTable(games);
    // An earlier set-aside file is never written over.
    writeFile(folder / "normal.json.aside", "earlier");
    // Kept to show below that loading rewrote the table without the rejected games.
    const std::string before = readAll(file);

    ScoreTable table(folder.string(), kNormalKind);
    StderrCapture errors;
    table.load();
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].replay, "good.replay");

    std::istringstream lines(errors.text());
    std::string line;
    // "normal.json.aside" is already taken, so the next free name has the suffix -2.
    const std::string aside = (folder / "normal.json.aside-2").string();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << cases[i].name;
        // Games are numbered from 1 and the good one is first, so cases[0] is game 2.
        const std::string start =
            "Score table '" + file.string() + "': game " + std::to_string(i + 2) + " ";
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        EXPECT_EQ(line.rfind(start + cases[i].why, 0), 0u) << line;
        const std::string end = "; kept aside in '" + aside + "'";
        // The length is compared first because the subtraction is unsigned and would wrap around
        // on a line shorter than `end`.
        EXPECT_TRUE(line.size() > end.size() && line.substr(line.size() - end.size()) == end)
            << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
    EXPECT_EQ(readAll(folder / "normal.json.aside"), "earlier");

    // Every game set aside is in the new file with its reason, and no replay was removed.
    const Json::Value keptAside = parseJson(readAll(aside));
    ASSERT_EQ(keptAside["games"].size(), std::size(cases));
    // Index 3 is the missing replay, the fourth case: the good game is not in this list, so the
    // indexes are those of `cases`. The added "problem" member holds the same reason as the line
    // on stderr.
    EXPECT_EQ(keptAside["games"][3]["replay"], "gone.replay");
    EXPECT_EQ(keptAside["games"][3]["problem"], "has lost its replay 'gone.replay'");
    // The replays of rejected entries stay in the folder, although the table now names only
    // good.replay.
    for (const char* replay : {"good.replay", "other.replay", "foreign.replay", "cut.replay"}) {
        EXPECT_TRUE(fs::exists(folder / replay)) << replay;
    }
    EXPECT_NE(readAll(file), before);
    EXPECT_EQ(parseJson(readAll(file))["games"].size(), 1u);
}

// Covers two ways to be no table: text that does not parse, and valid JSON of the wrong shape (an
// array, another kind, "games" that is not an array). Both arrays below are matched by index.
TEST_F(ScoreTableTest, AFileThatIsNoTableIsRenamedAsideWhole) {
    // Nested deeper than the JSON reader goes: it gives up by throwing.
    const std::string deep(200000, '[');
    const char* const contents[] = {"not json {", deep.c_str(), "[ 1, 2 ]",
                                    R"({ "kind" : "daily-2026-12-18", "games" : [] })",
                                    R"({ "kind" : "normal", "games" : 3 })"};
    const char* const whys[] = {
        "is not a score table (it is not JSON)", "is not a score table (it is not JSON)",
        "is not a score table of 'normal'", "is not a score table of 'normal'",
        "is not a score table of 'normal'"};
    for (std::size_t i = 0; i < std::size(contents); ++i) {
        fs::create_directories(folder);
        writeFile(file, contents[i]);
        ScoreTable table(folder.string(), kNormalKind);
        StderrCapture errors;
        table.load();
        // All rounds share one folder and earlier files are kept, so the names go .bad, .bad-2,
        // .bad-3 and so on.
        const std::string aside =
            file.string() + ".bad" + (i == 0 ? "" : "-" + std::to_string(i + 1));
        EXPECT_EQ(errors.text(), "Score table '" + file.string() + "' " + whys[i] + "; kept as '" +
                                     aside + "', starting an empty table\n");
        EXPECT_EQ(readAll(aside), contents[i]);
        EXPECT_TRUE(table.entries().empty());
        // Loading does not write an empty table in place of the one it moved away.
        EXPECT_FALSE(fs::exists(file));
    }
}

// Adds two games with their true score, verifies them, raises one score in the file and verifies
// again. The mark must then also show in the printed table.
TEST_F(ScoreTableTest, VerifyingMarksAGameWhoseScoreWasEditedByHand) {
    ScoreTable table(folder.string(), kNormalKind);
    table.load();
    // 0 is what the recorded game really reaches, so both entries are honest; the later date puts
    // the second one in second place.
    ASSERT_EQ(table.add(game(0, "2026-12-18T07:55:08Z"), recordedGame()), 1u);
    ASSERT_EQ(table.add(game(0, "2026-12-18T07:56:08Z"), recordedGame()), 2u);
    std::ostringstream quiet;
    // Verifying plays the replays, so what a game prints to std::cout is kept out of the test's
    // output. The reports go to their own streams.
    std::streambuf* previous = std::cout.rdbuf(quiet.rdbuf());
    std::ostringstream honest;
    const int honestExit = verifyScoreTables(folder.string(), honest);

    // The second game's score is edited to rank it first.
    std::string text = readAll(file);
    // The inner search finds the first "score" key, and starting one character later finds the
    // second, which belongs to the game in second place.
    const std::size_t second = text.find("\"score\"", text.find("\"score\"") + 1);
    // The first '0' after that key is the score itself, so only the value changes, from 0 to 500.
    text.replace(text.find('0', second), 1, "500");
    writeFile(file, text);
    std::ostringstream tampered;
    const int tamperedExit = verifyScoreTables(folder.string(), tampered);
    std::cout.rdbuf(previous);

    EXPECT_EQ(honestExit, 0);
    EXPECT_EQ(honest.str(), "normal #1 (score 0, normal-20261218T075508Z.replay): verified\n"
                            "normal #2 (score 0, normal-20261218T075608Z.replay): verified\n"
                            "2 games checked: 2 verified, 0 marked, 0 not verifiable\n");
    // The exit code is 3 once a game is marked and 0 when all are verified. The edited game is now
    // listed as #1, since loading ranks by the score in the file.
    EXPECT_EQ(tamperedExit, 3);
    EXPECT_EQ(tampered.str(),
              "normal #1 (score 500, normal-20261218T075608Z.replay): MARKED: its replay "
              "reaches 0, not 500\n"
              "normal #2 (score 0, normal-20261218T075508Z.replay): verified\n"
              "2 games checked: 1 verified, 1 marked, 0 not verifiable\n");
    // The mark is kept in the table and shown by --scores.
    std::ostringstream printed;
    // Printing returns 0 even with a marked game in the table; the verdicts come from the file,
    // where verifying stored them.
    EXPECT_EQ(printScoreTables(folder.string(), printed), 0);
    EXPECT_EQ(printed.str(),
              "normal (" + file.string() +
                  "):\n"
                  "   1.        500  2026-12-18 07:56:08 UTC    1:02  "
                  "normal-20261218T075608Z.replay  MARKED: its replay reaches 0, not 500\n"
                  "   2.          0  2026-12-18 07:55:08 UTC    1:02  "
                  "normal-20261218T075508Z.replay  verified\n");
}

} // namespace
