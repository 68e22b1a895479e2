/*
 * Parses a command line by looking each option up in a table and handing its value to the row's
 * take function. parse goes through the arguments once from left to right, so options take effect
 * as they are met, and those before an error or --help have already been applied. Errors go
 * through fail, which prints the message with the usage and sets the exit code. The number of
 * operands is checked only after the last argument.
 */
#include "engine/core/ProgramOptions.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace zeph {

namespace {

constexpr std::size_t helpColumn = 24;

// A lone "-" and an empty argument count as operands, while "-5" counts as an option unless it
// follows "--".
bool isOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

} // namespace

ProgramOptions::ProgramOptions(std::string program, std::string programVersion,
                               std::string operands, std::string summaryLine)
    : name(std::move(program)), version(std::move(programVersion)),
      operandText(std::move(operands)), summary(std::move(summaryLine)) {}

void ProgramOptions::add(Option option) {
    table.push_back(std::move(option));
}

// The row keeps a reference to the target, which must therefore outlive every call of parse.
void ProgramOptions::addSwitch(const std::string& optionName, const std::string& help,
                               bool& target) {
    add({optionName, "", help, [&target](const std::string&) {
             target = true;
             return true;
         }});
}

void ProgramOptions::addValue(const std::string& optionName, const std::string& argument,
                              const std::string& help, std::string& target) {
    add({optionName, argument, help, [&target](const std::string& value) {
             target = value;
             return true;
         }});
}

void ProgramOptions::setOperandCount(std::size_t minimum, std::size_t maximum) {
    // A maximum below the minimum is raised to it: (2, 1) demands exactly two operands.
    minimumOperands = minimum;
    maximumOperands = std::max(minimum, maximum);
}

// The first row of a name wins. The pointer refers into the table, so it holds only until the next
// add.
const ProgramOptions::Option* ProgramOptions::find(const std::string& optionName) const {
    for (const Option& option : table) {
        if (option.name == optionName) {
            return &option;
        }
    }
    return nullptr;
}

// Returns false in every case, so that parse can report and leave in one statement.
bool ProgramOptions::fail(std::ostream& err, const std::string& message) {
    err << name << ": " << message << '\n' << usage() << std::flush;
    code = 2;
    return false;
}

bool ProgramOptions::parse(int argc, const char* const* argv, std::ostream& out,
                           std::ostream& err) {
    // Results of an earlier call are dropped, but targets already set by options keep their
    // values.
    code = 0;
    givenOperands.clear();
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (optionsEnded || !isOption(argument)) {
            givenOperands.push_back(argument);
            continue;
        }
        // Only the first "--" is swallowed; a later one is an operand.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Splits at the first '=', so "--data=a=b" gives the name "--data" and the value "a=b".
        // Without one, substr takes the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string optionName = argument.substr(0, equals);
        // Tested before the table is searched, so a row added under this name or --version would
        // not be reached.
        if (optionName == "--help") {
            out << usage() << std::flush;
            return false;
        }
        if (optionName == "--version") {
            out << name << ' ' << version << std::endl;
            return false;
        }
        const Option* option = find(optionName);
        if (option == nullptr) {
            return fail(err, "unknown option '" + argument + "'");
        }
        std::string value;
        if (option->argument.empty()) {
            // Even "--name=" with nothing after the sign is refused for a switch.
            if (equals != std::string::npos) {
                return fail(err, "option '" + optionName + "' takes no value");
            }
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc && argv[i + 1] != nullptr) {
            // The next argument is taken whatever it looks like: "--data --help" stores "--help"
            // as the value. The increment keeps the loop from reading it again.
            value = argv[++i];
        } else {
            return fail(err,
                        "option '" + optionName + "' needs a value (" + option->argument + ")");
        }
        if (!option->argument.empty() && value.empty()) {
            return fail(err, "option '" + optionName + "' needs a value (" + option->argument +
                                 "), not an empty one");
        }
        // A row without a take function accepts its value and drops it.
        if (option->take && !option->take(value)) {
            return fail(err, "option '" + optionName + "' cannot take '" + value + "'");
        }
    }
    if (givenOperands.size() < minimumOperands) {
        return fail(err, operandText.empty() ? "missing operand"
                                             : "missing operand (" + operandText + ")");
    }
    if (givenOperands.size() > maximumOperands) {
        // Names the first operand too many: with a maximum of 1 and operands a, b, c it is b.
        return fail(err, "unexpected operand '" + givenOperands[maximumOperands] + "'");
    }
    return true;
}

std::string ProgramOptions::usage() const {
    std::ostringstream text;
    text << "Usage: " << name << " [OPTION]...";
    if (!operandText.empty()) {
        text << ' ' << operandText;
    }
    text << '\n';
    if (!summary.empty()) {
        text << summary << '\n';
    }
    text << "\nOptions:\n";
    // The built-in rows go into a copy, which leaves the table as it is for find and later calls.
    std::vector<Option> rows = table;
    rows.push_back({"--help", "", "print this help and exit", nullptr});
    rows.push_back({"--version", "", "print the version and exit", nullptr});
    for (const Option& row : rows) {
        std::string left = "  " + row.name;
        if (!row.argument.empty()) {
            left += ' ' + row.argument;
        }
        // At least two spaces must separate the columns. "  --data DIR" has 12 characters and gets
        // 12 spaces; from 23 characters on, the help moves to the next line.
        if (left.size() + 2 > helpColumn) {
            text << left << '\n' << std::string(helpColumn, ' ');
        } else {
            text << left << std::string(helpColumn - left.size(), ' ');
        }
        text << row.help << '\n';
    }
    if (!epilogue.empty()) {
        text << '\n' << epilogue;
        if (epilogue.back() != '\n') {
            text << '\n';
        }
    }
    return text.str();
}

std::string programName(const char* path, const std::string& fallback) {
    if (path == nullptr || path[0] == '\0') {
        return fallback;
    }
    const std::string text = path;
    const std::size_t slash = text.find_last_of('/');
    const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    // A path ending in a slash leaves nothing after it, so the fallback is used.
    return last.empty() ? fallback : last;
}

} // namespace zeph
