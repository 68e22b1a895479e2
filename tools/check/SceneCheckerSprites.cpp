// Sprites and sprite sheets: the sheet's cells decide which indices and frames exist.

#include "tools/check/SceneCheckerParts.h"

#include <cmath>

namespace zeph {

using namespace checker;
using keytable::KeySpec;
using keytable::Range;
using keytable::ValueKind;

// A sprite sheet file, or the inline "sheet" of a sprite.
void SceneChecker::checkSheet(const Scope& scope, const Json::Value& sheet) {
    const std::vector<const KeySpec*> keys = groupKeys("sheet");
    checkKeys(scope, sheet, keys, nullptr);
}

// Counted so that an index or an animation frame past the last cell can be reported.
int SceneChecker::sheetCellCount(const Json::Value& sheet) {
    const Json::Value* root = &sheet;
    if (sheet.isString()) {
        std::string failure;
        const Source* source = loadSource(sheet.asString(), failure);
        if (source == nullptr) {
            return -1;
        }
        root = &source->root;
    }
    if (!root->isObject()) {
        return -1;
    }
    const Json::Value* sprites = jsonread::member(*root, "sprites");
    return sprites != nullptr && sprites->isArray() ? static_cast<int>(sprites->size()) : 0;
}

// A node's "sprite": the keys the reader ignores beside "texture", and the animation and cell
// it starts with, which must exist.
void SceneChecker::checkSprite(const Scope& scope, const Json::Value& sprite,
                               const NodeContext& node) {
    if (sprite.isMember("texture")) {
        for (const char* ignored : {"sheet", "index", "animations", "animation"}) {
            if (sprite.isMember(ignored)) {
                reportKey(Scope{scope.source, memberPath(scope.path, ignored), scope.pixelToMeter},
                          sprite[ignored],
                          std::string("\"") + ignored + "\" is ignored when \"texture\" is given");
            }
        }
        return;
    }
    if (sprite.isMember("rect")) {
        reportKey(Scope{scope.source, memberPath(scope.path, "rect"), scope.pixelToMeter},
                  sprite["rect"], "\"rect\" is only read together with \"texture\"");
    }
    const Json::Value* animation = jsonread::member(sprite, "animation");
    if (animation != nullptr && animation == node.animation && animation->isString() &&
        node.sheetCells > 0 && node.animations.count(animation->asString()) == 0) {
        const std::vector<std::string> names(node.animations.begin(), node.animations.end());
        const std::string near = nearestName(animation->asString(), names);
        report(Scope{scope.source, memberPath(scope.path, "animation"), scope.pixelToMeter},
               *animation,
               "animation " + inQuotes(animation->asString()) + " is not among the sprite's " +
                   (names.empty() ? std::string("animations (it has none)")
                                  : "animations " + quotedList(names)) +
                   (near.empty() ? "" : ", did you mean " + inQuotes(near) + "?"));
    }
    const Json::Value* index = jsonread::member(sprite, "index");
    if (index != nullptr && isWholeNumber(*index) && index->asDouble() >= 0 &&
        node.sheetCells >= 0 && index->asDouble() >= node.sheetCells) {
        report(Scope{scope.source, memberPath(scope.path, "index"), scope.pixelToMeter}, *index,
               "cell " + numberText(index->asDouble()) + " does not exist, the sheet has " +
                   std::to_string(node.sheetCells) + " cells");
    }
}

} // namespace zeph
