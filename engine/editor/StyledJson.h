#pragma once

#include <json/value.h>
#include <string>

namespace zeph {

// `value` as JsonCpp's StyledWriter lays it out (indentation of 3 blanks, members sorted,
// short arrays on one line, a line end after the last line), with every real number printed
// as "%.17g" prints it: StyledWriter adds ".0" to whole numbers (11.0, -0.0), and this takes
// it away again (11, -0), so that files keep the form they have always had.
std::string styledJson(const Json::Value& value);

} // namespace zeph
