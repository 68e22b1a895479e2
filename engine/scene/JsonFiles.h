#pragma once

#include <cstdint>
#include <json/value.h>
#include <string>

namespace zeph {

// Scene files are a few kilobytes; anything near this is a mistake or an attack, and reading
// it whole would take the machine's memory.
constexpr std::uintmax_t kMaxJsonFileBytes = std::uintmax_t{64} * 1024 * 1024;

// Parses the JSON file at `path` (comments allowed) into `out`. On failure prints what went
// wrong on standard error (the system's error text, or the parser's messages followed by the
// file's content) and returns false. Files beyond 64 MiB, and documents of more than a million
// values (which would take the parser's memory whatever their size), are refused unparsed with
// one line.
bool loadJsonFile(const std::string& path, Json::Value& out);

// loadJsonFile for a file that must hold an object (a scene, a node, an object to place): any
// other document is refused with "<fileKind> '<path>' does not hold an object" ("Scene file",
// "Object file").
bool loadJsonObjectFile(const std::string& path, const char* fileKind, Json::Value& out);

// Writes the members of `source` over `target`: members that are objects on both sides are
// merged key by key, everything else is replaced whole. A `source` that is not an object
// changes nothing; a `target` that is not an object becomes one.
void mergeJson(Json::Value& target, const Json::Value& source);

} // namespace zeph
