#include "engine/scene/JsonFiles.h"

#include "engine/scene/Diagnostics.h"
#include "engine/scene/FileCheck.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <json/reader.h>
#include <ostream>

namespace zeph {

namespace {

// A JSON document's memory is not bounded by its size: every value costs the parser some 170
// bytes however few characters it takes ("[]," is three), so a file well under the size limit
// could take gigabytes. Documents are refused before parsing beyond this many values, which
// is some ten times the largest scene a designer writes by hand.
constexpr std::size_t maxJsonValues = 1000000;

// The number of values and members of a JSON text, counted as the brackets and commas outside
// strings and comments: each container opens with one, and each further element or member
// follows one. Counting stops past `limit`. Malformed text is counted the same way; the parser
// rejects it afterwards.
std::size_t countJsonValues(const std::string& text, std::size_t limit) {
    std::size_t count = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size && count <= limit; ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < size && text[i] != '"'; ++i) {
                if (text[i] == '\\') {
                    ++i;
                }
            }
        } else if (c == '/' && i + 1 < size && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos) {
                break;
            }
        } else if (c == '/' && i + 1 < size && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) {
                break;
            }
            ++i;
        } else if (c == '[' || c == '{' || c == ',') {
            ++count;
        }
    }
    return count;
}

void reportOpenFailure(const std::string& path, int error) {
    diagnostics() << "Could not open config file '" << path << "': " << std::strerror(error)
                  << std::endl;
}

void reportTooLarge(const std::string& path, std::uintmax_t size) {
    diagnostics() << "Config file '" << path << "' is too large (" << size << " bytes, at most "
                  << kMaxJsonFileBytes << ")" << std::endl;
}

// Reads the whole file as text, with one line on the diagnostics stream when it cannot: it is
// missing or unreadable, not a plain file (devices and pipes could block or never end), or
// larger than the limit.
bool readWholeFile(const std::string& path, std::string& text) {
    RegularFile file;
    int error = 0;
    if (!file.open(path, error)) {
        reportOpenFailure(path, error);
        return false;
    }
    if (file.size() > kMaxJsonFileBytes) {
        reportTooLarge(path, file.size());
        return false;
    }
    // One byte past the limit tells a file that grew while it was read.
    if (!file.read(text, kMaxJsonFileBytes + 1, error)) {
        reportOpenFailure(path, error);
        return false;
    }
    if (text.size() > kMaxJsonFileBytes) {
        reportTooLarge(path, text.size());
        return false;
    }
    return true;
}

} // namespace

bool loadJsonFile(const std::string& path, Json::Value& out) {
    std::string text;
    if (!readWholeFile(path, text)) {
        out = Json::Value();
        return false;
    }
    if (countJsonValues(text, maxJsonValues) > maxJsonValues) {
        diagnostics() << "Config file '" << path << "' is too dense (more than " << maxJsonValues
                      << " values)" << std::endl;
        out = Json::Value();
        return false;
    }
    Json::Reader reader;
    bool parsed = false;
    std::string messages;
    try {
        parsed = reader.parse(text, out, true);
        if (!parsed) {
            messages = reader.getFormattedErrorMessages();
        }
    } catch (const Json::Exception& exception) {
        // The reader gives up on absurdly deep nesting by throwing.
        parsed = false;
        messages = exception.what();
        messages += '\n';
    }
    if (parsed) {
        return true;
    }
    out = Json::Value();
    diagnostics() << "Couldn't parse config" << std::endl
                  << messages << std::endl
                  << text << std::endl;
    return false;
}

bool loadJsonObjectFile(const std::string& path, const char* fileKind, Json::Value& out) {
    if (!loadJsonFile(path, out)) {
        return false;
    }
    if (!out.isObject()) {
        diagnostics() << fileKind << " '" << path << "' does not hold an object" << std::endl;
        return false;
    }
    return true;
}

void mergeJson(Json::Value& target, const Json::Value& source) {
    if (!source.isObject()) {
        return;
    }
    if (!target.isObject()) {
        target = Json::Value(Json::objectValue);
    }
    for (const std::string& name : source.getMemberNames()) {
        const Json::Value* incoming = source.find(name.data(), name.data() + name.size());
        if (incoming == nullptr) {
            continue;
        }
        Json::Value& slot = target[name];
        if (slot.isObject()) {
            mergeJson(slot, *incoming);
        } else {
            slot = *incoming;
        }
    }
}

} // namespace zeph
