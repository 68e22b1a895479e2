#include "engine/editor/StyledJson.h"

#include <cctype>
#include <json/writer.h>

namespace zeph {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// True when the ".0" at `dot` was appended by the writer: it follows a digit and ends the
// number. "%.17g" never prints a fraction ending in 0, so no other ".0" can end a number.
bool isAppendedZeroFraction(const std::string& text, std::size_t dot) {
    if (dot == 0 || dot + 1 >= text.size() || text[dot + 1] != '0' || !isDigit(text[dot - 1])) {
        return false;
    }
    const std::size_t after = dot + 2;
    return after == text.size() ||
           (!isDigit(text[after]) && text[after] != 'e' && text[after] != 'E');
}

// Copies `styled`, leaving out the ".0" the writer appended to whole numbers. Text inside
// strings is copied unchanged.
std::string withoutAppendedZeroFractions(const std::string& styled) {
    std::string result;
    result.reserve(styled.size());
    bool inString = false;
    for (std::size_t i = 0; i < styled.size(); ++i) {
        const char c = styled[i];
        if (inString) {
            result += c;
            if (c == '\\' && i + 1 < styled.size()) {
                result += styled[++i];
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
            result += c;
        } else if (c == '.' && isAppendedZeroFraction(styled, i)) {
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

std::string styledJson(const Json::Value& value) {
    Json::StyledWriter writer;
    return withoutAppendedZeroFractions(writer.write(value));
}

} // namespace zeph
