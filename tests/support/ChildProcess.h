#pragma once

#include <functional>
#include <string>

namespace zeph {

// Runs `body` in a child process of its own that is ended by SIGALRM after `seconds`, for code
// that could hang (a pipe opened for reading or writing) or be ended by a signal (a file size
// limit's SIGXFSZ). `body` returns "" when all went as expected, else what went wrong. The
// result: "" on success; else what the child reported, "ended by signal N" or "timed out".
std::string runInChild(unsigned seconds, const std::function<std::string()>& body);

} // namespace zeph
