#pragma once

#include "engine/scene/Diagnostics.h"

#include <sstream>
#include <string>
#include <vector>

namespace zeph {

namespace checker {

// Messages the engine writes while the checker builds something with its code (a shape, an
// outline), one string per line, kept from standard error for as long as it lives.
class DiagnosticsCapture {
public:
    DiagnosticsCapture() : previous(diagnostics().rdbuf(buffer.rdbuf())) {}
    ~DiagnosticsCapture() { diagnostics().rdbuf(previous); }
    DiagnosticsCapture(const DiagnosticsCapture&) = delete;
    DiagnosticsCapture& operator=(const DiagnosticsCapture&) = delete;

    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream text(buffer.str());
        std::string line;
        while (std::getline(text, line)) {
            if (!line.empty()) {
                result.push_back(line);
            }
        }
        return result;
    }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

} // namespace checker

} // namespace zeph
