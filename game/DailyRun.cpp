/*
 * Converts days between a time, a text and the name of a kind of game, and derives a repeatable
 * sequence of seeds from a day. The text form links them: it is what parse accepts, what the
 * kind's name ends with and what the seeds are hashed from. Changing it would therefore change
 * every day's sequence too.
 */
#include "game/DailyRun.h"

#include "engine/core/replay/ReplayFormat.h"

#include <cstdio>

namespace zeph::game {

namespace {

// 2000 is a leap year, 1900 is not.
bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table unchecked.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Reads `count` decimal digits of `text` from `at`.
std::optional<int> digits(const std::string& text, std::size_t at, std::size_t count) {
    // The range isn't checked against the text's length; parse has made sure of ten characters.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// SplitMix64's output function: spreads a counter over all 64 bits.
std::uint64_t mix(std::uint64_t value) {
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

} // namespace

UtcDate UtcDate::of(std::time_t time) {
    std::tm parts{};
    gmtime_r(&time, &parts);
    // tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

std::optional<UtcDate> UtcDate::parse(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const std::optional<int> year = digits(text, 0, 4);
    const std::optional<int> month = digits(text, 5, 2);
    const std::optional<int> day = digits(text, 8, 2);
    // The order matters: the values are read only once present, and the month is checked before
    // daysInMonth uses it.
    if (!year || !month || !day || *year < 1970 || *month < 1 || *month > 12 || *day < 1 ||
        *day > daysInMonth(*year, *month)) {
        return std::nullopt;
    }
    return UtcDate{*year, *month, *day};
}

std::string UtcDate::text() const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

DailySeeds::DailySeeds(const UtcDate& date) {
    const std::string name = "zeph daily run " + date.text();
    replay::Fnv64 hash;
    hash.add(name.data(), name.size());
    state = hash.value();
}

std::uint64_t DailySeeds::next() {
    // The state moves on before it is mixed, and wraps around on overflow.
    state += 0x9e3779b97f4a7c15ull;
    return mix(state);
}

std::string dailyKind(const UtcDate& date) {
    return "daily-" + date.text();
}

std::optional<UtcDate> dateOfKind(const std::string& kind) {
    const std::string prefix = "daily-";
    // A text shorter than the prefix fails here too, so substr never starts past its end.
    if (kind.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    return UtcDate::parse(kind.substr(prefix.size()));
}

} // namespace zeph::game
