/*
 * Checks the exact text that styledJson gives for small documents: reals in an array are printed
 * with up to 17 significant digits, while integers and the contents of strings are left alone.
 */
#include "engine/editor/StyledJson.h"

#include <gtest/gtest.h>

using namespace zeph;

namespace {

// Each value alone in an array, so that the writer lays it out as [ value ].
TEST(StyledJson, RealsArePrintedAsPercent17g) {
    // 17 digits round-trip a double, so 10.05 shows its stored error. 1e16 has exactly 17 digits
    // and stays plain; 1e17 needs 18 and switches to an exponent.
    const struct {
        double value;
        const char* printed;
    } cases[] = {
        {11.0, "11"},
        {-4.0, "-4"},
        {-0.0, "-0"},
        {0.0, "0"},
        {345.0, "345"},
        {0.5, "0.5"},
        {10.05, "10.050000000000001"},
        {static_cast<float>(15.000001), "15.000000953674316"},
        {1e16, "10000000000000000"},
        {1e17, "1e+17"},
        {-2.5e-7, "-2.4999999999999999e-07"},
    };
    for (const auto& test : cases) {
        Json::Value array(Json::arrayValue);
        array.append(test.value);
        EXPECT_EQ(styledJson(array), std::string("[ ") + test.printed + " ]\n") << test.printed;
    }
}

TEST(StyledJson, IntegersAndStringsAreLeftAsTheWriterPrintsThem) {
    Json::Value object(Json::objectValue);
    // Number-like text after a letter, an escaped quote and an escaped backslash must not be
    // mistaken for a real.
    object["b"] = "x1.0 \"2.0\" \\3.0";
    object["a"] = 10;
    object["c.0"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(styledJson(object), "{\n"
                                  "   \"a\" : 10,\n"
                                  "   \"b\" : \"x1.0 \\\"2.0\\\" \\\\3.0\",\n"
                                  "   \"c.0\" : []\n"
                                  "}\n");
}

} // namespace
