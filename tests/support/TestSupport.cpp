/*
 * Helpers shared by the tests: reading fixtures and JSON, a clock moved by hand, capture of the
 * error streams, and bounded waiting for another thread.
 */
#include "support/TestSupport.h"

#include "engine/scene/Diagnostics.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <json/reader.h>
#include <sstream>
#include <thread>

namespace zeph {

Json::Value parseJson(const std::string& text) {
    Json::Value value;
    Json::Reader reader;
    // The failure does not stop the test: the caller still gets `value` back.
    if (!reader.parse(text, value, true)) {
        ADD_FAILURE() << "bad JSON in test: " << reader.getFormattedErrorMessages() << text;
    }
    return value;
}

std::string fixturePath(const std::string& name) {
    return std::string(ZEPH_FIXTURES_DIR) + "/" + name;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void FakeTickClock::sleep(sf::Time duration) {
    ++sleepCount;
    lastSleep = duration;
    current += duration;
}

// Both streams: the engine's messages, and what the libraries under it write to std::cerr.
StderrCapture::StderrCapture()
    : previousDiagnostics(diagnostics().rdbuf(buffer.rdbuf())),
      previous(std::cerr.rdbuf(buffer.rdbuf())) {}

// Puts the old buffers back while `buffer` still exists. Nested captures must end in reverse
// order, or a stream is left with the buffer of a capture that is gone.
StderrCapture::~StderrCapture() {
    diagnostics().rdbuf(previousDiagnostics);
    std::cerr.rdbuf(previous);
}

std::string StderrCapture::text() const {
    return buffer.str();
}

bool waitFor(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the time, so it is checked at least once and a success is
    // never reported as a timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace zeph
