/*
 * Works on the raw characters of JSON text, and on file names, to explain what a parser's own
 * result leaves out. One scan keeps a stack of open objects and arrays and finds repeated keys
 * with their paths. Another starts at a parse error's offset and walks back over blank and
 * comment-only lines to judge how the line above ends. The third part turns a system error number
 * into text and, for a missing file, searches folder by folder for a name in other letter case.
 * The functions share no state, so they can be called in any order. Offsets count from 0, lines
 * from 1.
 */
#include "tools/check/JsonTextScan.h"

#include "tools/check/CheckText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <json/value.h>
#include <map>

namespace zeph {

namespace checker {

// In {"a": 1, "a": 2} the first key's quote is at offset 1 and the second's at 9, so the one entry
// returned has offset 9 and firstOffset 1.
std::vector<DuplicateKey> duplicateKeys(const std::string& text) {
    struct Frame {
        bool object;
        std::string path;
        std::map<std::string, std::size_t> keys;
        std::string key; // the member whose value comes next
        Json::ArrayIndex index = 0;
        // Tells a key from a string value: true after '{' and after each comma, false once the key
        // has been read. Arrays don't consult it.
        bool expectKey = true;
    };
    std::vector<Frame> stack;
    std::vector<DuplicateKey> found;
    // Path of the value about to start, taken from the innermost open frame; the root has the
    // empty path.
    auto valuePath = [&]() -> std::string {
        if (stack.empty()) {
            return "";
        }
        const Frame& top = stack.back();
        return top.object ? memberPath(top.path, top.key) : elementPath(top.path, top.index);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Comments are skipped whole, since a quote or bracket inside one would upset the stack.
        // One without an end runs to the end of the text.
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const std::size_t end = text.find('\n', i);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (c == '"') {
            const std::size_t start = i;
            std::string content;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    content += text[i];
                    ++i;
                }
                content += text[i];
            }
            ++i;
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                Frame& top = stack.back();
                const auto known = top.keys.find(content);
                if (known != top.keys.end()) {
                    found.push_back({start, known->second, memberPath(top.path, content), content});
                    known->second = start;
                } else {
                    top.keys.emplace(content, start);
                }
                top.key = content;
                top.expectKey = false;
            }
        } else if (c == '{' || c == '[') {
            // The path has to be worked out before the push, because valuePath() reads the
            // enclosing frame.
            std::string path = valuePath();
            stack.push_back(Frame{c == '{', std::move(path), {}, "", 0, true});
            ++i;
        } else if (c == '}' || c == ']') {
            if (!stack.empty()) {
                stack.pop_back();
            }
            ++i;
        } else if (c == ',') {
            if (!stack.empty()) {
                if (stack.back().object) {
                    stack.back().expectKey = true;
                } else {
                    ++stack.back().index;
                }
            }
            ++i;
        } else {
            ++i;
        }
    }
    return found;
}

namespace {

// The file `name` that is missing would name if letter case did not count (a scene written on a
// system whose file names ignore case), spelt as it exists; "" when there is none.
std::string sameNameButForCase(const std::string& name) {
    namespace fs = std::filesystem;
    // Resolves the name one component at a time. An exact match is preferred; only where it fails
    // is the folder listed and compared in lower case. A component with no match at all ends the
    // search with "".
    const fs::path wanted(name);
    fs::path found = wanted.root_path();
    std::error_code error;
    for (const fs::path& part : wanted.relative_path()) {
        const fs::path exact = found / part;
        if (fs::exists(exact, error)) {
            found = exact;
            continue;
        }
        // An empty path cannot be listed, so a relative name starts in the current folder; `found`
        // itself stays empty and the result gets no "./" in front.
        const fs::path folder = found.empty() ? fs::path(".") : found;
        const std::string lower = lowerCase(part.string());
        fs::path match;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (lowerCase(it->path().filename().string()) == lower) {
                match = it->path().filename();
                break;
            }
        }
        if (match.empty()) {
            return std::string();
        }
        found /= match;
    }
    return found.generic_string() != wanted.generic_string() ? found.generic_string()
                                                             : std::string();
}

// The last character of `line` that is not blank and not in a "//" comment, or '\0'.
char lastCodeCharacter(const std::string& line) {
    // For a line such as "a": "b//c", // note the first slashes lie inside a string and are passed
    // over, the second pair cuts the line, and the answer is the comma.
    std::size_t end = line.size();
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (inString && line[i] == '\\') {
            ++i;
        } else if (line[i] == '"') {
            inString = !inString;
        } else if (!inString && line.compare(i, 2, "//") == 0) {
            end = i;
            break;
        }
    }
    while (end > 0 && std::isspace(static_cast<unsigned char>(line[end - 1]))) {
        --end;
    }
    return end > 0 ? line[end - 1] : '\0';
}

} // namespace

// The folders are searched only for ENOENT; other errors keep the system's text alone.
std::string openFailureText(const std::string& name, int error) {
    std::string text = std::strerror(error);
    if (error == ENOENT && !name.empty()) {
        const std::string existing = sameNameButForCase(name);
        if (!existing.empty()) {
            text += "; there is " + inQuotes(existing) + ", whose name differs only in letter case";
        }
    }
    return text;
}

// A comma missing at the end of a line shows only where the parser meets the next line's first
// token (a closing bracket there means something else is missing).
int lineThatMayLackAComma(const std::string& text, std::size_t offset) {
    if (offset >= text.size() || text[offset] == '}' || text[offset] == ']') {
        return 0;
    }
    // Steps back over the indentation; the token must be the first on its line, or the line above
    // has no bearing on the error.
    std::size_t start = offset;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) {
        --start;
    }
    if (start == 0 || text[start - 1] != '\n') {
        return 0;
    }
    // Take three lines holding {, then "a": 1, then "b": 2}, with the error at offset 9, the quote
    // of "b". Two newlines come before it, so the line above is 2; it ends in 1, a value, and 2 is
    // returned.
    int line = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(start),
                                           '\n')); // the line above, from 1
    std::size_t lineEnd = start - 1;
    while (line > 0) {
        // The search starts before the newline that ends this line, so it finds the one that ends
        // the line before.
        const std::size_t lineStart = text.rfind('\n', lineEnd == 0 ? 0 : lineEnd - 1);
        const std::size_t from = lineStart == std::string::npos || lineEnd == 0 ? 0 : lineStart + 1;
        const char last = lastCodeCharacter(text.substr(from, lineEnd - from));
        if (last != '\0') {
            // Letters and digits cover numbers as well as true, false and null. A comma, colon or
            // opening bracket means that no comma is missing there.
            const bool endsAValue = last == '"' || last == '}' || last == ']' ||
                                    std::isalnum(static_cast<unsigned char>(last)) || last == '.';
            return endsAValue ? line : 0;
        }
        if (from == 0) {
            return 0;
        }
        // Nothing but blanks or a comment on this line, so the one above it is tried.
        lineEnd = from - 1;
        --line;
    }
    return 0;
}

} // namespace checker

} // namespace zeph
