// The daily run: its date, its seeds, and two runs of one day that are one game, on the
// shipped level, headless.
#include "game/DailyRun.h"
#include "HeadlessGame.h"
#include "engine/core/replay/ReplayPlayer.h"
#include "game/GameNodeTypes.h"
#include "game/ReplayCommand.h"
#include "support/WorkingDirectory.h"

#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

using namespace zeph;
using namespace zeph::game;

namespace {

constexpr int kMinute = 3600;

struct DateCase {
    const char* text;
    bool valid;
};

TEST(UtcDateTest, ReadsOnlyRealDaysWrittenAsYearMonthDay) {
    const DateCase cases[] = {
        {"2026-12-18", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"1970-01-01", true},
        {"2023-02-29", false}, {"1900-02-28", false}, {"2026-13-01", false}, {"2026-00-10", false},
        {"2026-04-31", false}, {"2026-1-18", false},  {"2026/12/18", false}, {"2026-12-18T", false},
        {"", false},           {"abcd-ef-gh", false}, {"-026-12-18", false},
    };
    for (const DateCase& date : cases) {
        const std::optional<UtcDate> read = UtcDate::parse(date.text);
        EXPECT_EQ(read.has_value(), date.valid) << date.text;
        if (read) {
            EXPECT_EQ(read->text(), date.text);
        }
    }
}

TEST(UtcDateTest, TheDayOfATimeIsTakenInUtc) {
    EXPECT_EQ(UtcDate::of(0).text(), "1970-01-01");
    // 2026-12-18 23:59:59 UTC and a second later.
    EXPECT_EQ(UtcDate::of(1797638399).text(), "2026-12-18");
    EXPECT_EQ(UtcDate::of(1797638400).text(), "2026-12-19");
}

TEST(UtcDateTest, DailyKindsNameTheirDay) {
    const UtcDate day{2026, 12, 18};
    EXPECT_EQ(dailyKind(day), "daily-2026-12-18");
    EXPECT_EQ(dateOfKind("daily-2026-12-18"), day);
    EXPECT_FALSE(dateOfKind(kNormalKind));
    EXPECT_FALSE(dateOfKind("daily-2026-12-32"));
}

TEST(DailySeedsTest, OneDayOneSequenceAnotherDayAnother) {
    DailySeeds first(UtcDate{2026, 12, 18});
    DailySeeds again(UtcDate{2026, 12, 18});
    DailySeeds nextDay(UtcDate{2026, 12, 19});
    int sameAsNextDay = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t seed = first.next();
        EXPECT_EQ(seed, again.next());
        sameAsNextDay += seed == nextDay.next() ? 1 : 0;
    }
    EXPECT_EQ(sameAsNextDay, 0);
}

class DailyRunGameTest : public testing::Test {
protected:
    void SetUp() override {
        registerGameNodeTypes();
        previous = std::cout.rdbuf(quiet.rdbuf());
    }
    void TearDown() override { std::cout.rdbuf(previous); }

    static HeadlessGame playDay(const UtcDate& date, int ticks = kMinute) {
        return playHeadless(ticks, 7,
                            [&date](GameApplication& application) { application.playKind(date); });
    }

    WorkingDirectory root{ZEPH_SOURCE_DIR};
    // The game's "POWERUP! YAAY" lines stay out of the test's output.
    std::ostringstream quiet;
    std::streambuf* previous = nullptr;
};

TEST_F(DailyRunGameTest, TwoRunsOfOneDayAreTheSameGameTickForTick) {
    const UtcDate day{2026, 12, 18};
    const HeadlessGame first = playDay(day);
    const HeadlessGame second = playDay(day);
    ASSERT_EQ(first.hashes.size(), static_cast<std::size_t>(kMinute));
    EXPECT_EQ(first.hashes, second.hashes);
    // Each one's recording is the other's: the same seeds, in the same ticks.
    EXPECT_EQ(first.recording, second.recording);

    // And the second run's recording plays back as the first run played, its state hash
    // (recorded after every tick) compared on every tick.
    ReplayPlayer replay;
    replay.verify = true;
    ASSERT_TRUE(replay.loadBytes(second.recording, "second run")) << replay.error();
    const HeadlessReplay result = replayHeadless(replay);
    EXPECT_TRUE(result.played) << result.problem;
    EXPECT_FALSE(result.diverged) << result.problem;
    EXPECT_EQ(result.score, first.score);
    EXPECT_EQ(result.ticks, static_cast<std::uint64_t>(kMinute));
    EXPECT_EQ(replay.hashesChecked, static_cast<std::uint64_t>(kMinute));
}

TEST_F(DailyRunGameTest, AnotherDayIsAnotherSky) {
    const HeadlessGame today = playDay(UtcDate{2026, 12, 18}, 600);
    const HeadlessGame tomorrow = playDay(UtcDate{2026, 12, 19}, 600);
    // The first spawn comes after two seconds; by ten seconds the skies differ.
    EXPECT_NE(today.hashes.back(), tomorrow.hashes.back());
    EXPECT_NE(today.recording, tomorrow.recording);
}

TEST_F(DailyRunGameTest, EveryGameOfTheDayStartsTheSameSky) {
    // Without steering the creature sinks and starves; each new game of the day then meets
    // the sky the first one met, from its first tick on.
    const HeadlessGame played =
        playHeadless(2 * kMinute, kNoSteering, [](GameApplication& application) {
            application.playKind(UtcDate{2026, 12, 18});
        });
    ASSERT_GE(played.restarts, 1);
    std::vector<std::uint64_t> firstGame;
    std::vector<std::uint64_t> secondGame;
    int game = 0;
    for (std::size_t i = 0; i < played.hashes.size(); ++i) {
        if (i > 0 && played.levelTicks[i] < played.levelTicks[i - 1]) {
            ++game;
        }
        if (played.levelTicks[i] == 0) {
            continue;
        }
        (game == 0 ? firstGame : secondGame).push_back(played.hashes[i]);
    }
    ASSERT_GE(secondGame.size(), 300u);
    firstGame.resize(300);
    secondGame.resize(300);
    EXPECT_EQ(firstGame, secondGame);
}

} // namespace
