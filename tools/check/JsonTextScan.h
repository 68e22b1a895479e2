#pragma once

// Reading JSON text where the parser says too little: keys given twice in one object, the line
// that probably lacks a comma, and why a file could not be opened.

#include <cstddef>
#include <string>
#include <vector>

namespace zeph {

namespace checker {

// A key given twice in one object: JsonCpp keeps the last value.
struct DuplicateKey {
    std::size_t offset;      // of the later key's opening quote
    std::size_t firstOffset; // of the earlier one's
    std::string path;        // of the key
    std::string key;
};

// Scans JSON text (comments allowed) for keys that occur twice in one object. The text has
// parsed already, so the scan only has to follow its structure.
std::vector<DuplicateKey> duplicateKeys(const std::string& text);

// The system's text for `error` met opening `name`; when the file is missing but one exists
// whose name differs only in letter case, that file is named too.
std::string openFailureText(const std::string& name, int error);

// For a parse error at `offset` of `text` where a value or key stands first on its line: the
// number (from 1) of the nearest line above that is not blank, when it ends with a value and no
// comma; else 0.
int lineThatMayLackAComma(const std::string& text, std::size_t offset);

} // namespace checker

} // namespace zeph
