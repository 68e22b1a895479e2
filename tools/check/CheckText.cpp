/*
 * Formats values, names and paths for the checker's messages, and suggests a name for one that was
 * not recognised. The formatting helpers are independent of each other and keep no state.
 * nearestName tries the edit distance to every candidate first and falls back to a common start.
 */
#include "tools/check/CheckText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace zeph {

namespace checker {

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

std::string jsonTypeName(const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue:
        return "null";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return "a number";
    case Json::stringValue:
        return "a string";
    case Json::booleanValue:
        return "a boolean";
    case Json::arrayValue:
        return "an array";
    case Json::objectValue:
        return "an object";
    }
    return "a value";
}

std::string memberPath(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string elementPath(const std::string& path, Json::ArrayIndex index) {
    return path + "[" + std::to_string(index) + "]";
}

bool isWholeNumber(const Json::Value& value) {
    // The second half takes whole numbers beyond the 64-bit range, such as 1e300. Type is tested
    // before asDouble, which throws for an object, and isfinite refuses infinity, which equals its
    // own trunc.
    return value.isIntegral() ||
           (value.isNumeric() && std::trunc(value.asDouble()) == value.asDouble() &&
            std::isfinite(value.asDouble()));
}

// Member names in the order they stand in the file, so problems come out in reading order.
std::vector<std::string> membersInFileOrder(const Json::Value& object) {
    std::vector<std::string> names = object.getMemberNames();
    // JsonCpp returns the names sorted by name. Members with equal offsets, as in a value built in
    // code, keep that order because the sort is stable.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return object[a].getOffsetStart() < object[b].getOffsetStart();
    });
    return names;
}

std::string plural(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string numberText(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string quotedList(const std::vector<std::string>& values) {
    std::string list;
    for (const std::string& value : values) {
        list += (list.empty() ? "" : ", ") + inQuotes(value);
    }
    return list;
}

} // namespace checker

using checker::lowerCase;

std::size_t editDistance(const std::string& a, const std::string& b) {
    // One row of the distance table is enough: after round i, row[j] is the distance from the
    // first i characters of `a` to the first j of `b`. `diagonal` saves the entry up and to the
    // left before it is overwritten. Two swapped letters cost 2: "scael" to "scale".
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string nearestName(const std::string& name, const std::vector<std::string>& candidates) {
    std::string best;
    std::size_t bestDistance = SIZE_MAX;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = editDistance(name, candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    // A name of 9 letters may differ by 3, one of 3 letters by 2. The second test refuses a match
    // that changes as many letters as the name has, and so also an empty name. Among equally near
    // candidates the first wins.
    const std::size_t allowed = std::max<std::size_t>(2, name.size() / 3);
    if (bestDistance <= allowed && bestDistance < name.size()) {
        return best;
    }
    // A name cut short ("particles" for "particlesystem"), when only one candidate starts so.
    std::string prefixed;
    if (name.size() >= 4) {
        for (const std::string& candidate : candidates) {
            if (lowerCase(candidate).rfind(lowerCase(name), 0) == 0) {
                // A second candidate with the same start makes the name ambiguous, so nothing is
                // suggested.
                if (!prefixed.empty()) {
                    return std::string();
                }
                prefixed = candidate;
            }
        }
    }
    return prefixed;
}

} // namespace zeph
