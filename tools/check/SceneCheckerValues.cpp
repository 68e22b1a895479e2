// One value against its key's description: the JSON type, the bounds of a number and the
// shapes of points, colours and rectangles, with the engine's reading of each when it is not plain.

#include "tools/check/SceneCheckerParts.h"

#include "engine/scene/OriginAlignment.h"

#include <cfloat>
#include <cmath>

namespace zeph {

using namespace checker;
using keytable::KeySpec;
using keytable::Range;
using keytable::ValueKind;

namespace {

// What the engine does with a string outside an Enum key's list, and what the list is called.
struct EnumMeaning {
    // Has to equal the key's `detail` string character for character, order of the names included:
    // "static|dynamic|kinematic" would not match the body entry, and the report would lose its
    // noun and consequence.
    const char* values;
    const char* noun;
    // Goes in parentheses after the unknown name in the report, so it reads as a statement of what
    // the engine does with that value.
    const char* consequence;
};

// Looks up the wording by the whole list of allowed names rather than by the key, so keys with the
// same list share an entry. Null is a normal result for a list without an entry, and the caller
// then falls back to the plain noun "value".
const EnumMeaning* enumMeaning(const std::string& values) {
    static const EnumMeaning meanings[] = {
        {"dynamic|static|kinematic", "body type", "the engine makes the body static"},
        {"revolute|distance|weld", "joint type", "the engine makes no joint"},
        {"box|polygon|circle|edge|chain", "shape type", "the engine skips the shape"},
        {"left|center|right", "alignment", "the text stays left-aligned"},
    };
    for (const EnumMeaning& meaning : meanings) {
        // A comparison of text, not of pointers, because the left side is a std::string.
        if (values == meaning.values) {
            return &meaning;
        }
    }
    return nullptr;
}

// Whether the channels a colour's reader takes (up to four) are all numbers from 0 to 1 and one
// of them is more than 0: a colour written as a graphics program's fractions, where the engine
// reads whole numbers from 0 to 255 ([ 1, 0.5, 0 ] is nearly black to it).
bool looksWrittenFrom0To1(const Json::Value& color) {
    // Set by the first channel above 0. Without it plain black, [ 0, 0, 0 ], and an empty array
    // would count as colours written from 0 to 1.
    bool lit = false;
    for (Json::ArrayIndex i = 0; i < color.size() && i < 4; ++i) {
        // isNumeric comes first because asDouble throws on an array, an object or text. One
        // channel such as 2 or 255 is enough to settle that the colour is on the 0 to 255 scale,
        // and a channel that is no number is left to the per-channel messages of checkColor.
        if (!color[i].isNumeric() || !(color[i].asDouble() >= 0 && color[i].asDouble() <= 1)) {
            return false;
        }
        lit = lit || color[i].asDouble() > 0;
    }
    return lit;
}

// "[ a, b, c ]" from the channels of `color` (up to four), each made by `channel`.
template <typename Channel> std::string channelList(const Json::Value& color, Channel channel) {
    // Calls asDouble without testing the type, so the channels must already be known to be
    // numbers; checkColor calls it only after looksWrittenFrom0To1 has returned true. With
    // truncation as `channel`, [ 1, 0.5, 0 ] becomes "[ 1, 0, 0 ]".
    std::string text;
    for (Json::ArrayIndex i = 0; i < color.size() && i < 4; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(channel(color[i].asDouble()));
    }
    return "[ " + text + " ]";
}

} // namespace

// A number the reader takes: finite, a whole number where one is wanted, and within the key's
// bounds. False when it is reported.
bool SceneChecker::checkNumber(const Scope& scope, const KeySpec& key, const Json::Value& value) {
    const bool whole = key.kind == ValueKind::Integer;
    // Two different mistakes meet here and get different messages: 2.5 for an Integer key is a
    // number of the wrong sort, while text or an array is the wrong JSON type. Past this block
    // asDouble can be called freely.
    if (!value.isNumeric() || (whole && !isWholeNumber(value))) {
        if (value.isNumeric()) {
            report(scope, value, "should be a whole number, not " + numberText(value.asDouble()));
        } else {
            reportWrongType(scope, value, whole ? "a whole number" : "a number");
        }
        return false;
    }
    const double number = value.asDouble();
    // Tested after narrowing to float, since a double can be finite and still too large for one:
    // 1e39 passes as a double but exceeds the float limit of about 3.4e38. Integers skip this test
    // and get their own limits and wording below.
    if (!std::isfinite(static_cast<float>(number)) && !whole) {
        report(scope, value, "number " + numberText(number) + " is out of range");
        return false;
    }
    // The comparison is made in double, which holds every 32-bit integer exactly, so the limits
    // are sharp: 2147483647 passes and 2147483648 is reported.
    if (whole && (number < INT32_MIN || number > INT32_MAX)) {
        report(scope, value, "whole number " + numberText(number) + " is out of range");
        return false;
    }
    if (key.range == Range::NonNegative && number < 0) {
        report(scope, value, "should be at least 0, not " + numberText(number));
        return false;
    }
    // Zero fails here, unlike under NonNegative, where it passes.
    if (key.range == Range::Positive && !(number > 0)) {
        report(scope, value, "should be above 0, not " + numberText(number));
        return false;
    }
    // Applies whatever the key's `range` is, so a key without a lower bound is still held to its
    // maximum. A number equal to the maximum passes.
    if (number > key.maximum) {
        report(scope, value,
               "should be at most " + numberText(key.maximum) + ", not " + numberText(number));
        return false;
    }
    // Each failed test above returns at once, so a value gets at most one report, and true means
    // that it passed them all.
    return true;
}

// [x, y], or {"x", "y"} where the key allows it, with finite numbers; elements past the second
// are not read, which is worth saying.
void SceneChecker::checkPointValue(const Scope& scope, const Json::Value& value, bool allowObject) {
    // An array is accepted whatever `allowObject` says; the flag only decides about the object
    // form.
    if (value.isArray()) {
        // No return after this report: the two elements that are read still get their own checks.
        if (value.size() > 2) {
            report(scope, value,
                   "point has " + std::to_string(value.size()) + " elements, only 2 are read");
        }
        // The size is part of the bound because indexing a const Json::Value past its end yields
        // null, which would be reported as an element of the wrong type that the author never
        // wrote.
        for (Json::ArrayIndex i = 0; i < value.size() && i < 2; ++i) {
            const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
            if (!value[i].isNumeric()) {
                reportWrongType(at, value[i], "a number");
            } else if (!std::isfinite(value[i].asFloat())) {
                // asFloat narrows the number first, so a coordinate such as 1e39 is caught
                // although it is finite as a double.
                report(at, value[i],
                       "number " + numberText(value[i].asDouble()) + " is out of range");
            }
        }
        return;
    }
    if (value.isObject() && allowObject) {
        // Walks the members that are present instead of looking up "x" and "y", which is how a
        // misspelt key comes to light.
        for (const std::string& name : membersInFileOrder(value)) {
            const Scope at{scope.source, memberPath(scope.path, name), scope.pixelToMeter};
            if (name != "x" && name != "y") {
                reportKey(at, value[name],
                          "unknown key " + inQuotes(name) + " in a point, use \"x\" and \"y\"");
            } else if (!value[name].isNumeric()) {
                reportWrongType(at, value[name], "a number");
            } else if (!std::isfinite(value[name].asFloat())) {
                report(at, value[name],
                       "number " + numberText(value[name].asDouble()) + " is out of range");
            }
        }
        return;
    }
    // Reached by text, numbers, booleans and null, and by an object when `allowObject` is false;
    // the message then names only the array form.
    reportWrongType(scope, value,
                    allowObject ? "a point [x, y] or {\"x\", \"y\"}" : "an array [x, y]");
}

// [r, g, b, a] with channels from 0 to 255; a colour written from 0 to 1 is nearly black to
// the engine, so it is pointed out.
void SceneChecker::checkColor(const Scope& scope, const Json::Value& value) {
    if (!value.isArray()) {
        reportWrongType(scope, value, "an array [r, g, b, a]");
        return;
    }
    // The surplus is reported once for the whole colour, and the checks below go on with the first
    // four channels.
    if (value.size() > 4) {
        report(scope, value,
               "colour has " + std::to_string(value.size()) + " elements, only 4 are read");
    }
    // Has to come before the per-channel loop. There [ 1, 0.5, 0 ] would only draw a complaint
    // about 0.5, and [ 1, 1, 1 ] would pass without a word, since ones are valid channels.
    if (looksWrittenFrom0To1(value)) {
        // One line for the whole colour: an error when the engine drops fractions from it, a
        // warning when it takes it as written (ones and zeros).
        bool fractions = false;
        // Decides between error and warning: [ 1, 0.5, 0 ] sets the flag through its second
        // channel, while [ 1, 1, 1 ] leaves it false, because that could be a very dark colour
        // written on purpose.
        for (Json::ArrayIndex i = 0; i < value.size() && i < 4; ++i) {
            fractions = fractions || !isWholeNumber(value[i]);
        }
        // The cast drops the fraction, so 0.5 is shown as 0 and only a full 1 survives as 1.
        const std::string read =
            channelList(value, [](double channel) { return static_cast<int>(channel); });
        // Rounds to the nearest whole channel, halves away from zero: 0.5 * 255 = 127.5 gives 128,
        // so [ 1, 0.5, 0 ] is suggested as "[ 255, 128, 0 ]".
        const std::string meant = channelList(
            value, [](double channel) { return static_cast<int>(std::lround(channel * 255)); });
        const std::string message =
            "colour looks written from 0 to 1, but its channels are whole numbers from 0 to 255: "
            "the engine reads " +
            read +
            ", nearly black or transparent; for the colour meant "
            "write " +
            meant;
        if (fractions) {
            report(scope, value, message);
        } else {
            warn(scope, value, message);
        }
        // Leaving here keeps the fractions from being reported a second time, channel by channel.
        return;
    }
    for (Json::ArrayIndex i = 0; i < value.size() && i < 4; ++i) {
        const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
        const Json::Value& channel = value[i];
        if (!channel.isNumeric()) {
            // The type test leads the chain because the later branches call asDouble. The order
            // also gives each channel a single message: 300.5 is reported as not whole, and not as
            // outside 0 to 255 as well.
            reportWrongType(at, channel, "a whole number from 0 to 255");
        } else if (!isWholeNumber(channel)) {
            report(at, channel,
                   "colour channel " + numberText(channel.asDouble()) +
                       " is not a whole number: channels are whole numbers from 0 to 255");
        } else if (channel.asDouble() < 0 || channel.asDouble() > 255) {
            report(at, channel,
                   "colour channel " + numberText(channel.asDouble()) + " is outside 0 to 255");
        }
    }
}

// [left, top, width, height] or the object with those members, in whole texture pixels.
void SceneChecker::checkRect(const Scope& scope, const Json::Value& value) {
    if (value.isArray()) {
        // A wrong count does not end the check; up to four of the elements present are still
        // tested, so one run shows both kinds of problem.
        if (value.size() != 4) {
            report(scope, value,
                   "rectangle has " + std::to_string(value.size()) +
                       " elements, needs 4: [left, top, width, height]");
        }
        for (Json::ArrayIndex i = 0; i < value.size() && i < 4; ++i) {
            if (!isWholeNumber(value[i])) {
                reportWrongType(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter},
                                value[i], "a whole number");
            }
        }
        return;
    }
    if (value.isObject()) {
        static const std::vector<std::string> names = {"left", "top", "width", "height"};
        for (const std::string& name : membersInFileOrder(value)) {
            const Scope at{scope.source, memberPath(scope.path, name), scope.pixelToMeter};
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                // An empty result means that no allowed name is close enough, and the message then
                // ends without a suggestion.
                const std::string near = nearestName(name, names);
                reportKey(at, value[name],
                          "unknown key " + inQuotes(name) +
                              (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?"));
            } else if (!isWholeNumber(value[name])) {
                reportWrongType(at, value[name], "a whole number");
            }
        }
        return;
    }
    reportWrongType(scope, value, "a rectangle [left, top, width, height]");
}

// One value against its key's description: a table of cases, one per kind of value.
void SceneChecker::checkValue(const Scope& scope, const KeySpec& key, const Json::Value& value,
                              const NodeContext* node) {
    // Every case returns and there is no default, so a ValueKind added without a case here would
    // be accepted without any report. `node` may be null, in which case the checks that need the
    // node's settings are left out: animation frames against the sheet, a body's shapes and the
    // sprite's cross-key rules.
    switch (key.kind) {
    case ValueKind::Boolean:
        if (!value.isBool()) {
            reportWrongType(scope, value, "a boolean");
        }
        return;
    case ValueKind::BooleanOrNumber:
        if (!value.isBool() && !value.isNumeric()) {
            reportWrongType(scope, value, "a boolean or a number");
        }
        return;
    case ValueKind::Number:
    case ValueKind::Integer:
        // The result is dropped because nothing more is checked on a plain number; checkNumber has
        // already reported any problem.
        checkNumber(scope, key, value);
        return;
    case ValueKind::String:
        if (!value.isString()) {
            reportWrongType(scope, value, "a string");
        }
        return;
    case ValueKind::NodeType:
        if (!value.isString()) {
            reportWrongType(scope, value, "a string (a node type)");
        }
        return; // an unknown name is reported with the node
    case ValueKind::Enum: {
        if (!value.isString()) {
            reportWrongType(scope, value, "a string");
            return;
        }
        // `detail` serves twice for an Enum key: split into single names here for the comparison,
        // and taken whole by enumMeaning below to find the wording.
        const std::vector<std::string> values = keytable::enumValues(key);
        const std::string name = value.asString();
        if (std::find(values.begin(), values.end(), name) == values.end()) {
            const std::string near = nearestName(name, values);
            const EnumMeaning* meaning = enumMeaning(key.detail);
            // The message is built from up to three parts. For "left|center|right" the noun is
            // "alignment" and the consequence "the text stays left-aligned"; the end is either the
            // closest name or, when none is close, the full list.
            report(scope, value,
                   std::string("unknown ") + (meaning != nullptr ? meaning->noun : "value") + " " +
                       inQuotes(name) +
                       (meaning != nullptr ? std::string(" (") + meaning->consequence + ")"
                                           : std::string()) +
                       (near.empty() ? ", expected one of " + quotedList(values)
                                     : ", did you mean " + inQuotes(near) + "?"));
        }
        return;
    }
    case ValueKind::Point:
        checkPointValue(scope, value, true);
        return;
    case ValueKind::GhostVertex:
        // Null and an empty array pass without a report. An array with elements does not, although
        // checkPointValue would take it, because this kind wants the object form.
        if (!value.isObject() && !value.isNull() && !(value.isArray() && value.empty())) {
            reportWrongType(scope, value, "an object {\"x\", \"y\"}");
        } else if (value.isObject()) {
            checkPointValue(scope, value, true);
        }
        return;
    case ValueKind::Velocity:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array [x, y, spin]");
            return;
        }
        // Looks at three elements at most and only at those present, so an array without the spin
        // is accepted.
        for (Json::ArrayIndex i = 0; i < value.size() && i < 3; ++i) {
            const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
            if (!value[i].isNumeric()) {
                reportWrongType(at, value[i], "a number");
            }
        }
        return;
    case ValueKind::Rect:
        checkRect(scope, value);
        return;
    case ValueKind::RectList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of rectangles");
            return;
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            // Each rectangle gets a scope with its own index in the path, so a report names the
            // entry and not just the list.
            checkRect(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter},
                      value[i]);
        }
        return;
    case ValueKind::Color:
        checkColor(scope, value);
        return;
    case ValueKind::ColorOrInteger:
        // Numbers must be taken out before checkColor, which would report one as not being an
        // array.
        if (value.isNumeric()) {
            if (!isWholeNumber(value)) {
                reportWrongType(scope, value, "a whole number");
            } else if (key.name == "ambient") {
                // Keeps the lowest 8 bits, so the warning shows the channel that results and not
                // the number written: 300 gives 44 and -1 gives 255.
                const long long n = static_cast<long long>(value.asDouble()) & 0xFF;
                warn(scope, value,
                     "one number n makes the ambient colour (0, 0, n, 0), here (0, 0, " +
                         std::to_string(n) + ", 0), a dim blue; for a grey write [ " +
                         std::to_string(n) + ", " + std::to_string(n) + ", " + std::to_string(n) +
                         " ]");
            }
            return;
        }
        checkColor(scope, value);
        return;
    case ValueKind::Origin:
        // Text is settled completely in this branch, as an alignment name; arrays and objects go
        // on to the point check.
        if (value.isString()) {
            const std::string name = value.asString();
            const auto& names = keytable::originNames();
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                const std::string near = nearestName(name, names);
                report(scope, value,
                       "unknown alignment " + inQuotes(name) + " (the centre is used)" +
                           (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?"));
            }
            return;
        }
        // Tested here although checkPointValue also rejects other types, because its message would
        // mention only a point and not the alignment names.
        if (!value.isArray() && !value.isObject()) {
            reportWrongType(scope, value, "a point or an alignment name");
            return;
        }
        checkPointValue(scope, value, true);
        return;
    case ValueKind::Anchor:
        // Tells a pair of points from a single one by the first element: [ [0, 0], [10, 5] ] is a
        // pair, [ 3, 4 ] is one point. With [ [0, 0], 5 ] the pair is assumed, and the 5 is
        // reported under its own index. Three nested points miss this test and are reported by the
        // point check below.
        if (value.isArray() && value.size() == 2 && value[0].isArray()) {
            for (Json::ArrayIndex i = 0; i < 2; ++i) {
                checkPointValue(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter},
                                value[i], true);
            }
            return;
        }
        checkPointValue(scope, value, true);
        return;
    case ValueKind::PointList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of points");
            return;
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            checkPointValue(Scope{scope.source, elementPath(scope.path, i), scope.pixelToMeter},
                            value[i], true);
        }
        return;
    case ValueKind::IntegerList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of whole numbers");
            return;
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
            // The whole-number test comes first because the frame test below compares the number
            // itself. That second test needs a known sheet: with 8 cells, frames 0 to 7 exist and
            // 8 is reported, with 0 cells every frame is reported, and with -1 none is.
            if (!isWholeNumber(value[i])) {
                reportWrongType(at, value[i], "a whole number");
            } else if (node != nullptr && node->sheetCells >= 0 &&
                       (value[i].asDouble() < 0 || value[i].asDouble() >= node->sheetCells)) {
                report(at, value[i],
                       "frame " + numberText(value[i].asDouble()) +
                           " does not exist, the sheet has " + std::to_string(node->sheetCells) +
                           " cells");
            }
        }
        return;
    case ValueKind::TextureFile:
        checkFileExists(scope, value, "image");
        return;
    case ValueKind::FontFile:
        checkFileExists(scope, value, "font");
        return;
    case ValueKind::SoundFile:
        checkFileExists(scope, value, "sound");
        return;
    case ValueKind::Include:
        return; // followed by checkNode
    case ValueKind::SheetRef:
        if (value.isString()) {
            // Loading is tried only when the file check succeeds, so a missing sheet is not
            // reported again as one that does not load.
            if (checkFileExists(scope, value, "sprite sheet")) {
                std::string failure;
                if (const Source* sheet = loadSource(value.asString(), failure)) {
                    // Problems inside the sheet are reported against the sheet file, with paths
                    // starting at its root, while problems with the reference itself use `scope`,
                    // the place that names the file.
                    const Scope sheetScope{sheet, "", scope.pixelToMeter};
                    // Catches a reference to the wrong sort of file before its keys are compared
                    // with the sheet's, which would say less about the real mistake. isObject has
                    // to stay in front, since isMember throws on an array or a plain value.
                    if (sheet->root.isObject() && !sheet->root.isMember("sprites") &&
                        (sheet->root.isMember("type") || sheet->root.isMember("children"))) {
                        report(scope, value,
                               "sprite sheet " + inQuotes(value.asString()) +
                                   " is a node description, not a sprite sheet");
                    } else if (sheet->root.isObject()) {
                        checkSheet(sheetScope, sheet->root);
                    } else {
                        reportWrongType(sheetScope, sheet->root, "an object (a sprite sheet)");
                    }
                } else {
                    report(scope, value,
                           "sprite sheet " + inQuotes(value.asString()) +
                               " does not load: " + failure);
                }
            }
        } else if (value.isObject()) {
            // An inline sheet stands in the same file as the sprite, so the current scope is kept
            // and its problems are reported there.
            checkSheet(scope, value);
        } else {
            reportWrongType(scope, value, "a file name or an object");
        }
        return;
    case ValueKind::ParticleConfig:
        checkParticleConfig(scope, value);
        return;
    case ValueKind::Object: {
        if (!value.isObject()) {
            reportWrongType(scope, value, "an object");
            return;
        }
        // For an Object key `detail` is the name of a key group. It must exist in the key table,
        // because groupKeys uses the result of findGroup without testing it.
        const std::vector<const KeySpec*> keys = groupKeys(key.detail);
        checkKeys(scope, value, keys, node);
        // Shapes are handled here and not in the ObjectList case because checkShapes takes the
        // node's context. Only an array is passed on; anything else is a wrong type, which the
        // ObjectList case reports.
        if (key.detail == "body" && node != nullptr) {
            if (const Json::Value* shapes = jsonread::member(value, "shapes")) {
                if (shapes->isArray()) {
                    checkShapes(
                        Scope{scope.source, memberPath(scope.path, "shapes"), scope.pixelToMeter},
                        *shapes, *node);
                }
            }
        }
        // Runs after the single keys, for rules that span several of them, such as "texture"
        // making "sheet" ignored or "index" lying past the sheet's last cell.
        if (key.detail == "sprite" && node != nullptr) {
            checkSprite(scope, value, *node);
        }
        return;
    }
    case ValueKind::ObjectList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of objects");
        }
        return; // "shapes" are checked with their body
    case ValueKind::ObjectMap: {
        if (!value.isObject()) {
            reportWrongType(scope, value, "an object");
            return;
        }
        const std::vector<const KeySpec*> keys = groupKeys(key.detail);
        // The member names are free, chosen by the scene's author, so none is reported as unknown;
        // `keys` describes what stands inside each member.
        for (const std::string& name : membersInFileOrder(value)) {
            const Scope at{scope.source, memberPath(scope.path, name), scope.pixelToMeter};
            const Json::Value& member = value[name];
            if (!member.isObject()) {
                reportWrongType(at, member, "an object");
                // Skips only this member, since the isMember call below needs an object; the
                // remaining ones are still checked.
                continue;
            }
            checkKeys(at, member, keys, node);
            if (!member.isMember("frames")) {
                report(at, member, "animation has no \"frames\"");
            }
        }
        return;
    }
    case ValueKind::NodeList:
        checkNodeList(scope, value);
        return;
    case ValueKind::SpawnTable:
        checkSpawnTable(scope, value, false);
        return;
    case ValueKind::FileList:
        if (!value.isArray()) {
            reportWrongType(scope, value, "an array of file names");
            return;
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            const Scope at{scope.source, elementPath(scope.path, i), scope.pixelToMeter};
            if (!value[i].isString()) {
                reportWrongType(at, value[i], "a file name");
            } else if (!value[i].asString().empty()) {
                // Reached only for text that is not empty; an empty entry is passed over without a
                // report.
                checkObjectFile(at, value[i], true);
            }
        }
        return;
    }
}

} // namespace zeph
