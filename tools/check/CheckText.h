#pragma once

// Small text helpers the scene checker builds its messages and JSON paths with.

#include <json/value.h>
#include <string>
#include <vector>

namespace zeph {

namespace checker {

std::string inQuotes(const std::string& text);
// "a number", "an object"...: the JSON type of `value` as a message names it.
std::string jsonTypeName(const Json::Value& value);
// The path of member `key` of the value at `path` ("body.shapes"), or of element `index`.
std::string memberPath(const std::string& path, const std::string& key);
std::string elementPath(const std::string& path, Json::ArrayIndex index);
// A number without a fractional part, however JsonCpp stored it.
bool isWholeNumber(const Json::Value& value);
// Member names in the order they stand in the file, so problems come out in reading order.
std::vector<std::string> membersInFileOrder(const Json::Value& object);
// "1 point", "3 points".
std::string plural(std::size_t count, const char* noun);
// `value` as a stream writes it: 0.5, 80, 1e+06.
std::string numberText(double value);
std::string lowerCase(std::string text);
// "\"a\", \"b\"".
std::string quotedList(const std::vector<std::string>& values);

} // namespace checker

// Edit distance between two names, for suggestions.
std::size_t editDistance(const std::string& a, const std::string& b);
// The candidate nearest to `name`, when it is near enough to be a likely misspelling.
std::string nearestName(const std::string& name, const std::vector<std::string>& candidates);

} // namespace zeph
