#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zeph {

// A program's command line, read against a table of options. Each option is one row: its name,
// the name of its value (none for a switch), one line of help and what to do with it. --help
// and --version are always in the table. Options are given as `--name VALUE` or
// `--name=VALUE`; `--` ends the options; every other argument is an operand (a file, say).
class ProgramOptions {
public:
    // One row of the table.
    struct Option {
        std::string name;     // with its dashes: "--data"
        std::string argument; // the value's name in the usage ("DIR"); empty for a switch
        std::string help;     // one line for --help
        // Takes the value ("" for a switch); false refuses it (a usage error, with a line
        // written by the parser naming the option and the value).
        std::function<bool(const std::string& value)> take;
    };

    // `program`: the name printed in the usage and messages; `version`: what --version prints
    // after it; `operands`: the operands in the usage line ("PATH...", or "" for none);
    // `summary`: one line under the usage line.
    ProgramOptions(std::string program, std::string version, std::string operands,
                   std::string summary);

    // Adds a row; rows are listed in --help in the order added, before --help and --version.
    void add(Option option);
    // Adds a switch that sets `target` to true.
    void addSwitch(const std::string& name, const std::string& help, bool& target);
    // Adds an option with a value that is stored into `target`.
    void addValue(const std::string& name, const std::string& argument, const std::string& help,
                  std::string& target);
    // How many operands the program takes (by default none): fewer or more is a usage error.
    void setOperandCount(std::size_t minimum, std::size_t maximum);
    // Text printed at the end of --help, after the options (paragraphs separated by blank
    // lines).
    std::string epilogue;

    // Reads argv[1] to argv[argc - 1]. True: the program goes on with the operands. False: it
    // ends now with exitCode(): 0 after --help (the usage on `out`) or --version (one line on
    // `out`); 2 after an unknown option, a missing or refused value or a wrong number of
    // operands (one line naming it, then the usage, on `err`).
    bool parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
    // The exit code when parse returned false; 0 otherwise.
    int exitCode() const { return code; }
    // The operands in the order given, when parse returned true.
    const std::vector<std::string>& operands() const { return givenOperands; }
    // The usage text --help prints.
    std::string usage() const;
    // The program's name as given to the constructor.
    const std::string& program() const { return name; }

private:
    const Option* find(const std::string& optionName) const;
    bool fail(std::ostream& err, const std::string& message);

    std::string name;
    std::string version;
    std::string operandText;
    std::string summary;
    std::vector<Option> table;
    std::size_t minimumOperands = 0;
    std::size_t maximumOperands = 0;
    std::vector<std::string> givenOperands;
    int code = 0;
};

// The last part of a program's path (argv[0]): "zeph-check" for "/usr/bin/zeph-check".
std::string programName(const char* path, const std::string& fallback);

} // namespace zeph
