// Whether a window can be opened, asked of the real display server: with DISPLAY unset, or
// naming a display nobody serves, the check says no in one line, and an application made anyway
// ends the process with that line and exit code 1 instead of the graphics library's abort.
#include "engine/core/DisplayCheck.h"

#include "engine/core/Application.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace zeph;

namespace {

// DISPLAY set to `value` (unset for null) while it lives.
class ScopedDisplay {
public:
    explicit ScopedDisplay(const char* value) {
        if (const char* old = std::getenv("DISPLAY")) {
            previous = old;
        }
        if (value != nullptr) {
            ::setenv("DISPLAY", value, 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }
    ~ScopedDisplay() {
        if (previous) {
            ::setenv("DISPLAY", previous->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }
    ScopedDisplay(const ScopedDisplay&) = delete;
    ScopedDisplay& operator=(const ScopedDisplay&) = delete;

private:
    std::optional<std::string> previous;
};

const std::string kLine = "cannot open a window: no display; is DISPLAY set?\n";

TEST(DisplayCheckTest, TheVirtualDisplayAnswers) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the tests run on a virtual display";
    StderrCapture errors;
    EXPECT_TRUE(displayAvailable());
    EXPECT_TRUE(checkDisplayForWindow());
    EXPECT_EQ(errors.text(), "");
}

TEST(DisplayCheckTest, NoDisplayIsOneLine) {
    // Unset, and naming a display that no server serves.
    for (const char* value : {static_cast<const char*>(nullptr), ":4711"}) {
        SCOPED_TRACE(value != nullptr ? value : "unset");
        ScopedDisplay display(value);
        EXPECT_FALSE(displayAvailable());
        StderrCapture errors;
        EXPECT_FALSE(checkDisplayForWindow());
        EXPECT_EQ(errors.text(), kLine);
    }
}

TEST(DisplayCheckTest, AnApplicationWithoutADisplayEndsWithTheLineAndOne) {
    // The child runs afresh rather than forked from a process whose display threads run.
    const std::string style = testing::FLAGS_gtest_death_test_style;
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            ::unsetenv("DISPLAY");
            Application application;
        },
        testing::ExitedWithCode(1), "^cannot open a window: no display; is DISPLAY set\\?\n$");
    testing::FLAGS_gtest_death_test_style = style;
}

TEST(DisplayCheckTest, AHeadlessApplicationNeedsNoDisplay) {
    ScopedDisplay display(nullptr);
    StderrCapture errors;
    Application application(nullptr, Application::Display::Headless);
    EXPECT_FALSE(application.window.exists());
    EXPECT_EQ(errors.text(), "");
}

} // namespace
