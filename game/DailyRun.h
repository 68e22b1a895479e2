#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace zeph::game {

// A day of the calendar (UTC), which names a daily run.
struct UtcDate {
    int year = 1970;
    int month = 1;
    int day = 1;

    // The day `time` falls on, in UTC.
    static UtcDate of(std::time_t time);
    // Reads "YYYY-MM-DD" (a real day of the Gregorian calendar, years 1970 to 9999); nothing
    // for any other text.
    static std::optional<UtcDate> parse(const std::string& text);
    // "YYYY-MM-DD".
    std::string text() const;
    bool operator==(const UtcDate& other) const {
        return year == other.year && month == other.month && day == other.day;
    }
    bool operator!=(const UtcDate& other) const { return !(*this == other); }
};

// The seeds of every random source of one day's run: the same endless sequence for everyone
// who plays that day with the same build, and another sequence the next day. A new game of the
// day starts the sequence from its beginning, so every try meets the same sky.
class DailySeeds {
public:
    explicit DailySeeds(const UtcDate& date);
    // The next seed of the sequence.
    std::uint64_t next();

private:
    std::uint64_t state = 0;
};

// The name of the kind of game a daily run is: "daily-YYYY-MM-DD"; the normal game's kind is
// kNormalKind.
constexpr const char* kNormalKind = "normal";
std::string dailyKind(const UtcDate& date);
// The date of a daily kind's name, nothing for the normal kind or any other text.
std::optional<UtcDate> dateOfKind(const std::string& kind);

} // namespace zeph::game
