#pragma once

#include <string>

namespace zeph {

// The format reference (Markdown) and the JSON Schema, both generated from the key table.
std::string formatReference();
std::string formatSchema();

// Writes scene-format.md and scene.schema.json into `directory` (which must exist). False,
// with a line on the diagnostics stream, when a file cannot be written.
bool writeFormatDocs(const std::string& directory);

} // namespace zeph
