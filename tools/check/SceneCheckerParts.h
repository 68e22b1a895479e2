#pragma once

// The scene checker's private pieces, shared by the files its work is split into (one per
// concern: files and problems, nodes, values, sprites, bodies, whole-node rules).

#include "engine/scene/JsonRead.h"
#include "engine/scene/ShapeBuilder.h"
#include "engine/scene/Units.h"
#include "tools/check/CheckText.h"
#include "tools/check/SceneChecker.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zeph {

namespace checker {

// The keys of the key table's group `name`, in table order.
inline std::vector<const keytable::KeySpec*> groupKeys(const std::string& name) {
    std::vector<const keytable::KeySpec*> keys;
    for (const keytable::KeySpec& key : keytable::findGroup(name)->keys) {
        keys.push_back(&key);
    }
    return keys;
}

} // namespace checker

// One file as read: its text (for line and column numbers) and its parsed root.
struct SceneChecker::Source {
    std::string name;
    std::string text;
    Json::Value root;
    std::vector<std::size_t> lineStarts;

    void position(std::size_t offset, int& line, int& column) const {
        const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        const std::size_t index = static_cast<std::size_t>(after - lineStarts.begin()) - 1;
        line = static_cast<int>(index) + 1;
        column = static_cast<int>(offset - lineStarts[index]) + 1;
    }

    // The offset of the quoted key whose value starts at `valueOffset`.
    std::size_t keyOffset(std::size_t valueOffset) const {
        std::size_t i = std::min(valueOffset, text.size());
        auto skipSpace = [&] {
            while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1]))) {
                --i;
            }
        };
        skipSpace();
        if (i == 0 || text[i - 1] != ':') {
            return valueOffset;
        }
        --i;
        skipSpace();
        if (i == 0 || text[i - 1] != '"') {
            return valueOffset;
        }
        --i;
        while (i > 0) {
            --i;
            if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) {
                return i;
            }
        }
        return valueOffset;
    }
};

// What the parts of one node description share: its type and the settings that cross from
// the included description to the including one.
struct SceneChecker::NodeContext {
    const keytable::NodeTypeSpec* type = nullptr;
    float pixelToMeter = kDefaultPixelToMeter;
    bool flipped = false;
    bool dynamicBody = true;
    bool fixedRotation = false;
    int sheetCells = -1;                    // cells of the sprite's sheet, -1 when unknown
    std::set<std::string> animations;       // names in the merged "animations"
    const Json::Value* animation = nullptr; // the "animation" the loader reads, if any
};

struct SceneChecker::NodeParts {
    const Json::Value* own;
    const Json::Value* base; // null without an include
    Scope ownScope;
    Scope baseScope;

    // The value the loader reads for `key` (the own one wins), and where it stands.
    const Json::Value* find(const char* key, Scope& where) const {
        if (const Json::Value* value = jsonread::member(*own, key)) {
            where = Scope{ownScope.source, checker::memberPath(ownScope.path, key),
                          ownScope.pixelToMeter};
            return value;
        }
        if (base != nullptr) {
            if (const Json::Value* value = jsonread::member(*base, key)) {
                where = Scope{baseScope.source, checker::memberPath(baseScope.path, key),
                              baseScope.pixelToMeter};
                return value;
            }
        }
        return nullptr;
    }
    // The value of `key` inside the merged object `object`.
    const Json::Value* findIn(const char* object, const char* key) const {
        for (const Json::Value* part : {own, base}) {
            const Json::Value* inner = part != nullptr ? jsonread::member(*part, object) : nullptr;
            const Json::Value* value =
                inner != nullptr && inner->isObject() ? jsonread::member(*inner, key) : nullptr;
            if (value != nullptr) {
                return value;
            }
        }
        return nullptr;
    }
};

struct SceneChecker::Outline {
    std::vector<std::unique_ptr<ShapeGeometry>> shapes; // metres, relative to the body origin
    b2Transform transform;                              // of the body in the World, at load
    b2Vec2 origin;                                      // the node's origin, metres
    bool originKnown = true;

    bool contains(const b2Transform& at, const b2Vec2& point) const {
        return std::any_of(shapes.begin(), shapes.end(), [&](const auto& geometry) {
            const b2Shape* s = geometry->get();
            return s->GetType() != b2Shape::e_edge && s->GetType() != b2Shape::e_chain &&
                   s->TestPoint(at, point);
        });
    }
};

} // namespace zeph
