#pragma once

#include "engine/core/World.h"
#include "support/TestSupport.h"

#include <box2d/box2d.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <json/reader.h>
#include <string>
#include <vector>

namespace zeph {

// Loading tests run in tests/fixtures so that the paths inside fixture files ("scene/x.json")
// resolve as they would in the game, relative to the working directory.
class SceneTest : public testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(ZEPH_FIXTURES_DIR);
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    World world{nullptr};

private:
    std::filesystem::path previous;
};

inline std::vector<b2Fixture*> fixturesOf(b2Body* body) {
    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* f = body ? body->GetFixtureList() : nullptr; f != nullptr; f = f->GetNext()) {
        fixtures.insert(fixtures.begin(), f); // the list runs newest first
    }
    return fixtures;
}

inline int jointCount(b2Body* body) {
    int count = 0;
    for (b2JointEdge* edge = body ? body->GetJointList() : nullptr; edge; edge = edge->next) {
        ++count;
    }
    return count;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return result;
}

} // namespace zeph
