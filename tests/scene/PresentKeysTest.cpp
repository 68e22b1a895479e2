// The one-pass member table finds exactly what a member lookup finds.
#include "engine/scene/PresentKeys.h"
#include "engine/scene/JsonRead.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

using namespace zeph;

namespace {

// Builds {"key0": 0, "key1": 1} for a count of 2; the separator goes before every member but the
// first, so 0 gives an empty object.
std::string objectWithMembers(int count) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        text += (i > 0 ? ", \"key" : "\"key") + std::to_string(i) + "\": " + std::to_string(i);
    }
    return text + "}";
}

// Compares addresses, not values: both lookups must return the same member inside object, or null.
// The inputs include near-identical names, an empty name and values that are not objects. The
// names around the two sizes test the edges: key16 is absent with 16 members but present with 40,
// and key40 is absent from both.
TEST(PresentKeys, FindsWhatAMemberLookupFinds) {
    const std::string objects[] = {
        R"({"type": "box", "width": 20, "height": 20, "density": 1})",
        R"({"": 1, "t": 2, "ty": 3, "typ": 4, "tYpe": 5})",
        R"({"position": null, "angle": false})",
        R"([1, 2, 3])",
        R"(null)",
        R"(7)",
        objectWithMembers(16),
        objectWithMembers(40),
    };
    const char* const keys[] = {"type",  "width",    "",       "t",      "typ",   "tYpe",
                                "angle", "position", "key0",   "key15",  "key16", "key39",
                                "key40", "density",  "height", "missing"};
    for (const std::string& text : objects) {
        const Json::Value object = parseJson(text);
        const PresentKeys present(object);
        for (const char* key : keys) {
            const Json::Value* expected = jsonread::member(object, key);
            EXPECT_EQ(present.find(key), expected) << text << " key '" << key << "'";
            EXPECT_EQ(present.has(key), expected != nullptr) << text << " key '" << key << "'";
        }
    }
}

} // namespace
