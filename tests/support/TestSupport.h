#pragma once

#include "engine/core/TickClock.h"

#include <filesystem>
#include <functional>
#include <json/value.h>

#include <sstream>
#include <string>

namespace zeph {

// Parses `text` (comments allowed); a test with malformed JSON text fails here.
Json::Value parseJson(const std::string& text);

// Path of a file below tests/fixtures.
std::string fixturePath(const std::string& name);

// The whole content of the file at `path`, byte for byte ("" when it cannot be read).
std::string readAll(const std::filesystem::path& path);

// For tests that watch the other thread of a running Application: polls `condition` until it
// holds (true) or 30 seconds have passed (false). The limit only ends a hung test.
bool waitFor(const std::function<bool()>& condition);

// A clock whose time moves only when told: by sleep(), or by advance() for work "done" in a
// tick. Records the sleeps it was asked for.
class FakeTickClock : public TickClock {
public:
    sf::Time now() override { return current; }
    void sleep(sf::Time duration) override;
    void advance(sf::Time duration) { current += duration; }

    sf::Time current;
    int sleepCount = 0;
    sf::Time lastSleep;
};

// Collects what is written to diagnostics() and std::cerr while it lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    std::string text() const;

private:
    std::ostringstream buffer;
    // Diagnostics first: its stream is made on first use from std::cerr's own buffer.
    std::streambuf* previousDiagnostics;
    std::streambuf* previous;
};

} // namespace zeph
