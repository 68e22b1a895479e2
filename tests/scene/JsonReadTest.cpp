/*
 * Feeds small JSON texts, and arrays built in code, to the readers in `jsonread` and checks both
 * what they return and what they print. Most tests walk a table of cases, with a new StderrCapture
 * per case so that one case's messages cannot leak into the next. Together the cases separate two
 * kinds of bad input: a missing element takes the default silently, while a present element of the
 * wrong type may also cost a printed line, depending on the reader.
 */
#include "engine/scene/JsonRead.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

using namespace zeph;

namespace {

using namespace jsonread;

// An absent key and a value of the wrong type both give nullopt, and only the message tells them
// apart. Inside a point the fallback is per coordinate: `["a", 6]` reports the first, leaves it 0
// and still takes 6.
TEST(JsonRead, PointMember) {
    struct Case {
        const char* object;
        std::optional<sf::Vector2f> point;
        const char* message;
    };
    const Case cases[] = {
        {R"({})", std::nullopt, ""},
        {R"({"size": [1, 2]})", sf::Vector2f(1, 2), ""},
        {R"({"size": {"y": 3}})", sf::Vector2f(0, 3), ""},
        {R"({"size": [4]})", sf::Vector2f(4, 0), ""},
        {R"({"size": 5})", std::nullopt,
         "Key 'size' should be an array or object, using the default\n"},
        {R"({"size": ["a", 6]})", sf::Vector2f(0, 6),
         "Key 'size' should be a number, using the default\n"},
    };
    for (const Case& c : cases) {
        StderrCapture capture;
        EXPECT_EQ(readPointMember(parseJson(c.object), "size"), c.point) << c.object;
        EXPECT_EQ(capture.text(), c.message) << c.object;
    }
}

// Arrays made in code may skip indices; a hole reads as null, as indexing the array gives.
TEST(JsonRead, PointsFromArraysWithHoles) {
    struct Case {
        std::vector<Json::ArrayIndex> indices; // each set to its index + 1
        sf::Vector2f point;
        const char* message;
    };
    // One line is printed per hole among the first two indices. Setting only index 2 leaves 0 and
    // 1 null, so both coordinates fall back and the line appears twice.
    const char* wrong = "Key 'p' should be a number, using the default\n";
    const Case cases[] = {
        {{0, 1}, {1, 2}, ""},
        {{0, 1, 2}, {1, 2}, ""},
        {{1}, {-1, 2}, wrong},
        {{0, 3}, {1, -2}, wrong},
        {{2},
         {-1, -2},
         "Key 'p' should be a number, using the default\n"
         "Key 'p' should be a number, using the default\n"},
    };
    for (const Case& c : cases) {
        Json::Value array(Json::arrayValue);
        for (Json::ArrayIndex index : c.indices) {
            array[index] = index + 1;
        }
        StderrCapture capture;
        // The defaults are negative because stored values are index + 1 and so positive; a
        // coordinate taken from the wrong source shows at once.
        EXPECT_EQ(readPoint(array, "p", {-1, -2}), c.point) << array.toStyledString();
        EXPECT_EQ(capture.text(), c.message) << array.toStyledString();
    }
}

TEST(JsonRead, PointListStopsAtTheFirstElementThatIsNoPoint) {
    std::vector<sf::Vector2f> taken;
    const auto take = [&taken](sf::Vector2f point) {
        taken.push_back(point);
        return true;
    };
    // The result is the index of the offending element: 7 sits at index 2. The points before it
    // have already been handed to `take`, and `[9, 9]` after it is not.
    EXPECT_EQ(readPointList(parseJson(R"([[1, 2], {"x": 3}, 7, [9, 9]])"), "points", take), 2u);
    EXPECT_EQ(taken, (std::vector<sf::Vector2f>{{1, 2}, {3, 0}}));

    taken.clear();
    EXPECT_EQ(readPointList(parseJson(R"([[1, 2], [3, 4]])"), "points", take), std::nullopt);
    EXPECT_EQ(taken.size(), 2u);

    // `take` refusing a point ends the reading before any later element is looked at.
    int calls = 0;
    // The first call makes `calls` 1, and 1 < 1 is false, so `take` refuses at once. Had reading
    // gone on, the 5 would have given index 2 instead of nullopt.
    EXPECT_EQ(readPointList(parseJson(R"([[1, 2], [3, 4], 5])"), "points",
                            [&calls](sf::Vector2f) { return ++calls < 1; }),
              std::nullopt);
    EXPECT_EQ(calls, 1);
}

// This reader prints nothing even on failure; the bool carries the outcome. Missing sides become
// 0, fractions are cut (2.9 gives 2), and a value that is neither array nor object still counts as
// success with an empty rectangle.
TEST(JsonRead, Rectangles) {
    struct Case {
        const char* value;
        bool numbers;
        sf::IntRect rect;
    };
    const Case cases[] = {
        {"[1, 2, 3, 4]", true, {1, 2, 3, 4}},
        {"[1, 2.9]", true, {1, 2, 0, 0}},
        {R"({"left": 5, "height": 8})", true, {5, 0, 0, 8}},
        {"7", true, {}},
        {R"([1, "2", 3, 4])", false, {}},
        {R"({"width": true})", false, {}},
    };
    for (const Case& c : cases) {
        StderrCapture capture;
        // Starting from nines exposes a side that the reader forgot to reset to 0.
        sf::IntRect rect(9, 9, 9, 9);
        EXPECT_EQ(readRect(parseJson(c.value), rect), c.numbers) << c.value;
        if (c.numbers) {
            EXPECT_EQ(rect, c.rect) << c.value;
        }
        EXPECT_EQ(capture.text(), "") << c.value;
    }
}

TEST(JsonRead, Cells) {
    const Json::Value cells = parseJson(R"([[0, 0, 1, 1], [], null])");
    // The result points into `cells` itself, not at a copy, so it is compared by address and is
    // valid only while the array lives unchanged.
    EXPECT_EQ(cellAt(cells, Json::Value(0)), &cells[0]);
    EXPECT_EQ(cellAt(cells, Json::Value(1.9)), &cells[1]);
    EXPECT_EQ(cellAt(cells, Json::Value(-0.5)), &cells[0]) << "truncated towards zero";
    EXPECT_EQ(cellAt(cells, Json::Value(-1)), nullptr);
    EXPECT_EQ(cellAt(cells, Json::Value(3)), nullptr);
    EXPECT_EQ(cellAt(cells, Json::Value("0")), nullptr);
    EXPECT_EQ(cellAt(Json::Value(Json::objectValue), Json::Value(0)), nullptr);
    EXPECT_FALSE(isEmptyCell(cells[0]));
    EXPECT_TRUE(isEmptyCell(cells[1]));
    EXPECT_TRUE(isEmptyCell(cells[2]));
    EXPECT_TRUE(isEmptyCell(Json::Value(Json::objectValue)));
}

// Components wrap modulo 256 instead of being clamped: 257 becomes 1 and -1 becomes 255.
// Components the array lacks come from `missing`, as the blue 30 does in that case.
TEST(JsonRead, Colours) {
    const sf::Color missing(10, 20, 30, 255);
    struct Case {
        const char* value;
        sf::Color color;
        const char* message;
    };
    const Case cases[] = {
        {"[255, 0, 0]", sf::Color(255, 0, 0, 255), ""},
        {"[1, 2, 3, 4]", sf::Color(1, 2, 3, 4), ""},
        {"[257, -1]", sf::Color(1, 255, 30, 255), ""},
        {"[]", missing, ""},
        {R"("red")", missing, ""},
        {R"([1, "x"])", sf::Color(1, 20, 30, 255),
         "Key 'color' should be a whole number, using the default\n"},
    };
    for (const Case& c : cases) {
        StderrCapture capture;
        EXPECT_EQ(readColor(parseJson(c.value), "color", missing), c.color) << c.value;
        EXPECT_EQ(capture.text(), c.message) << c.value;
    }
}

} // namespace
