// The option table: --help and --version, values in both forms, operands, and every usage
// error with its exit code and its line.
#include "engine/core/ProgramOptions.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace zeph;

namespace {

// Holds all that a parse leaves behind, copied out because the options and both streams are local
// to parse(). The exit code starts at -1, so one that was never set cannot pass for 0 or 2.
struct Parsed {
    bool run = false;
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string data;
    bool quiet = false;
    std::vector<std::string> operands;
};

// Runs one fixed option table over the arguments, which are given without the program name. By
// default no operand is required and two are allowed.
Parsed parse(std::vector<const char*> arguments, std::size_t minimum = 0, std::size_t maximum = 2) {
    Parsed parsed;
    ProgramOptions options("tool", "1.2.3", "FILE...", "Does a thing.");
    options.addValue("--data", "DIR", "read from DIR", parsed.data);
    options.addSwitch("--quiet", "say less", parsed.quiet);
    options.setOperandCount(minimum, maximum);
    options.epilogue = "More words.";
    // The parser gets a whole argv, so the name goes in front and is counted in the size passed
    // below.
    arguments.insert(arguments.begin(), "tool");
    std::ostringstream out;
    std::ostringstream err;
    parsed.run = options.parse(static_cast<int>(arguments.size()), arguments.data(), out, err);
    parsed.exitCode = options.exitCode();
    parsed.out = out.str();
    parsed.err = err.str();
    parsed.operands = options.operands();
    return parsed;
}

// Options appear in the order they were added, with --help and --version after them. Names are
// padded so that each description starts after 24 characters: "--data DIR" takes 2 + 10 and then
// 12 spaces. Any change to the help layout breaks the help test and every usage error case, since
// both compare the full text.
const std::string usage = "Usage: tool [OPTION]... FILE...\n"
                          "Does a thing.\n"
                          "\n"
                          "Options:\n"
                          "  --data DIR            read from DIR\n"
                          "  --quiet               say less\n"
                          "  --help                print this help and exit\n"
                          "  --version             print the version and exit\n"
                          "\n"
                          "More words.\n";

TEST(ProgramOptionsTest, HelpPrintsTheUsageOnStandardOutputAndEndsWithZero) {
    // The unknown option after --help must not be reported, so parsing ends at --help and the exit
    // code stays 0.
    const Parsed parsed = parse({"--quiet", "--help", "--bogus"});
    EXPECT_FALSE(parsed.run);
    EXPECT_EQ(parsed.exitCode, 0);
    EXPECT_EQ(parsed.out, usage);
    EXPECT_EQ(parsed.err, "");
}

TEST(ProgramOptionsTest, VersionPrintsTheNameAndVersion) {
    const Parsed parsed = parse({"--version"});
    EXPECT_FALSE(parsed.run);
    EXPECT_EQ(parsed.exitCode, 0);
    EXPECT_EQ(parsed.out, "tool 1.2.3\n");
    EXPECT_EQ(parsed.err, "");
}

TEST(ProgramOptionsTest, ValuesSwitchesAndOperandsAreTaken) {
    // Options may stand between operands, and the operands keep their own order.
    const Parsed spaced = parse({"a.json", "--data", "here", "--quiet", "b.json"});
    EXPECT_TRUE(spaced.run);
    EXPECT_EQ(spaced.exitCode, 0);
    EXPECT_EQ(spaced.data, "here");
    EXPECT_TRUE(spaced.quiet);
    EXPECT_EQ(spaced.operands, (std::vector<std::string>{"a.json", "b.json"}));
    EXPECT_EQ(spaced.out + spaced.err, "");

    // A lone "-" is an operand. "--" ends the options and is itself dropped, so the "--quiet"
    // behind it becomes an operand and the switch stays off.
    const Parsed joined = parse({"--data=there", "-", "--", "--quiet"});
    EXPECT_TRUE(joined.run);
    EXPECT_EQ(joined.data, "there");
    EXPECT_FALSE(joined.quiet);
    EXPECT_EQ(joined.operands, (std::vector<std::string>{"-", "--quiet"}));
}

// The line is given without the "tool: " prefix and the line break, which the test adds.
struct UsageError {
    std::vector<const char*> arguments;
    std::string line;
};

class ProgramOptionsErrorTest : public testing::TestWithParam<UsageError> {};

TEST_P(ProgramOptionsErrorTest, PrintsOneLineAndTheUsageOnStandardErrorAndEndsWithTwo) {
    // At least one operand is needed here, so the cases about options also pass "a" to leave just
    // one error. The empty list falls short of the minimum, and "c" is the first operand beyond
    // the maximum.
    const Parsed parsed = parse(GetParam().arguments, 1, 2);
    EXPECT_FALSE(parsed.run);
    EXPECT_EQ(parsed.exitCode, 2);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, "tool: " + GetParam().line + "\n" + usage);
}

// An unknown option is quoted with its "=1", whereas a known one is named without its value. A
// missing value and an empty one get different messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramOptionsErrorTest,
    testing::Values(UsageError{{"--bogus", "a"}, "unknown option '--bogus'"},
                    UsageError{{"-x", "a"}, "unknown option '-x'"},
                    UsageError{{"--bogus=1", "a"}, "unknown option '--bogus=1'"},
                    UsageError{{"a", "--data"}, "option '--data' needs a value (DIR)"},
                    UsageError{{"a", "--data="},
                               "option '--data' needs a value (DIR), not an empty one"},
                    UsageError{{"--quiet=yes", "a"}, "option '--quiet' takes no value"},
                    UsageError{{}, "missing operand (FILE...)"},
                    UsageError{{"a", "b", "c"}, "unexpected operand 'c'"}));

TEST(ProgramOptionsTest, ARefusedValueIsAUsageError) {
    ProgramOptions options("tool", "1", "", "");
    // The callback judges the value: returning false turns it into a usage error.
    options.add({"--level", "N", "start at level N",
                 [](const std::string& value) { return value == "1" || value == "2"; }});
    std::ostringstream out;
    std::ostringstream err;
    const char* arguments[] = {"tool", "--level", "7"};
    EXPECT_FALSE(options.parse(3, arguments, out, err));
    EXPECT_EQ(options.exitCode(), 2);
    // Only the first line is compared, since more text may follow it.
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), "tool: option '--level' cannot take '7'");
    const char* good[] = {"tool", "--level", "2"};
    // The same object parses again, and success has to reset the exit code from 2 to 0. The err
    // stream still holds the earlier message, so it is not checked again.
    EXPECT_TRUE(options.parse(3, good, out, err));
    EXPECT_EQ(options.exitCode(), 0);
}

TEST(ProgramOptionsTest, AProgramIsNamedByTheLastPartOfItsPath) {
    EXPECT_EQ(programName("/usr/bin/zeph-check", "x"), "zeph-check");
    EXPECT_EQ(programName("zeph", "x"), "zeph");
    // An empty or null path has no last part, so the second argument is used instead.
    EXPECT_EQ(programName("", "x"), "x");
    EXPECT_EQ(programName(nullptr, "x"), "x");
}

} // namespace
