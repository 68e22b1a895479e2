#include "support/TestSupport.h"

#include <iostream>
#include <sstream>

std::string fixturePath(const std::string& name) { return std::string(ZEPH_FIXTURES_DIR) + "/" + name; }

void FakeTickClock::sleep(sf::Time duration) {
    ++sleepCount;
    lastSleep = duration;
    current += duration;
}

StderrCapture::StderrCapture() : previous(std::cerr.rdbuf(buffer.rdbuf())) {}

StderrCapture::~StderrCapture() { std::cerr.rdbuf(previous); }

std::string StderrCapture::text() const { return buffer.str(); }
